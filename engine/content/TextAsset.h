#pragma once

#include "engine/serial/Asset.h"

#include <string>
#include <utility>

namespace engine
{

/// A text resource: a .txt or .csv file, or a JSON document without an "assetType" (a map configuration, the
/// settings file), as UTF-8 with any byte-order mark removed. Loaded and shared by Resources.
class TextAsset final : public Asset
{
    ENGINE_TYPE(TextAsset)

public:
    explicit TextAsset(std::string text)
        : m_Text(std::move(text))
    {
    }

    [[nodiscard]] const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

} // namespace engine
