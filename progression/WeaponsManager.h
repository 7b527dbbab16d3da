#pragma once

#include "core/GameManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine
{
class Injector;
class Resources;
} // namespace engine

namespace zentu
{

class CardInventory;
class ConfigurationsModule;
class IHeroSlots;
class IWeaponItem;
class LocalizationModule;
class WeaponDefinition;
class WeaponGUI;

// Builds heroes' weapons, a scene manager of the core scene with no work of its own at start, per frame or at quit.
// A weapon id names the weapon's level table and, without "Config", its look asset; the look's weapon type chooses
// the kind.
class WeaponsManager final : public GameManager
{
    ENGINE_TYPE(WeaponsManager)

public:
    WeaponsManager();
    ~WeaponsManager() override;

    void InjectDependencies(engine::Injector& injector) override;

    // A new weapon of the hero, which outlives it; none (logged) when the look is missing or its type is no weapon
    // kind.
    [[nodiscard]] std::unique_ptr<IWeaponItem> GetWeapon(std::string_view weaponId, const IHeroSlots& hero) const;
    // "Definitions/Weapons/" + the id without every "Config"; none when the content has no such look.
    [[nodiscard]] std::shared_ptr<const WeaponDefinition> GetDefinition(std::string_view id) const;

private:
    void Construct(ConfigurationsModule& configurationsModule, LocalizationModule& localizationModule,
                   CardInventory& cardInventory, engine::Resources& resources);

    ConfigurationsModule* m_ConfigurationsModule = nullptr; // modules live for the whole run
    LocalizationModule* m_LocalizationModule = nullptr;
    CardInventory* m_CardInventory = nullptr; // a manager of the same scene
    engine::Resources* m_Resources = nullptr;
    std::shared_ptr<const WeaponGUI> m_Looks; // none (logged) when the content has none
};

} // namespace zentu
