/*
 * Turns the touches reported to each Process call into press, click and drag events on components,
 * and keeps the selected object. Down finds the handlers under a new pointer and stores them in a
 * PointerState; Move and Up then send to those stored handlers, wherever the pointer has gone
 * since. Handlers are held as handles and looked up again before each event, so one that has been
 * destroyed or disabled is skipped. Handlers may change the pointer list while they run, which is
 * why states are copied or looked up again around the calls.
 */
#include "engine/ui/EventSystem.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

#include <algorithm>

namespace engine
{

namespace
{

// The nearest active and enabled component on the object or above it that takes the events of I.
template <typename I>
Handle<Component> FindHandler(GameObject* object)
{
    // Starts at the object itself, so a hit on a label inside a button climbs to the button.
    // Disabled handlers are passed over and the climb goes on.
    for (GameObject* at = object; at != nullptr; at = at->Parent())
    {
        for (std::size_t i = 0; i < at->ComponentCount(); ++i)
        {
            Component& component = at->ComponentAt(i);
            if (component.IsActiveAndEnabled() && dynamic_cast<I*>(&component) != nullptr)
                return Handle<Component>(component);
        }
    }
    return {};
}

// The handler behind the handle, while it is still there to take the event.
template <typename I>
I* Live(const Handle<Component>& handle)
{
    Component* component = handle.Get();
    if (component == nullptr || !component->IsActiveAndEnabled())
        return nullptr;
    return dynamic_cast<I*>(component);
}

} // namespace

EventSystem::EventSystem(UISystem& system)
    : m_System(&system)
{
}

void EventSystem::SetSelected(GameObject* object)
{
    m_Selected = Handle<GameObject>(object);
}

GameObject* EventSystem::HitObject(const Vector2& position, const Camera** camera) const
{
    const auto hit = m_System->Raycast(position);
    if (!hit)
        return nullptr;
    // The camera is written only on a hit; after a miss the caller's value stays as it was.
    if (camera != nullptr)
        *camera = UISystem::EventCamera(*hit->rootCanvas);
    return &hit->graphic->Owner();
}

PointerEvent EventSystem::MakeEvent(const PointerState& state, const Vector2& position, GameObject* hit) const
{
    PointerEvent event;
    event.pointerId = state.id;
    event.position = position;
    event.pressPosition = state.pressPosition;
    // Movement since the last recorded position: from x 100 to x 108 gives 8. For a press it is
    // zero, as Down sets both positions alike.
    event.delta = position - state.lastPosition;
    event.camera = state.camera;
    event.hit = hit;
    return event;
}

void EventSystem::Process(std::span<const Touch> pointers)
{
    // Only the first pointer of the list counts, and a cancelled one is not a release.
    m_PrimaryReleased = !pointers.empty() && pointers.front().phase == TouchPhase::Ended;
    // Marks are cleared first, set as touches are matched, and read by the last loop to find
    // pointers that were not reported.
    for (PointerState& state : m_Pointers)
        state.seen = false;

    for (const Touch& touch : pointers)
    {
        auto state = std::find_if(m_Pointers.begin(), m_Pointers.end(),
                                  [&touch](const PointerState& each) { return each.id == touch.fingerId; });
        if (touch.phase == TouchPhase::Began)
        {
            // A finger that lands again before its lift was reported starts over.
            if (state != m_Pointers.end())
            {
                PointerState lost = *state;
                m_Pointers.erase(state);
                Up(lost, touch, true);
            }
            Down(touch);
            continue;
        }
        // A pointer whose start was never seen has no handlers to send to, so it is ignored.
        if (state == m_Pointers.end())
            continue;
        state->seen = true;
        if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary)
        {
            Move(*state, touch);
            continue;
        }
        // Up calls handlers that may press again; the state leaves the list first.
        PointerState ending = *state;
        m_Pointers.erase(state);
        Up(ending, touch, touch.phase == TouchPhase::Canceled);
    }

    // A pointer the input layer no longer reports is cancelled where it last was.
    for (std::size_t i = 0; i < m_Pointers.size();)
    {
        if (m_Pointers[i].seen)
        {
            ++i;
            continue;
        }
        PointerState lost = m_Pointers[i];
        // The next state slides into index i, so i does not advance here.
        m_Pointers.erase(m_Pointers.begin() + static_cast<std::ptrdiff_t>(i));
        Touch last;
        last.fingerId = lost.id;
        last.position = lost.lastPosition;
        last.phase = TouchPhase::Canceled;
        Up(lost, last, true);
    }
}

