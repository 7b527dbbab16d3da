#pragma once

#include "core/EventMessage.h"

#include <string>
#include <utility>

namespace zentu
{

// Published on the hub by the localization module after the texts of a language were loaded with events; the GUI
// module re-translates what is on screen when it arrives.
class LanguageChanged final : public EventMessage
{
    ENGINE_TYPE(LanguageChanged)

public:
    explicit LanguageChanged(std::string language)
        : newLanguage(std::move(language))
    {
    }

    const std::string newLanguage; // the module's current language when the texts were loaded
};

} // namespace zentu
