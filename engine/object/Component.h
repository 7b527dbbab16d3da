#pragma once

#include "engine/async/Routine.h"
#include "engine/object/Object.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine
{

class Container;
class GameObject;
class Injector;
class Scene;
class Transform;
class World;

namespace detail
{
class EventDelivery;
}

struct AnimationEvent;
struct ChildrenChange;
struct Collision;
struct ParentChange;
struct TriggerContact;

// The per-frame callbacks a component type takes part in; a type that does not override one costs nothing there.
enum class FrameCallback : std::uint8_t
{
    FixedUpdate,
    Update,
    LateUpdate,
};
inline constexpr int FrameCallbackCount = 3;
using FrameCallbackMask = std::uint8_t;

// The callbacks for things that happen to an object or to the application. As with the frame callbacks, only the
// component types that override one are ever called for it, and a type that overrides none costs nothing.
enum class EventCallback : std::uint8_t
{
    ChildrenChanged,
    ParentChanged,
    DimensionsChanged,
    TriggerEntered,
    TriggerExited,
    CollisionEntered,
    BeforeRender,
    AfterRender,
    AnimationEvent,
    ApplicationPaused,
    ApplicationQuitting,
};
inline constexpr int EventCallbackCount = 11;
using EventCallbackMask = std::uint16_t;

[[nodiscard]] constexpr EventCallbackMask EventBit(EventCallback callback)
{
    return static_cast<EventCallbackMask>(1u << static_cast<int>(callback));
}

/// Base of every behaviour that lives on a GameObject. The object owns it; create it with
/// GameObject::AddComponent<T>() and end it with Destroy(), never delete.
///
/// Life cycle, all on the main thread (overrides are public and called only by the engine):
///   OnCreated    once, the first time the object is active in hierarchy (whatever the enabled flag says)
///   OnEnabled    each time it becomes active and enabled
///   OnStart      once, before its first fixed step or update, at the next start flush
///   OnFixedUpdate / OnUpdate / OnLateUpdate   every fixed step / frame while active and enabled, after OnStart
///   OnDisabled   each time it stops being active and enabled (also before destruction)
///   OnDestroyed  once, at destruction, if OnCreated ran
/// When a subtree becomes active, every OnCreated of it runs before any OnEnabled. An exception that leaves a
/// callback is logged and the engine goes on.
///
/// Event callbacks, each only to the component types that override it (see EventCallback):
///   OnChildrenChanged, OnParentChanged        the hierarchy changed (see Transform::SetParent for the order)
///   OnDimensionsChanged                       the object's rect changed size (layout, a screen rotate)
///   OnTriggerEntered / OnTriggerExited        a collider of the object began or ceased touching a trigger, or
///                                             the other way round; after the physics step
///   OnCollisionEntered                        a collider of the object began touching another one
///   OnBeforeRender / OnAfterRender            the camera on the object is about to draw / has drawn
///   OnAnimationEvent                          an animation of the object reached an authored event
/// These go to the components of the one object concerned that are active and enabled at that moment; the systems
/// that see them happen call the entry points in ComponentEvents.h.
///   OnApplicationPaused   the application went to the background (true) or came back (false); to every active
///                         and enabled component, in creation order
///   OnApplicationQuitting the run is ending; to every created component not yet destroyed, in creation order,
///                         before any scene is torn down
class Component : public Object
{
public:
    ~Component() override;

    [[nodiscard]] std::string_view TypeName() const override { return "Component"; }
    [[nodiscard]] TypeId GetTypeId() const override { return TypeIdOf<Component>(); }

    [[nodiscard]] GameObject& Owner() const { return *m_Owner; }
    [[nodiscard]] Transform& GetTransform() const;
    [[nodiscard]] Scene* GetScene() const;

    [[nodiscard]] bool Enabled() const { return m_Enabled; }
    // Runs OnEnabled/OnDisabled inside the call when the object is active in hierarchy.
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsActiveAndEnabled() const { return m_EnabledDelivered; }

    // Destroys this component at the end of the frame; it keeps working until then.
    void Destroy();
    [[nodiscard]] bool IsPendingDestroy() const { return m_PendingDestroy; }
    // Its injection failed (logged, and it was disabled): it lacks collaborators, so nothing may drive it.
    [[nodiscard]] bool InjectionFailed() const { return m_InjectionFailed; }

    // Starts a routine owned by this component; it runs inside the call up to its first wait. Refused (a warning,
    // a finished handle) while the object is inactive in hierarchy.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine of this component; one that is running right now stops at its next wait.
    void StopRoutine(const RoutineHandle& handle);
    // Runs by itself when the component is disabled or destroyed or its object is deactivated.
    void StopAllRoutines();

    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnStart() {}
    virtual void OnFixedUpdate(float fixedDeltaSeconds) { (void)fixedDeltaSeconds; }
    virtual void OnUpdate(float deltaSeconds) { (void)deltaSeconds; }
    virtual void OnLateUpdate(float deltaSeconds) { (void)deltaSeconds; }
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

    virtual void OnChildrenChanged(const ChildrenChange& change) { (void)change; }
    virtual void OnParentChanged(const ParentChange& change) { (void)change; }
    virtual void OnDimensionsChanged() {}
    virtual void OnTriggerEntered(const TriggerContact& contact) { (void)contact; }
    virtual void OnTriggerExited(const TriggerContact& contact) { (void)contact; }
    virtual void OnCollisionEntered(const Collision& collision) { (void)collision; }
    virtual void OnBeforeRender() {}
    virtual void OnAfterRender() {}
    virtual void OnAnimationEvent(const AnimationEvent& event) { (void)event; }
    virtual void OnApplicationPaused(bool paused) { (void)paused; }
    virtual void OnApplicationQuitting() {}

    // Called by the dependency-injection container before any callback of a component it injects. A class with
    // collaborators overrides it: it calls its base class's version first, then hands its own Construct method to
    // the injector, so every class of the hierarchy is constructed base first. The calls end here: an injection
    // that does not reach this one (a class left out its base class's call) fails, naming the component.
    virtual void InjectDependencies(Injector& injector)
    {
        (void)injector;
        m_InjectionReachedBase = true;
    }

    // Which frame callbacks, and which event callbacks, type T overrides. A type whose override is not public is
    // assumed to override.
    template <typename T>
    [[nodiscard]] static constexpr FrameCallbackMask FrameCallbacksOf();
    template <typename T>
    [[nodiscard]] static constexpr EventCallbackMask EventCallbacksOf();

protected:
    Component() = default;

private:
    friend class Container;
    friend class GameObject;
    friend class World;
    friend class detail::EventDelivery;

    static void Stop(detail::RoutineState& routine);

    GameObject* m_Owner = nullptr;
    std::vector<std::shared_ptr<detail::RoutineState>> m_Routines; // finished ones are swept as new ones start
    std::size_t m_RoutinesAfterSweep = 0;
    std::uint64_t m_Sequence = 0; // creation order; fixes the per-frame order
    FrameCallbackMask m_FrameCallbacks = 0;
    EventCallbackMask m_EventCallbacks = 0;
    bool m_Enabled = true;
    bool m_Created = false;
    bool m_EnabledDelivered = false; // OnEnabled ran without a matching OnDisabled
    bool m_Started = false;
    bool m_PendingStart = false;
    bool m_PendingDestroy = false;
    bool m_DestroyedDelivered = false;
    bool m_InjectionFailed = false;
    bool m_InjectionReachedBase = false; // set by Component::InjectDependencies, read by the injecting container
    bool m_Refused = false; // a second one of a one-per-object kind: never created, injected or enabled
};

// True when T overrides the member (or hides it from us): its member pointer is not the base's own.
#define ENGINE_DETAIL_OVERRIDES(T, Member, Signature)                                                                 \
    (!requires { requires std::is_same_v<decltype(&T::Member), std::type_identity_t<Signature> Component::*>; })

template <typename T>
constexpr FrameCallbackMask Component::FrameCallbacksOf()
{
    static_assert(std::is_base_of_v<Component, T>);
    FrameCallbackMask mask = 0;
    const auto bit = [](FrameCallback callback) {
        return static_cast<FrameCallbackMask>(1u << static_cast<int>(callback));
    };
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnFixedUpdate, void(float)))
        mask |= bit(FrameCallback::FixedUpdate);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnUpdate, void(float)))
        mask |= bit(FrameCallback::Update);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnLateUpdate, void(float)))
        mask |= bit(FrameCallback::LateUpdate);
    return mask;
}