void EventSystem::Down(const Touch& touch)
{
    PointerState state;
    state.id = touch.fingerId;
    state.pressPosition = touch.position;
    state.lastPosition = touch.position;
    state.seen = true;
    GameObject* hit = HitObject(touch.position, &state.camera);
    state.press = FindHandler<IPointerPressHandler>(hit);
    state.click = FindHandler<IPointerClickHandler>(hit);
    state.drag = FindHandler<IDragHandler>(hit);

    // The press selects the control it lands on; a press on anything else clears the selection.
    GameObject* selected = nullptr;
    // The nearest interactable control wins; one that is not interactable is passed over in favour
    // of one further up.
    for (GameObject* at = hit; at != nullptr && selected == nullptr; at = at->Parent())
    {
        if (const auto* selectable = at->GetComponent<Selectable>(); selectable != nullptr && selectable->IsInteractable())
            selected = at;
    }
    // Set before the press handler runs, so a selection made by that handler stands.
    m_Selected = Handle<GameObject>(selected);

    const Handle<Component> press = state.press;
    // The state is listed before the handler runs, and the event is built from the local copy,
    // which changes to the list cannot touch.
    m_Pointers.push_back(state);
    if (auto* handler = Live<IPointerPressHandler>(press))
        handler->OnPointerDown(MakeEvent(state, touch.position, hit));
}

void EventSystem::Move(PointerState& state, const Touch& touch)
{
    const Vector2 position = touch.position;
    const int id = state.id;
    // The distance is measured from where the press began, not from the last step, so slow
    // movement adds up to a drag.
    if (!state.dragging && state.drag.Get() != nullptr &&
        glm::length(position - state.pressPosition) >= dragThresholdPixels)
    {
        state.dragging = true;
        // The drag belongs to its handler now: another handler's press ends without a click.
        if (state.drag != state.click)
            state.eligibleForClick = false;
        if (state.drag != state.press)
        {
            const Handle<Component> press = state.press;
            // Cleared before the call so that Up does not send this handler a second OnPointerUp.
            state.press = {};
            if (auto* handler = Live<IPointerPressHandler>(press))
                handler->OnPointerUp(MakeEvent(state, position, nullptr));
        }
        // The step that crosses the threshold sends only OnBeginDrag; OnDrag starts with the next
        // change of position.
        if (auto* handler = Live<IDragHandler>(state.drag))
            handler->OnBeginDrag(MakeEvent(state, position, nullptr));
    }
    else if (state.dragging && position != state.lastPosition)
    {
        if (auto* handler = Live<IDragHandler>(state.drag))
            handler->OnDrag(MakeEvent(state, position, nullptr));
    }
    // A handler that fed the event system pointers of its own would have moved the list: look the state up again.
    const auto still =
        std::find_if(m_Pointers.begin(), m_Pointers.end(), [id](const PointerState& each) { return each.id == id; });
    // Updated after the handlers, because MakeEvent works out the delta from the previous
    // position.
    if (still != m_Pointers.end())
        still->lastPosition = position;
}

// Ends a pointer in a fixed order: pointer up, then click, then end of drag. A cancelled one gets
// no hit object and no click, but its press and drag handlers still hear that it ended.
void EventSystem::Up(PointerState& state, const Touch& touch, bool canceled)
{
    const Vector2 position = touch.position;
    GameObject* hit = canceled ? nullptr : HitObject(position, nullptr);
    const PointerEvent event = MakeEvent(state, position, hit);
    if (auto* handler = Live<IPointerPressHandler>(state.press))
        handler->OnPointerUp(event);
    // A click needs the release to lead to the same handler as the press. Pressing a button's
    // label and releasing over its image counts, since both climb to the button.
    if (!canceled && state.eligibleForClick && state.click.Get() != nullptr &&
        FindHandler<IPointerClickHandler>(hit) == state.click)
    {
        if (auto* handler = Live<IPointerClickHandler>(state.click))
            handler->OnPointerClick(event);
    }
    if (state.dragging)
    {
        if (auto* handler = Live<IDragHandler>(state.drag))
            handler->OnEndDrag(event);
    }
}

} // namespace engine
