/*
 * Binds the look's two serialized names to its members, each marked as not empty.
 */
#include "progression/CardDefinition.h"

namespace zentu
{

void CardDefinition::DeclareFields(engine::FieldTable<CardDefinition>& fields)
{
    fields.Add("cardNameId", &CardDefinition::cardNameId).NotEmpty();
    fields.Add("cardLookSpriteName", &CardDefinition::cardLookSpriteName).NotEmpty();
}

} // namespace zentu
