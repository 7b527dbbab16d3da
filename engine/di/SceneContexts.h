#pragma once

#include "engine/object/SceneManager.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Container;
class Scene;

/// Gives every scene a dependency-injection context as the SceneManager builds it. The core scene's context has
/// the project's as its parent; every other scene's has the core scene's (the project's while no core scene is
/// loaded), unless the scene names another loaded scene with a ParentSceneContext. A scene's context gives the scene
/// itself (engine::Scene). Once a scene is built, before any
/// of its callbacks, its installers run, then every component of it, inactive ones included, is injected in walk
/// order (a component whose injection fails is logged and disabled), then its object contexts are built, then its
/// hooks are initialised. Once a scene has unloaded, its disposables are disposed, the singles of its context
/// destroyed and its bindings removed, with those it placed in the contexts above it.
/// Listens to the SceneManager while it lives, so it must go before the SceneManager does, and after the world's
/// scenes have been unloaded if their teardown callbacks use what was injected; the project context outlives it.
class SceneContexts final : public ISceneListener
{
public:
    SceneContexts(SceneManager& scenes, Container& project, std::string coreSceneName);
    ~SceneContexts() override;
    SceneContexts(const SceneContexts&) = delete;
    SceneContexts& operator=(const SceneContexts&) = delete;

    void OnSceneBuilt(Scene& scene) override;
    void OnSceneUnloaded(Scene& scene) override;

    // The context of a scene it has built and that has not unloaded; null otherwise (the scene of objects kept
    // across unloads has none).
    [[nodiscard]] Container* ContextOf(const Scene& scene) const;
    [[nodiscard]] Container& Project() const { return *m_Project; }

private:
    struct SceneContext
    {
        const Scene* scene;
        std::unique_ptr<Container> context;
    };

    [[nodiscard]] Container& ParentFor(const Scene& scene) const;

    SceneManager* m_Scenes;
    Container* m_Project;
    std::string m_CoreSceneName;
    std::vector<SceneContext> m_Contexts; // in the order the scenes were built
};

} // namespace engine
