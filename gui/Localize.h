#pragma once

#include "engine/async/Signal.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <string>

namespace engine
{
class Label;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class LocalizationModule;

// Shows the localized text of one key on the label of its object and refreshes it when the language changes; a
// label whose window is hidden meanwhile refreshes when it is shown again. Takes the localization module from the
// window it sits in, so it works only inside a window.
class Localize final : public engine::Component
{
    ENGINE_TYPE(Localize)

public:
    std::string m_LocalizationId; // the key

    static void DeclareFields(engine::FieldTable<Localize>& fields);

    // Finds the label and the window and shows the text; without a window it stays inert, logging why once.
    void OnStart() override;
    void OnEnabled() override;
    void OnDestroyed() override;

    // The label's text := the key's text in the current language, when the label was found.
    void SetTranslation();

    [[nodiscard]] const std::string& GetId() const { return m_LocalizationId; }
    // Whether the label was found.
    [[nodiscard]] bool m_Initialized() const { return m_Text.Get() != nullptr; }

private:
    void OnLanguageChanged();
    void Unsubscribe();

    engine::Handle<LocalizationModule> m_Localization; // the window's; a core-scene module
    engine::Handle<engine::Label> m_Text;
    engine::Signal<>::Handle m_Subscription;
    bool m_Dirty = true;
};

} // namespace zentu
