#pragma once

#include "engine/async/Subscription.h"
#include "engine/async/Task.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <vector>

namespace engine
{
class Injector;
}

namespace zentu
{

class CoreManager;
class EventAggregator;
class GameManager;
class SceneInstaller;

// The root of every scene, on the same object as its SceneInstaller. It registers with the core manager, starts
// the scene's managers at its first update and, once all of them have started, publishes SceneInitializedEvent
// and lets the core manager tick them. A scene whose managers never all start stays registered and silent.
class Scene final : public engine::Component
{
    ENGINE_TYPE(Scene)

public:
    // Set by the scene's installer while it binds; the scene's pools reach its context through it.
    engine::Handle<SceneInstaller> installer;

    void InjectDependencies(engine::Injector& injector) override;

    void OnStart() override;
    void OnDestroyed() override;

    void AddGameManager(GameManager& manager);
    // Both do nothing until every manager has started; then each manager in registration order.
    void DoUpdate();
    void OnQuit();

private:
    void Construct(CoreManager& coreManager, EventAggregator& eventAgregator);
    // Starts every manager, one after another, waits for all of them, then finishes from the main thread's queue.
    static engine::Task<void> InitializeManagers(engine::Handle<Scene> self,
                                                 std::vector<engine::Handle<GameManager>> managers);

    engine::Handle<CoreManager> m_CoreManager;
    EventAggregator* m_EventAgregator = nullptr; // the application's hub; lives for the whole run
    std::vector<engine::Handle<GameManager>> m_GameManagers; // registration order: the per-frame order
    bool m_GameManagersInitialized = false;
    engine::Task<void> m_Initializing;
};

} // namespace zentu
