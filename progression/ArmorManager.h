#pragma once

#include "core/GameManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>
#include <string_view>

namespace engine
{
class Injector;
class Resources;
} // namespace engine

namespace zentu
{

class ArmorDefinition;
class CardInventory;
class ConfigurationsModule;
class IArmorItem;
class IHeroSlots;
class LocalizationModule;

// Builds heroes' armors, a scene manager of the core scene with no work of its own at start, per frame or at quit.
// An armor id names the armor's level table and, without "Config", its look asset.
class ArmorManager final : public GameManager
{
    ENGINE_TYPE(ArmorManager)

public:
    ArmorManager();
    ~ArmorManager() override;

    void InjectDependencies(engine::Injector& injector) override;

    // A new armor of the hero, which outlives it; none (logged) when the look is missing.
    [[nodiscard]] std::unique_ptr<IArmorItem> GetArmor(std::string_view armorId, const IHeroSlots& hero) const;
    // "Definitions/Armors/" + the id without every "Config"; none when the content has no such look.
    [[nodiscard]] std::shared_ptr<const ArmorDefinition> GetDefinition(std::string_view id) const;

private:
    void Construct(ConfigurationsModule& configurationsModule, LocalizationModule& localizationModule,
                   CardInventory& cardInventory, engine::Resources& resources);

    ConfigurationsModule* m_ConfigurationsModule = nullptr; // modules live for the whole run
    LocalizationModule* m_LocalizationModule = nullptr;
    CardInventory* m_CardInventory = nullptr; // a manager of the same scene
    engine::Resources* m_Resources = nullptr;
};

} // namespace zentu
