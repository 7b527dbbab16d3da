#pragma once

#include "engine/async/TaskRuntime.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/object/WorldSystem.h"
#include "engine/object/detail/CallbackList.h"
#include "engine/time/Time.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace engine
{

class Component;
class GameObject;
class Scene;
class SceneManager;

/// Everything that lives during a run: the scenes with their objects, the frame clocks, the life-cycle queues
/// (components waiting for OnStart, objects waiting for destruction) and the systems, one per slot. The main loop
/// drives it phase by phase; game code reaches it only through what the engine hands it. Several worlds may live
/// side by side (tests do); nothing finds a world but through its scenes and objects.
class World final
{
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    [[nodiscard]] Time& GetTime() { return m_Time; }
    [[nodiscard]] const Time& GetTime() const { return m_Time; }
    [[nodiscard]] SceneManager& Scenes() { return *m_Scenes; }
    // The main thread's coroutine scheduler and post queue.
    [[nodiscard]] TaskRuntime& Tasks() { return m_Tasks; }

    // Puts a system in the slot its kind names (T::Slot), destroying the one there; null empties the slot. T is the
    // class that names the slot: System<T>() finds it by that class. Put systems in before the first scene loads.
    template <typename T>
    T* SetSystem(std::unique_ptr<T> system);
    // The system in T's slot when it was put there as a T; null otherwise.
    template <typename T>
    [[nodiscard]] T* System() const;

    // Main loop phases.
    // Runs OnStart of every component enabled since the last flush, repeating until none is left.
    void FlushStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    // Runs the step on every system that takes part in it, in slot order.
    void RunSystems(SystemStep step);
    // Destroys what was asked for during the frame.
    void ProcessDestroys();
    // Sends OnApplicationQuitting if it has not gone yet, then unloads every scene, the persistent one included,
    // running OnDisabled and OnDestroyed.
    void Shutdown();

    // The application's own events, for the components that take them (see Component). Paused is sent only when
    // it changes; quitting only once, and by Shutdown at the latest.
    void SendApplicationPaused(bool paused);
    void SendApplicationQuitting();

private:
    friend class Component;
    friend class GameObject;
    friend class Scene;
    friend class SceneManager;
    friend class Transform;

    struct PendingDestroy
    {
        Handle<GameObject> object;
        Handle<Component> component;
    };

    [[nodiscard]] std::uint64_t NextSequence() { return ++m_LastSequence; }

    // Recomputes active-in-hierarchy below each root and runs the callbacks of what changed: OnDisabled for
    // what went inactive, then OnCreated for everything that became active, then OnEnabled.
    void RefreshActivation(std::span<GameObject* const> roots);
    void DeliverCreated(Component& component);
    void DeliverEnabled(Component& component);
    void DeliverDisabled(Component& component);
    void DeliverDestroyed(Component& component);
    void RegisterFrameCallbacks(Component& component, Scene& scene);
    void UnregisterFrameCallbacks(Component& component, Scene& scene);
    [[nodiscard]] static bool TakesEvent(const Component& component, EventCallback callback);
    // For a component that goes without its OnDisabled or OnDestroyed having run.
    void ForgetEventListener(const Component& component);

    void RequestDestroy(GameObject& object);
    void RequestDestroy(Component& component);
    // Runs OnDisabled over all the subtrees, then OnDestroyed, then frees them.
    void DestroyNow(std::span<GameObject* const> roots);
    void DestroyNow(Component& component);
    // Moves a subtree into another scene, carrying its frame-callback registrations.
    void MoveToScene(GameObject& root, Scene& scene);

    template <typename Call>
    void RunFrameCallback(FrameCallback callback, const Call& call);

    // The objects whose activation changed, one list pair per nesting level (a callback may change activation
    // again), kept between calls so that activating and deactivating pooled objects does not allocate.
    struct ActivationChanges
    {
        std::vector<GameObject*> activated;
        std::vector<GameObject*> deactivated;
    };

    struct SystemEntry
    {
        std::unique_ptr<WorldSystem> system;
        TypeId kind = nullptr; // the class it was put in as
        SystemSteps steps = 0;
    };

    void PutSystem(SystemSlot slot, std::unique_ptr<WorldSystem> system, TypeId kind);

    Time m_Time;
    // Outlives the scenes, so routines stopped while they unload still find it.
    TaskRuntime m_Tasks{m_Time};
    std::uint64_t m_LastSequence = 0;
    std::vector<Handle<Component>> m_PendingStart; // in the order they were enabled
    std::vector<Handle<Component>> m_StartBatch; // the flush under way
    std::vector<std::unique_ptr<ActivationChanges>> m_ActivationChanges;
    std::size_t m_ActivationDepth = 0;
    std::vector<PendingDestroy> m_PendingDestroy;
    // The components that take the application's events, in creation order, across scenes: the active and
    // enabled ones for pause, the created and not yet destroyed ones for quitting.
    detail::CallbackList m_PauseListeners;
    detail::CallbackList m_QuitListeners;
    bool m_ApplicationPaused = false;
    bool m_QuittingSent = false;
    SystemSteps m_SystemSteps = 0; // every step some system takes part in
    // Ends after the scenes (the destructor unloads them first), so components reach their systems while they are
    // destroyed, and before the task runtime, so a system may still stop its work as it goes.
    std::array<SystemEntry, SystemSlotCount> m_Systems;
    std::unique_ptr<SceneManager> m_Scenes;
};

template <typename T>
T* World::SetSystem(std::unique_ptr<T> system)
{
    static_assert(std::is_base_of_v<WorldSystem, T>, "a world's system derives from engine::WorldSystem");
    static_assert(std::is_same_v<std::remove_cv_t<decltype(T::Slot)>, SystemSlot>,
                  "a system's kind names its slot: static constexpr SystemSlot Slot = ...");
    T* put = system.get();
    PutSystem(T::Slot, std::move(system), TypeIdOf<T>());
    return put;
}

template <typename T>
T* World::System() const
{
    const SystemEntry& entry = m_Systems[static_cast<std::size_t>(T::Slot)];
    return entry.kind == TypeIdOf<T>() ? static_cast<T*>(entry.system.get()) : nullptr;
}

} // namespace engine
