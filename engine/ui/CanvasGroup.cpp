/*
 * Combines the fade and lock settings of the enabled groups on an object and its ancestors into
 * one Effect, computed afresh on each call by climbing the parents.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

void CanvasGroup::DeclareFields(FieldTable<CanvasGroup>& fields)
{
    fields.Add("alpha", &CanvasGroup::alpha).Range(0.0f, 1.0f);
    fields.Add("interactable", &CanvasGroup::interactable);
    fields.Add("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    fields.Add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& object)
{
    Effect effect;
    for (const GameObject* at = &object; at != nullptr; at = at->Parent())
    {
        bool stop = false;
        for (std::size_t i = 0; i < at->ComponentCount(); ++i)
        {
            const auto* group = dynamic_cast<const CanvasGroup*>(&at->ComponentAt(i));
            if (group == nullptr || !group->Enabled())
                continue;
            // Alphas multiply, so 0.5 inside 0.5 gives 0.25. Clamping keeps an overshooting tween
            // from brightening what lies below.
            effect.alpha *= Clamp01(group->alpha);
            effect.interactable = effect.interactable && group->interactable;
            effect.blocksRaycasts = effect.blocksRaycasts && group->blocksRaycasts;
            stop = stop || group->ignoreParentGroups;
        }
        // Checked after all components, so every enabled group on this object counts before the
        // climb ends.
        if (stop)
            break;
    }
    return effect;
}

} // namespace engine
