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

class AbilityDefinition;
class CardInventory;
class ConfigurationsModule;
class IAbilityItem;
class IHeroSlots;
class LocalizationModule;

// Builds heroes' abilities, a scene manager of the core scene with no work of its own at start, per frame or at
// quit. An ability id names the ability's level table and, without "Config", its look asset, whose configType says
// which kind of level table it is.
class AbilityManager final : public GameManager
{
    ENGINE_TYPE(AbilityManager)

public:
    AbilityManager();
    ~AbilityManager() override;

    void InjectDependencies(engine::Injector& injector) override;

    // A new ability of the hero, which outlives it; none (logged) when the look is missing or names no kind of
    // level table.
    [[nodiscard]] std::unique_ptr<IAbilityItem> GetAbility(std::string_view abilityId, const IHeroSlots& hero) const;
    // "Definitions/Abilities/" + the id without every "Config"; none when the content has no such look.
    [[nodiscard]] std::shared_ptr<const AbilityDefinition> GetDefinition(std::string_view id) const;

private:
    void Construct(ConfigurationsModule& configurationsModule, LocalizationModule& localizationModule,
                   CardInventory& cardInventory, engine::Resources& resources);

    ConfigurationsModule* m_ConfigurationsModule = nullptr; // modules live for the whole run
    LocalizationModule* m_LocalizationModule = nullptr;
    CardInventory* m_CardInventory = nullptr; // a manager of the same scene
    engine::Resources* m_Resources = nullptr;
};

} // namespace zentu
