#pragma once

#include "engine/content/Resources.h"
#include "engine/serial/Json.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine
{

/// Builds an asset of one "assetType" from its parsed JSON document; null when the document cannot make one (the
/// loader says why through context.ReportFailure). Given to Resources::RegisterJsonType. Kept out of Resources.h
/// so that what only loads assets never sees the JSON library.
class JsonAssetLoader final
{
public:
    using Function = std::function<std::shared_ptr<Asset>(const Json& document, const AssetLoadContext& context)>;

    JsonAssetLoader() = default;
    // Not explicit: a loader is registered as the function or lambda it is.
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, JsonAssetLoader> && std::is_constructible_v<Function, F>)
        JsonAssetLoader(F&& load)
        : m_Load(std::forward<F>(load))
    {
    }

    [[nodiscard]] explicit operator bool() const { return static_cast<bool>(m_Load); }
    [[nodiscard]] std::shared_ptr<Asset> operator()(const Json& document, const AssetLoadContext& context) const
    {
        return m_Load(document, context);
    }

private:
    Function m_Load;
};

// Warns "<file>: <key>: unknown key" for each top-level member of document that is neither reserved ("assetType",
// "labels") nor among the members the loader reads.
void WarnUnknownMembers(const AssetLoadContext& context, const Json& document,
                        std::initializer_list<std::string_view> read);

} // namespace engine
