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

// The per-frame callbacks a component type takes part in; a type that does not override one costs nothing there.
enum class FrameCallback : std::uint8_t
{
    FixedUpdate,
    Update,
    LateUpdate,
};
inline constexpr int FrameCallbackCount = 3;
using FrameCallbackMask = std::uint8_t;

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

    // Called by the dependency-injection container before any callback of a component it injects. A class with
    // collaborators overrides it: it calls its base class's version first, then hands its own Construct method to
    // the injector, so every class of the hierarchy is constructed base first.
    virtual void InjectDependencies(Injector& injector) { (void)injector; }

    // Which frame callbacks type T overrides. A type whose override is not public is assumed to override.
    template <typename T>
    [[nodiscard]] static constexpr FrameCallbackMask FrameCallbacksOf();

protected:
    Component() = default;

private:
    friend class Container;
    friend class GameObject;
    friend class World;

    static void Stop(detail::RoutineState& routine);

    GameObject* m_Owner = nullptr;
    std::vector<std::shared_ptr<detail::RoutineState>> m_Routines; // finished ones are swept as new ones start
    std::size_t m_RoutinesAfterSweep = 0;
    std::uint64_t m_Sequence = 0; // creation order; fixes the per-frame order
    FrameCallbackMask m_FrameCallbacks = 0;
    bool m_Enabled = true;
    bool m_Created = false;
    bool m_EnabledDelivered = false; // OnEnabled ran without a matching OnDisabled
    bool m_Started = false;
    bool m_PendingStart = false;
    bool m_PendingDestroy = false;
    bool m_DestroyedDelivered = false;
    bool m_InjectionFailed = false;
};

template <typename T>
constexpr FrameCallbackMask Component::FrameCallbacksOf()
{
    static_assert(std::is_base_of_v<Component, T>);
    FrameCallbackMask mask = 0;
    const auto bit = [](FrameCallback callback) {
        return static_cast<FrameCallbackMask>(1u << static_cast<int>(callback));
    };

    if constexpr (!requires { &T::OnFixedUpdate; })
        mask |= bit(FrameCallback::FixedUpdate);
    else if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)(float)>)
        mask |= bit(FrameCallback::FixedUpdate);

    if constexpr (!requires { &T::OnUpdate; })
        mask |= bit(FrameCallback::Update);
    else if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)(float)>)
        mask |= bit(FrameCallback::Update);

    if constexpr (!requires { &T::OnLateUpdate; })
        mask |= bit(FrameCallback::LateUpdate);
    else if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)(float)>)
        mask |= bit(FrameCallback::LateUpdate);

    return mask;
}

} // namespace engine
