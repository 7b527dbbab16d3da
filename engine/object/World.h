#pragma once

#include "engine/async/TaskRuntime.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/time/Time.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine
{

class Component;
class GameObject;
class Scene;
class SceneManager;

/// Everything that lives during a run: the scenes with their objects, the frame clocks, and the life-cycle
/// queues (components waiting for OnStart, objects waiting for destruction). The main loop drives it phase by
/// phase; game code reaches it only through what the engine hands it.
class World final
{
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world made last on the calling thread that still exists; null when there is none. For services made on
    // first use, which have no object to find their world through.
    [[nodiscard]] static World* Current();

    [[nodiscard]] Time& GetTime() { return m_Time; }
    [[nodiscard]] const Time& GetTime() const { return m_Time; }
    [[nodiscard]] SceneManager& Scenes() { return *m_Scenes; }
    // The main thread's coroutine scheduler and post queue.
    [[nodiscard]] TaskRuntime& Tasks() { return m_Tasks; }

    // Main loop phases.
    // Runs OnStart of every component enabled since the last flush, repeating until none is left.
    void FlushStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    // Destroys what was asked for during the frame.
    void ProcessDestroys();
    // Unloads every scene, the persistent one included, running OnDisabled and OnDestroyed.
    void Shutdown();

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

    World* m_Previous; // the thread's world before this one, current again when this one goes
    Time m_Time;
    // Outlives the scenes, so routines stopped while they unload still find it.
    TaskRuntime m_Tasks{m_Time};
    std::uint64_t m_LastSequence = 0;
    std::vector<Handle<Component>> m_PendingStart; // in the order they were enabled
    std::vector<Handle<Component>> m_StartBatch; // the flush under way
    std::vector<std::unique_ptr<ActivationChanges>> m_ActivationChanges;
    std::size_t m_ActivationDepth = 0;
    std::vector<PendingDestroy> m_PendingDestroy;
    std::unique_ptr<SceneManager> m_Scenes;
};

} // namespace engine
