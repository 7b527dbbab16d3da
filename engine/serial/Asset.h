#pragma once

#include "engine/base/TypeInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// Base of everything Resources loads: text, data assets, templates, scenes. A loaded asset is shared by every
/// caller that loads the same path and is treated as immutable; copy it where a use must change it.
/// Concrete asset classes name themselves with ENGINE_TYPE, as objects do.
class Asset
{
public:
    static constexpr std::string_view StaticTypeName = "Asset";

    Asset() = default;
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    [[nodiscard]] virtual std::string_view TypeName() const { return "Asset"; }
    [[nodiscard]] virtual TypeId GetTypeId() const { return TypeIdOf<Asset>(); }

    // The logical path it was loaded from ("Configurations/HeroesConfig"); empty for an asset made in code.
    [[nodiscard]] const std::string& Path() const { return m_Path; }
    // Its last path segment ("HeroesConfig"), the name label loads and name caches use.
    [[nodiscard]] std::string_view Name() const;

    /// False once the asset can no longer serve: a template whose objects went with the world that held them, or an
    /// asset whose loader loaded such a one (a loadout naming that template). Resources drops it from its cache
    /// then, so the next load of its path builds it again; whoever holds it keeps the spent one.
    [[nodiscard]] bool IsUsable() const;

protected:
    // Whether the asset's own contents still exist; only assets whose contents live in a world can lose them.
    [[nodiscard]] virtual bool ContentsAlive() const { return true; }

private:
    friend class Resources;

    std::string m_Path;
    // The assets its loader loaded, in the order it loaded them; kept weakly, as only what the asset itself holds
    // can make it unusable.
    std::vector<std::weak_ptr<const Asset>> m_Uses;
};

inline std::string_view Asset::Name() const
{
    const std::string_view path = m_Path;
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

inline bool Asset::IsUsable() const
{
    if (!ContentsAlive())
        return false;
    // Loads never form a cycle (an asset that reaches itself fails to load), so this ends.
    for (const std::weak_ptr<const Asset>& use : m_Uses)
    {
        if (const std::shared_ptr<const Asset> used = use.lock(); used && !used->IsUsable())
            return false;
    }
    return true;
}

} // namespace engine
