/*
 * Ties a weapon look's content fields to its members; the name key and picture are marked
 * NotEmpty.
 */
#include "progression/WeaponDefinition.h"

namespace zentu
{

void WeaponDefinition::DeclareFields(engine::FieldTable<WeaponDefinition>& fields)
{
    fields.Add("localizationId", &WeaponDefinition::localizationId).NotEmpty();
    fields.Add("weaponSprite", &WeaponDefinition::weaponSprite).NotEmpty();
    fields.Add("weaponType", &WeaponDefinition::weaponType);
}

} // namespace zentu
