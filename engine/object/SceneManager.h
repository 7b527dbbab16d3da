#pragma once

#include "engine/object/Object.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneOperation.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine
{

class GameObject;
class World;

// Fills a scene with objects. A scene may be built in several steps, one per frame.
using SceneBuildStep = std::function<void(Scene&)>;

/// Told about scene changes; added to the SceneManager for as long as it wants to hear.
class ISceneListener
{
public:
    virtual ~ISceneListener() = default;
    // The scene's objects exist; none of their callbacks has run yet.
    virtual void OnSceneBuilt(Scene& scene) { (void)scene; }
    // The scene's objects are created and enabled.
    virtual void OnSceneLoaded(Scene& scene) { (void)scene; }
    // The scene's objects are destroyed; the scene goes away after this call.
    virtual void OnSceneUnloaded(Scene& scene) { (void)scene; }
};

/// Registers scenes by name, loads them additively and unloads them, each over frames, and answers which scenes
/// are loaded, in load order. Owned by the World.
class SceneManager final
{
public:
    explicit SceneManager(World& world);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // A later registration under the same name replaces the earlier one.
    void Register(std::string name, SceneBuildStep build);
    void Register(std::string name, std::vector<SceneBuildStep> steps);
    [[nodiscard]] bool IsRegistered(std::string_view name) const;

    // Starts an additive load; its steps run one per frame at the end of the frame, and the scene is loaded at
    // the end of the frame after the last step. An unknown name gives an operation that has failed already.
    std::shared_ptr<SceneOperation> LoadAsync(std::string_view name);
    // Builds and loads a scene inside the call, for the entry point's first scene. Null (an error logged) for an
    // unknown name or a failing build.
    Scene* LoadNow(std::string_view name);
    // An empty scene, loaded at once.
    Scene& CreateScene(std::string name);
    // Destroys every object of the scene at the end of this frame, then removes the scene. An operation that has
    // failed already when no loaded scene has that name; the one under way when it is unloading already.
    std::shared_ptr<SceneOperation> UnloadAsync(std::string_view name);
    std::shared_ptr<SceneOperation> UnloadAsync(Scene& scene);

    [[nodiscard]] bool IsLoaded(std::string_view name) const;
    // The first loaded scene of that name, or null.
    [[nodiscard]] Scene* Find(std::string_view name) const;
    // In load order; the persistent scene is not among them.
    [[nodiscard]] std::vector<Scene*> LoadedScenes() const;

    // Where objects created without a scene go; the first scene loaded until another is set.
    [[nodiscard]] Scene* ActiveScene() const { return m_ActiveScene; }
    bool SetActiveScene(Scene& scene);

    // The scene whose objects survive every unload; made at first use.
    Scene& PersistentScene();
    // Moves a root object (and its subtree) into the persistent scene. Refused for a child object and for a
    // template's tree (see HolderScene).
    bool KeepAcrossUnloads(GameObject& object);

    // The scene that holds template trees: it never loads and is never listed, found or stepped, so nothing in it
    // ever gets a callback. Made at first use; its objects go with the SceneManager.
    [[nodiscard]] Scene& HolderScene();

    // Reads not alive once this SceneManager is gone, for what may outlive it (a template loader kept by a
    // Resources that outlives the world).
    [[nodiscard]] const std::shared_ptr<detail::LifeToken>& LifeToken() const { return m_Life; }

    void AddListener(ISceneListener& listener);
    void RemoveListener(ISceneListener& listener);

    // Main loop only, once per frame at its end: advances the loads and unloads.
    void AdvanceOperations();
    // Unloads everything, the persistent scene included, inside the call; for shutdown.
    void UnloadAllNow();

    // Persistent scene first, then the loaded scenes in load order: the per-frame order.
    template <typename Visit>
    void ForEachLiveScene(const Visit& visit) const;

private:
    struct PendingOperation
    {
        std::shared_ptr<SceneOperation> operation;
        // A load's own steps, so a later registration cannot change a load under way.
        std::shared_ptr<const std::vector<SceneBuildStep>> steps;
    };

    static std::shared_ptr<SceneOperation> FailedOperation(SceneOperation::Kind kind, std::string_view name,
                                                           std::string error);
    void AdvanceLoad(PendingOperation& pending);
    void AdvanceUnload(SceneOperation& operation);
    bool RunBuildStep(Scene& scene, const SceneBuildStep& step);
    void FinishLoad(Scene& scene);
    void UnloadScene(Scene& scene);
    void RemoveScene(Scene& scene);
    template <typename Notify>
    void NotifyListeners(const Notify& notify);

    World* m_World;
    std::unordered_map<std::string, std::vector<SceneBuildStep>> m_Registry;
    std::vector<std::unique_ptr<Scene>> m_Scenes; // building and loaded, in the order their loads began
    std::unique_ptr<Scene> m_PersistentScene;
    std::unique_ptr<Scene> m_HolderScene;
    std::shared_ptr<detail::LifeToken> m_Life = std::make_shared<detail::LifeToken>();
    Scene* m_ActiveScene = nullptr;
    std::vector<PendingOperation> m_Operations;
    std::vector<ISceneListener*> m_Listeners;
};

template <typename Visit>
void SceneManager::ForEachLiveScene(const Visit& visit) const
{
    if (m_PersistentScene)
        visit(*m_PersistentScene);
    // Scenes made during the walk wait for the next one.
    const std::size_t count = m_Scenes.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (m_Scenes[i]->IsLoaded())
            visit(*m_Scenes[i]);
    }
}

} // namespace engine
