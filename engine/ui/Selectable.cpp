/*
 * Lists the control's own flag as a field and combines it with active state and canvas groups,
 * stopping at the first refusal.
 */
#include "engine/ui/Selectable.h"

#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/CanvasGroup.h"

namespace engine
{

void Selectable::DeclareFields(FieldTable<Selectable>& fields)
{
    fields.Add("interactable", &Selectable::m_Interactable);
}

bool Selectable::IsInteractable() const
{
    return m_Interactable && IsActiveAndEnabled() && CanvasGroup::EffectOn(Owner()).interactable;
}

} // namespace engine
