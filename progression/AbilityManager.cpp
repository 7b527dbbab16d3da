/*
 * Builds an ability in two steps: the definition is loaded by id, then its configType picks both
 * the item class and the table type asked of the configurations module. Both failures are logged
 * and give null, so callers have to check the result.
 */
#include "progression/AbilityManager.h"

#include "core/configurations/ConfigurationsModule.h"
#include "progression/AbilityItem.h"

#include "engine/base/Log.h"

namespace zentu
{

AbilityManager::AbilityManager() = default;
AbilityManager::~AbilityManager() = default;

std::shared_ptr<const AbilityDefinition> AbilityManager::GetDefinition(std::string_view id) const
{
    return LoadLook<AbilityDefinition>(AbilityDefinition::Folder, id);
}

std::unique_ptr<IAbilityItem> AbilityManager::GetAbility(std::string_view abilityId, const IHeroSlots& hero) const
{
    std::shared_ptr<const AbilityDefinition> definition = GetDefinition(abilityId);
    if (definition == nullptr)
    {
        ENGINE_LOG_ERROR("Missing definition for ability ", abilityId);
        return nullptr;
    }
    // Read while the definition still belongs to this function; both branches below hand it on
    // with std::move.
    const AbilityType type = definition->type;
    // An exact, case-sensitive match. The name has to go with the table type given to GetConfig in
    // the same branch.
    if (definition->configType == "AbilityBaseConfig")
    {
        return std::make_unique<BaseAbilityItem>(hero, *m_CardInventory, std::string(abilityId), std::move(definition),
                                                 m_LocalizationModule, type,
                                                 m_ConfigurationsModule->GetConfig<AbilityBaseConfig>(abilityId));
    }
    if (definition->configType == "AbilityBuffBaseConfig")
    {
        return std::make_unique<BaseAbilityBuffItem>(
            hero, *m_CardInventory, std::string(abilityId), std::move(definition), m_LocalizationModule, type,
            m_ConfigurationsModule->GetConfig<AbilityBuffBaseConfig>(abilityId));
    }
    // Any other configType ends here, an empty one included.
    ENGINE_LOG_ERROR("Wrong definition on ability ", abilityId);
    return nullptr;
}

} // namespace zentu
