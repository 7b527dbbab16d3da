#pragma once

#include "progression/ItemManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine
{
class Injector;
}

namespace zentu
{

class IHeroSlots;
class IWeaponItem;
class WeaponDefinition;
class WeaponGUI;

// Builds heroes' weapons; the look's weapon type chooses the kind.
class WeaponsManager final : public ItemManager
{
    ENGINE_TYPE(WeaponsManager)

public:
    WeaponsManager();
    ~WeaponsManager() override;

    // Loads the weapon button icons as well.
    void InjectDependencies(engine::Injector& injector) override;

    // A new weapon of the hero, which outlives it; none (logged) when the look is missing or its type is no weapon
    // kind.
    [[nodiscard]] std::unique_ptr<IWeaponItem> GetWeapon(std::string_view weaponId, const IHeroSlots& hero) const;
    // "Definitions/Weapons/" + the id without every "Config"; none when the content has no such look.
    [[nodiscard]] std::shared_ptr<const WeaponDefinition> GetDefinition(std::string_view id) const;

private:
    std::shared_ptr<const WeaponGUI> m_Looks; // none (logged) when the content has none
};

} // namespace zentu
