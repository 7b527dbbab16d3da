#include "core/Scene.h"

#include "core/CoreManager.h"
#include "core/EventAggregator.h"
#include "core/GameManager.h"
#include "core/SceneEvents.h"

#include "engine/async/Awaitables.h"
#include "engine/async/TaskCanceled.h"
#include "engine/async/WhenAll.h"
#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace zentu
{

namespace
{

// A manager's start as a task, whatever happens: an Init that throws before giving its task, or gives none, is
// a failed start like a task that fails, and so is a manager that lacks its collaborators.
engine::Task<void> StartManager(GameManager& manager)
{
    try
    {
        if (manager.InjectionFailed())
            throw std::logic_error(engine::Concat("'", manager.TypeName(), "' on '", manager.Owner().Name(),
                                                  "' was not injected, so it cannot start"));
        engine::Task<void> started = manager.Init();
        if (!started.IsValid())
            throw std::logic_error(
                engine::Concat("'", manager.TypeName(), "' on '", manager.Owner().Name(), "' gave no task from Init"));
        return started;
    }
    catch (...)
    {
        return engine::Task<void>::FromException(std::current_exception());
    }
}

} // namespace

void Scene::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &Scene::Construct);
}

void Scene::Construct(CoreManager& coreManager, EventAggregator& eventAgregator)
{
    m_CoreManager = engine::Handle<CoreManager>(coreManager);
    m_EventAgregator = &eventAgregator;
    coreManager.AddScene(*this);
}

void Scene::OnStart()
{
    m_Initializing = InitializeManagers(engine::Handle<Scene>(*this), m_GameManagers);
}

void Scene::OnDestroyed()
{
    ENGINE_LOG("On scene destroy '", Owner().Name(), "'");
    if (CoreManager* coreManager = m_CoreManager.Get())
        coreManager->RemoveScene(*this);
}

void Scene::AddGameManager(GameManager& manager)
{
    m_GameManagers.emplace_back(manager);
}

void Scene::DoUpdate()
{
    if (!m_GameManagersInitialized)
        return;
    // By index and checked on each use: a manager's call may destroy another manager.
    for (std::size_t i = 0; i < m_GameManagers.size(); ++i)
    {
        GameManager* manager = m_GameManagers[i].Get();
        if (manager != nullptr && !manager->InjectionFailed())
            manager->DoUpdate();
    }
}

void Scene::OnQuit()
{
    if (!m_GameManagersInitialized)
        return;
    for (std::size_t i = 0; i < m_GameManagers.size(); ++i)
    {
        GameManager* manager = m_GameManagers[i].Get();
        if (manager != nullptr && !manager->InjectionFailed())
            manager->OnQuit();
    }
}

engine::Task<void> Scene::InitializeManagers(engine::Handle<Scene> self,
                                             std::vector<engine::Handle<GameManager>> managers)
{
    const std::string sceneName = self->Owner().GetScene()->Name();
    std::vector<engine::Task<void>> started;
    started.reserve(managers.size());
    for (const engine::Handle<GameManager>& handle : managers)
    {
        if (GameManager* manager = handle.Get())
            started.push_back(StartManager(*manager));
    }

    const engine::Task<void> all = engine::WhenAll(started);
    // Waiting for an unfinished task already resumes from the main thread's queue.
    const bool startedAtOnce = all.IsCompleted();
    bool failed = false;
    try
    {
        co_await all;
    }
    catch (const engine::TaskCanceled&)
    {
        // A manager went before it had started: its scene is unloading, or it was destroyed on its own, which
        // leaves the scene unstarted as a failure would.
        if (self.Get() != nullptr)
            ENGINE_LOG_WARNING("A manager of scene '", sceneName, "' went before it had started");
        failed = true;
    }
    catch (const std::exception& failure)
    {
        // The scene stays uninitialised for the rest of its life: no event, no ticks, no quit calls.
        ENGINE_LOG_EXCEPTION(failure, "A manager of scene '", sceneName, "' failed to start");
        failed = true;
    }
    catch (...)
    {
        ENGINE_LOG_ERROR("A manager of scene '", sceneName, "' failed to start with an unknown error");
        failed = true;
    }
    if (failed)
        co_return;

    // The last step comes from the main thread's queue, never from inside the scene's first update.
    if (startedAtOnce)
        co_await engine::Yield();
    Scene* scene = self.Get();
    if (scene == nullptr)
        co_return;
    scene->m_GameManagersInitialized = true;
    scene->m_EventAgregator->Publish(SceneInitializedEvent(sceneName));
}

} // namespace zentu
