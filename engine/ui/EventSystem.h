#pragma once

#include "engine/input/Touch.h"
#include "engine/math/Math.h"
#include "engine/object/Handle.h"
#include "engine/ui/PointerEvents.h"

#include <span>
#include <vector>

namespace engine
{

class Component;
class GameObject;
class UISystem;

/// Turns the frame's pointers into the interface's events, in the Interface step of every frame:
///   - a pointer that goes down on a graphic presses the nearest press handler above it and selects the nearest
///     interactable Selectable above it (pressing where there is none clears the selection);
///   - a pointer that comes up releases what it pressed, and clicks the click handler it went down on when that is
///     also the nearest one above the graphic it comes up over (a click is on release over the pressed element);
///   - a pointer that moves further than dragThresholdPixels from where it went down starts a drag of the nearest
///     drag handler above where it went down; a drag taken by another handler than the pressed one ends the press
///     without a click (a list scrolled by a drag that began on one of its buttons does not click the button).
/// The hits come from the UI system's raycast. Handlers run inside Process; one that destroys or disables what it
/// was given is safe, the event system checks every target before it calls it. Owned by the UI system.
class EventSystem final
{
public:
    float dragThresholdPixels = 10.0f;

    explicit EventSystem(UISystem& system);

    // One frame's pointers, as the input layer reports them (touches, the mouse being finger 0). A pointer that was
    // down and is missing from the frame is taken as cancelled.
    void Process(std::span<const Touch> pointers);

    // The object last selected by a press (or by SetSelected); null when none, or once it is gone.
    [[nodiscard]] GameObject* Selected() const { return m_Selected.Get(); }
    void SetSelected(GameObject* object);

    // The primary pointer (the first touch of the frame) came up in this frame.
    [[nodiscard]] bool PrimaryPointerReleased() const { return m_PrimaryReleased; }
    // The frame is over: what held for it alone no longer does. The UI system calls it in its last step.
    void EndFrame() { m_PrimaryReleased = false; }
    // Some pointer is down on the interface, or dragging it.
    [[nodiscard]] bool IsPointerDown() const { return !m_Pointers.empty(); }

private:
    struct PointerState
    {
        int id = 0;
        Vector2 pressPosition{0.0f};
        Vector2 lastPosition{0.0f};
        const Camera* camera = nullptr;
        Handle<Component> press; // an IPointerPressHandler
        Handle<Component> click; // an IPointerClickHandler
        Handle<Component> drag; // an IDragHandler
        bool dragging = false;
        bool eligibleForClick = true;
        bool seen = false; // in the frame under way
    };

    void Down(const Touch& touch);
    void Move(PointerState& state, const Touch& touch);
    void Up(PointerState& state, const Touch& touch, bool canceled);
    [[nodiscard]] PointerEvent MakeEvent(const PointerState& state, const Vector2& position, GameObject* hit) const;
    [[nodiscard]] GameObject* HitObject(const Vector2& position, const Camera** camera) const;

    UISystem* m_System;
    std::vector<PointerState> m_Pointers;
    Handle<GameObject> m_Selected;
    bool m_PrimaryReleased = false;
};

} // namespace engine
