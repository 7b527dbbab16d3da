#include "core/SceneLoader.h"

#include "core/SceneEvents.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/SceneOperation.h"
#include "engine/object/World.h"

#include <algorithm>
#include <utility>

namespace zentu
{

void SceneLoader::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &SceneLoader::Construct);
}

void SceneLoader::Construct(EventAggregator* eventAggregator, engine::Resources* resources)
{
    if (eventAggregator != nullptr)
        m_EventAggregator = eventAggregator;
    m_Resources = resources;
}

EventAggregator& SceneLoader::GetEventAggregator()
{
    if (m_EventAggregator == nullptr)
    {
        m_OwnHub = std::make_unique<EventAggregator>();
        m_EventAggregator = m_OwnHub.get();
    }
    return *m_EventAggregator;
}

void SceneLoader::LoadScenes(std::vector<std::string> toLoad)
{
    if (toLoad.empty())
    {
        ENGINE_LOG_ERROR("SceneLoader::LoadScenes was given no scene to load: nothing is loaded");
        return;
    }
    static_cast<void>(LoadBatch(std::move(toLoad)));
}

void SceneLoader::SwitchScenes(std::vector<std::string> toUnload, std::vector<std::string> toLoad)
{
    // Refused before anything unloads: half a switch would leave the player with no scene to be in.
    if (toLoad.empty())
    {
        ENGINE_LOG_ERROR("SceneLoader::SwitchScenes was given no scene to load: nothing is unloaded or loaded");
        return;
    }
    static_cast<void>(SwitchBatch(std::move(toUnload), std::move(toLoad)));
}

engine::Task<void> SceneLoader::DestroySceneAsync(std::string sceneName)
{
    co_await UnloadOneScene(std::move(sceneName));
    ReleaseUnusedAssets();
}

engine::SceneManager& SceneLoader::GetSceneManager() const
{
    return GetScene()->GetWorld().Scenes();
}

engine::Task<void> SceneLoader::SwitchBatch(std::vector<std::string> toUnload, std::vector<std::string> toLoad)
{
    co_await UnloadBatch(std::move(toUnload));
    co_await LoadBatch(std::move(toLoad));
}

engine::Task<void> SceneLoader::LoadBatch(std::vector<std::string> toLoad)
{
    ENGINE_LOG("LoadScenesAsync: ");
    GetEventAggregator().Publish(SceneLoadingStartedEvent(toLoad.front()));
    const std::size_t count = toLoad.size();
    for (std::size_t i = 0; i < count; ++i)
        co_await LoadOneScene(toLoad[i], i, count);
}

engine::Task<void> SceneLoader::LoadOneScene(std::string sceneName, std::size_t index, std::size_t count)
{
    if (GetSceneManager().IsLoaded(sceneName))
    {
        ENGINE_LOG("Scene ", sceneName, " already loaded");
        co_return;
    }
    std::shared_ptr<engine::SceneOperation> operation = GetSceneManager().LoadAsync(sceneName);
    while (!operation->IsDone())
    {
        ReportProgress(sceneName, operation->Progress(), index, count);
        co_await engine::NextFrame();
    }
    if (!operation->Succeeded())
    {
        // The rest of the batch still loads: one broken scene must not hold up the ones after it.
        ENGINE_LOG_ERROR("LoadScenesAsync: scene '", sceneName, "' was not loaded: ", operation->Error());
        co_return;
    }
    operation.reset();
    m_Loaded.push_back(sceneName);
    // This scene's progress reports are still waiting in the main thread's queue; taking a turn in that same queue
    // publishes every one of them before the scene is announced as loaded.
    co_await engine::Yield();
    GetEventAggregator().Publish(SceneLoadedEvent(sceneName));
}

void SceneLoader::ReportProgress(const std::string& sceneName, float sceneProgress, std::size_t index,
                                 std::size_t count)
{
    const float batchCount = static_cast<float>(count);
    const float batchProgress = sceneProgress / batchCount + static_cast<float>(index) / batchCount;
    // The loader may be gone by the time the queue runs; so may its own hub.
    const engine::Handle<SceneLoader> self(*this);
    GetScene()->GetWorld().Tasks().Post([self, sceneName, batchProgress] {
        if (SceneLoader* loader = self.Get())
            loader->GetEventAggregator().Publish(SceneLoadProgressEvent(sceneName, batchProgress));
    });
}

engine::Task<void> SceneLoader::UnloadBatch(std::vector<std::string> toUnload)
{
    ENGINE_LOG("DestroyScenesAsync: ");
    for (const std::string& sceneName : toUnload)
    {
        if (engine::Scene* scene = GetSceneManager().Find(sceneName))
            scene->DeactivateRoots();
    }
    for (const std::string& sceneName : toUnload)
        co_await UnloadOneScene(sceneName);
    ReleaseUnusedAssets();
}

engine::Task<void> SceneLoader::UnloadOneScene(std::string sceneName)
{
    engine::Scene* scene = GetSceneManager().Find(sceneName);
    if (scene == nullptr)
        co_return;
    // The engine's scene manager unloads the scenes it loaded for this loader and those it loaded on its own
    // (the entry point's first scene) alike, so both take the same road here.
    const std::shared_ptr<engine::SceneOperation> operation = GetSceneManager().UnloadAsync(*scene);
    while (!operation->IsDone())
        co_await engine::NextFrame();
    if (!operation->Succeeded())
    {
        ENGINE_LOG_ERROR("DestroyScenesAsync: scene '", sceneName, "' was not unloaded: ", operation->Error());
        co_return;
    }
    GetEventAggregator().Publish(SceneDestroyedEvent(sceneName));
    const auto loaded = std::find(m_Loaded.begin(), m_Loaded.end(), sceneName);
    if (loaded != m_Loaded.end())
        m_Loaded.erase(loaded);
}

void SceneLoader::ReleaseUnusedAssets()
{
    ENGINE_LOG("Unloading assets: ");
    if (m_Resources != nullptr)
        static_cast<void>(m_Resources->UnloadUnused());
}

} // namespace zentu
