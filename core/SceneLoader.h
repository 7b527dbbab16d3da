#pragma once

#include "core/EventAggregator.h"

#include "engine/async/Task.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class Injector;
class Resources;
class SceneManager;
} // namespace engine

namespace zentu
{

// Loads scenes beside the core scene and unloads them again, in batches that advance once per frame, and tells
// the rest of the game about every step through the scene events on the hub. One lives on the project object for
// the whole run; the game launcher, the mission manager and the loading overlay follow its events.
class SceneLoader final : public engine::Component
{
    ENGINE_TYPE(SceneLoader)

public:
    void InjectDependencies(engine::Injector& injector) override;

    // Loads the scenes additively, one after another, and returns at once: the caller follows the batch through
    // SceneLoadingStartedEvent, SceneLoadProgressEvent and SceneLoadedEvent. An empty list is refused (an error
    // is logged, nothing is published). A second batch started while one runs goes on beside it.
    void LoadScenes(std::vector<std::string> toLoad);
    // Unloads toUnload (every listed scene goes dark first), then loads toLoad as LoadScenes does; returns at
    // once. Refused as a whole when toLoad is empty.
    void SwitchScenes(std::vector<std::string> toUnload, std::vector<std::string> toLoad);
    // Unloads one scene, publishes SceneDestroyedEvent for it, then starts the release of assets nothing holds.
    // A name that no loaded scene has finishes at once, without an event.
    engine::Task<void> DestroySceneAsync(std::string sceneName);

    // The hub the scene events go to: the injected one, or, when none was injected, one of the loader's own, made
    // at the first call so that its events always have somewhere to go.
    [[nodiscard]] EventAggregator& GetEventAggregator();

private:
    void Construct(EventAggregator* eventAggregator, engine::Resources* resources);

    [[nodiscard]] engine::SceneManager& GetSceneManager() const;
    engine::Task<void> LoadBatch(std::vector<std::string> toLoad);
    engine::Task<void> LoadOneScene(std::string sceneName, std::size_t index, std::size_t count);
    engine::Task<void> UnloadBatch(std::vector<std::string> toUnload);
    engine::Task<void> UnloadOneScene(std::string sceneName);
    engine::Task<void> SwitchBatch(std::vector<std::string> toUnload, std::vector<std::string> toLoad);
    // Publishes the load progress of the scene at index of a batch of count from the main thread's queue.
    void ReportProgress(const std::string& sceneName, float sceneProgress, std::size_t index, std::size_t count);
    void ReleaseUnusedAssets();

    EventAggregator* m_EventAggregator = nullptr; // the application's hub, or m_OwnHub
    engine::Resources* m_Resources = nullptr; // optional; outlives the world
    std::unique_ptr<EventAggregator> m_OwnHub; // only when no hub was injected
    // Scenes this loader loaded and has not unloaded, in the order their loads finished.
    std::vector<std::string> m_Loaded;
};

} // namespace zentu
