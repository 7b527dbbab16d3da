/*
 * Takes its collaborators from the injector and starts logging scene starts at that moment, so
 * nothing is subscribed before injection.
 */
#include "core/ZentuCoreManager.h"

#include "core/EventAggregator.h"
#include "core/SceneEvents.h"
#include "core/SceneLoader.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"

namespace zentu
{

void ZentuCoreManager::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &ZentuCoreManager::Construct);
}

void ZentuCoreManager::Construct(SceneLoader& sceneLoader, EventAggregator& coreEventAgregator)
{
    m_SceneLoader = engine::Handle<SceneLoader>(sceneLoader);
    m_EventAggregator = &coreEventAgregator;
    // The handler captures nothing, so it never touches this object; the returned subscription is
    // kept in a member rather than dropped here.
    m_SceneInitialized = coreEventAgregator.GetEvent<SceneInitializedEvent>().Subscribe(
        [](const SceneInitializedEvent& evt) { ENGINE_LOG("Scene initialized '", evt.sceneName, "'"); });
}

} // namespace zentu
