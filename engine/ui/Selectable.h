#pragma once

#include "engine/object/Component.h"

namespace engine
{

template <typename T>
class FieldTable;

/// The base of the controls the player presses: it can be made non-interactable, and it is what a press selects
/// (EventSystem::Selected). A control reacts only while it is interactable: its own flag set and no canvas group
/// above it that is not interactable.
class Selectable : public Component
{
    ENGINE_TYPE(Selectable)

public:
    static void DeclareFields(FieldTable<Selectable>& fields);

    // The control's own flag, as authored or last set.
    [[nodiscard]] bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    // Its own flag and every canvas group above it allow it, and it is active and enabled.
    [[nodiscard]] bool IsInteractable() const;

private:
    bool m_Interactable = true;
};

} // namespace engine
