/*
 * Turns each engine event into one delivery to the components of a single object. Every function
 * passes EventDelivery::ToObject an EventCallback value, the callback's name as text and a lambda
 * that calls the matching virtual on one component, then returns the count it gets back. The three
 * must name the same event: the types do not tie them together, so a mismatched set would still
 * compile.
 */
#include "engine/object/ComponentEvents.h"

#include "engine/object/detail/EventDelivery.h"

namespace engine
{

using detail::EventDelivery;

std::size_t SendTriggerEntered(GameObject& object, const TriggerContact& contact)
{
    // The lambda holds the payload by reference, so the caller's contact has to stay alive until
    // the delivery returns.
    return EventDelivery::ToObject(object, EventCallback::TriggerEntered, "OnTriggerEntered",
                                   [&contact](Component& component) { component.OnTriggerEntered(contact); });
}

std::size_t SendTriggerExited(GameObject& object, const TriggerContact& contact)
{
    return EventDelivery::ToObject(object, EventCallback::TriggerExited, "OnTriggerExited",
                                   [&contact](Component& component) { component.OnTriggerExited(contact); });
}

std::size_t SendCollisionEntered(GameObject& object, const Collision& collision)
{
    return EventDelivery::ToObject(object, EventCallback::CollisionEntered, "OnCollisionEntered",
                                   [&collision](Component& component) { component.OnCollisionEntered(collision); });
}

std::size_t SendBeforeRender(GameObject& camera)
{
    return EventDelivery::ToObject(camera, EventCallback::BeforeRender, "OnBeforeRender",
                                   [](Component& component) { component.OnBeforeRender(); });
}

std::size_t SendAfterRender(GameObject& camera)
{
    return EventDelivery::ToObject(camera, EventCallback::AfterRender, "OnAfterRender",
                                   [](Component& component) { component.OnAfterRender(); });
}

std::size_t SendAnimationEvent(GameObject& object, const AnimationEvent& event)
{
    return EventDelivery::ToObject(object, EventCallback::AnimationEvent, "OnAnimationEvent",
                                   [&event](Component& component) { component.OnAnimationEvent(event); });
}

// OnDimensionsChanged takes no argument, so a receiver has to read the new size itself.
std::size_t SendDimensionsChanged(GameObject& object)
{
    return EventDelivery::ToObject(object, EventCallback::DimensionsChanged, "OnDimensionsChanged",
                                   [](Component& component) { component.OnDimensionsChanged(); });
}

} // namespace engine
