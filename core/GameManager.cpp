/*
 * Connects a manager to its scene and the hub during injection, and supplies the default Init.
 */
#include "core/GameManager.h"

#include "core/EventAggregator.h"
#include "core/Scene.h"

#include "engine/di/Injector.h"

namespace zentu
{

void GameManager::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &GameManager::Construct);
}

engine::Task<void> GameManager::Init()
{
    // Already finished, so a manager without its own Init does not hold up the scene's start.
    return engine::CompletedTask();
}

void GameManager::Construct(Scene& scene, EventAggregator& eventAggregator)
{
    m_Scene = engine::Handle<Scene>(scene);
    m_EventAggregator = &eventAggregator;
    // Comes last, so the scene is given a manager whose scene and hub are already set.
    scene.AddGameManager(*this);
}

} // namespace zentu
