#pragma once

#include "engine/object/Component.h"

namespace engine
{

class GameObject;
template <typename T>
class FieldTable;

/// Fades and locks a whole subtree of the interface at once: its alpha multiplies the alpha of everything below it,
/// and below a group that is not interactable no control reacts, and below one that does not block raycasts the
/// pointer passes through to what lies behind. Groups nest: the values that count are the ones inherited from every
/// enabled group above, up to and including the first that ignores its parents.
class CanvasGroup final : public Component
{
    ENGINE_TYPE(CanvasGroup)

public:
    float alpha = 1.0f; // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void DeclareFields(FieldTable<CanvasGroup>& fields);

    /// What the enabled groups on an object and above it add up to.
    struct Effect
    {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // For an object with no group on it or above it, the defaults: alpha 1, interactable, blocking.
    [[nodiscard]] static Effect EffectOn(const GameObject& object);
};

} // namespace engine
