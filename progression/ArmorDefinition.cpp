/*
 * Maps an armor look's two strings to their serialized names and requires text in both.
 */
#include "progression/ArmorDefinition.h"

namespace zentu
{

void ArmorDefinition::DeclareFields(engine::FieldTable<ArmorDefinition>& fields)
{
    fields.Add("localizationId", &ArmorDefinition::localizationId).NotEmpty();
    fields.Add("armorSprite", &ArmorDefinition::armorSprite).NotEmpty();
}

} // namespace zentu
