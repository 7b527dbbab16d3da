#pragma once

#include "engine/math/Math.h"
#include "engine/object/Handle.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace engine
{

class Component;
class GameObject;
class Transform;

// What the event callbacks of Component receive. Payloads are transient: read them during the call, never keep
// them or the spans in them.

/// How the children of an object changed (OnChildrenChanged, to the components of the parent).
struct ChildrenChange
{
    enum class Kind : std::uint8_t
    {
        Added, // made under the object, or moved there
        Removed, // moved elsewhere, or being destroyed (still readable during the call; it goes right after)
        Reordered, // its sibling index changed
    };

    Kind kind = Kind::Added;
    Transform* child = nullptr;
};

/// A move of an object to another parent (OnParentChanged, to the moved object and to every object below it).
struct ParentChange
{
    Transform* moved = nullptr; // the receiver's own transform, or the ancestor of it that moved
    Transform* previousParent = nullptr; // null: it was a root of its scene
    Transform* newParent = nullptr; // null: it is a root now
};

/// The other side of a trigger contact (OnTriggerEntered / OnTriggerExited); either side may be the trigger.
struct TriggerContact
{
    Handle<Component> otherCollider; // the collider on the other object
    Handle<Component> otherBody; // the rigid body that other collider moves with; empty when it has none
};

/// One point of a contact between two colliders, in world space.
struct ContactPoint
{
    Vector3 point{0.0f};
    Vector3 normal{0.0f}; // unit length, from the other collider towards the receiver's
};

/// A new contact with another collider (OnCollisionEntered).
struct Collision
{
    Handle<Component> otherCollider;
    Handle<Component> otherBody; // empty when the other collider has no rigid body
    std::span<const ContactPoint> contacts; // at least one, the first being the deepest
};

/// An authored event of an animation clip (OnAnimationEvent); receivers tell their events apart by name.
struct AnimationEvent
{
    std::string_view name; // e.g. "DealDamage"
    float floatValue = 0.0f;
    int intValue = 0;
    std::string_view text;
};

// The entry points for the systems that see these things happen: physics after its step (once for the collider's
// object and once for its body's, when they differ), the renderer around each camera, the animator at its events,
// layout and the screen when a rect changes size. Each reaches the components of that one object that override
// the callback and are active and enabled, in component order, and returns how many it reached. An exception
// leaving a callback is logged and the others still run; if a callback frees the object, the delivery ends there.
std::size_t SendTriggerEntered(GameObject& object, const TriggerContact& contact);
std::size_t SendTriggerExited(GameObject& object, const TriggerContact& contact);
std::size_t SendCollisionEntered(GameObject& object, const Collision& collision);
std::size_t SendBeforeRender(GameObject& camera);
std::size_t SendAfterRender(GameObject& camera);
std::size_t SendAnimationEvent(GameObject& object, const AnimationEvent& event);
std::size_t SendDimensionsChanged(GameObject& object);

} // namespace engine