template <typename T>
constexpr EventCallbackMask Component::EventCallbacksOf()
{
    static_assert(std::is_base_of_v<Component, T>);
    EventCallbackMask mask = 0;
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnChildrenChanged, void(const ChildrenChange&)))
        mask |= EventBit(EventCallback::ChildrenChanged);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnParentChanged, void(const ParentChange&)))
        mask |= EventBit(EventCallback::ParentChanged);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnDimensionsChanged, void()))
        mask |= EventBit(EventCallback::DimensionsChanged);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnTriggerEntered, void(const TriggerContact&)))
        mask |= EventBit(EventCallback::TriggerEntered);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnTriggerExited, void(const TriggerContact&)))
        mask |= EventBit(EventCallback::TriggerExited);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnCollisionEntered, void(const Collision&)))
        mask |= EventBit(EventCallback::CollisionEntered);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnBeforeRender, void()))
        mask |= EventBit(EventCallback::BeforeRender);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnAfterRender, void()))
        mask |= EventBit(EventCallback::AfterRender);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnAnimationEvent, void(const AnimationEvent&)))
        mask |= EventBit(EventCallback::AnimationEvent);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnApplicationPaused, void(bool)))
        mask |= EventBit(EventCallback::ApplicationPaused);
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnApplicationQuitting, void()))
        mask |= EventBit(EventCallback::ApplicationQuitting);
    return mask;
}

#undef ENGINE_DETAIL_OVERRIDES

} // namespace engine

// Makes a component class one per object: adding a second component of it (or of a class derived from it) to an
// object that already has one that is not being destroyed destroys the new one at once, with a warning; it gets
// no callback, and the one already there stays. Place it in the class body, after ENGINE_TYPE; it leaves the
// access at public.
#define ENGINE_ONE_PER_OBJECT(ClassName)                                                                               \
public:                                                                                                                \
    using OnePerObjectKind = ClassName;
