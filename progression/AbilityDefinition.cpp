/*
 * Maps an ability look's members to their serialized names and requires text for the name key and
 * both pictures. configType has no such rule; a wrong one shows up only when
 * AbilityManager::GetAbility compares it.
 */
#include "progression/AbilityDefinition.h"

namespace zentu
{

void AbilityDefinition::DeclareFields(engine::FieldTable<AbilityDefinition>& fields)
{
    fields.Add("localizationId", &AbilityDefinition::localizationId).NotEmpty();
    fields.Add("abilitySprite", &AbilityDefinition::abilitySprite).NotEmpty();
    fields.Add("gameSprite", &AbilityDefinition::gameSprite).NotEmpty();
    fields.Add("type", &AbilityDefinition::type);
    fields.Add("configType", &AbilityDefinition::configType);
}

} // namespace zentu
