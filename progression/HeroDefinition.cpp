/*
 * Binds the strings of a hero's look to their asset keys, marking all four as not empty: the name
 * key and the three picture names.
 */
#include "progression/HeroDefinition.h"

namespace zentu
{

void HeroDefinition::DeclareFields(engine::FieldTable<HeroDefinition>& fields)
{
    fields.Add("localizationId", &HeroDefinition::localizationId).NotEmpty();
    fields.Add("heroSmallCardSpriteName", &HeroDefinition::heroSmallCardSpriteName).NotEmpty();
    fields.Add("heroBigCardSpriteName", &HeroDefinition::heroBigCardSpriteName).NotEmpty();
    fields.Add("heroBigLookSpriteName", &HeroDefinition::heroBigLookSpriteName).NotEmpty();
}

} // namespace zentu
