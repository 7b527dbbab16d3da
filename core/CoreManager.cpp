#include "core/CoreManager.h"

#include "core/ICoreManagerImplementation.h"
#include "core/ModuleManager.h"
#include "core/Scene.h"

#include "engine/base/Log.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/platform/ApplicationEvents.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>

namespace zentu
{

void CoreManager::DeclareFields(engine::FieldTable<CoreManager>& fields)
{
    fields.Add("moduleManager", &CoreManager::moduleManager).Required();
}

void CoreManager::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &CoreManager::Construct);
}

void CoreManager::Construct(ICoreManagerImplementation* implementation, engine::ApplicationEvents* applicationEvents)
{
    mImplementation = implementation;
    if (auto* object = dynamic_cast<engine::Object*>(implementation))
    {
        m_ImplementationObject = engine::Handle<engine::Object>(*object);
        m_ImplementationIsObject = true;
    }
    StopListeningForQuit();
    if (applicationEvents != nullptr)
    {
        m_ApplicationEvents = applicationEvents;
        m_QuitHandler = applicationEvents->OnQuitting().Add([this] { OnQuit(); });
    }
}

void CoreManager::OnStart()
{
    // Nothing here is caught: a module whose Init throws ends the start at that module, the engine reports it,
    // and the modules after it and the hook stay unstarted.
    if (ModuleManager* modules = moduleManager.Get())
        modules->Init();
    if (ICoreManagerImplementation* implementation = Implementation())
        implementation->Init();
}

void CoreManager::OnUpdate(float deltaSeconds)
{
    (void)deltaSeconds;
    if (ModuleManager* modules = moduleManager.Get())
        modules->DoUpdate();
    // By index and checked on each use: a scene may register or leave during the pass.
    for (std::size_t i = 0; i < mScenes.size(); ++i)
    {
        if (Scene* scene = mScenes[i].Get())
            scene->DoUpdate();
    }
    if (ICoreManagerImplementation* implementation = Implementation())
        implementation->DoUpdate();
}

// A core manager that was injected but never came alive gets no OnDestroyed, so the handler goes here.
CoreManager::~CoreManager()
{
    StopListeningForQuit();
}

void CoreManager::StopListeningForQuit()
{
    if (m_ApplicationEvents != nullptr)
        m_ApplicationEvents->OnQuitting().Remove(m_QuitHandler);
    m_ApplicationEvents = nullptr;
}

void CoreManager::OnQuit()
{
    for (std::size_t i = 0; i < mScenes.size(); ++i)
    {
        if (Scene* scene = mScenes[i].Get())
            scene->OnQuit();
    }
    if (ModuleManager* modules = moduleManager.Get())
        modules->OnQuit();
}

void CoreManager::InstallBindings(engine::Container& container)
{
    container.Bind<CoreManager>().ToInstance(*this);
    if (ModuleManager* modules = moduleManager.Get())
        modules->InstallBindings(container);
    else
        ENGINE_LOG_ERROR("CoreManager on '", Owner().Name(), "' has no module manager: no module is bound");
}

void CoreManager::AddScene(Scene& scene)
{
    mScenes.emplace_back(scene);
}

void CoreManager::RemoveScene(Scene& scene)
{
    std::erase_if(mScenes, [&scene](const engine::Handle<Scene>& listed) {
        return listed.Get() == &scene || listed.Get() == nullptr;
    });
}

ICoreManagerImplementation* CoreManager::Implementation() const
{
    if (m_ImplementationIsObject && m_ImplementationObject.Get() == nullptr)
        return nullptr;
    return mImplementation;
}

} // namespace zentu
