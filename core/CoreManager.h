#pragma once

#include "engine/async/Signal.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <vector>

namespace engine
{
class ApplicationEvents;
class Container;
class Injector;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class ICoreManagerImplementation;
class ModuleManager;
class Scene;

// The application's heartbeat, a component of the core scene: at its first update it starts the modules and then
// the game's hook; every frame it ticks the modules, then every registered scene, then the hook; at quit it tells
// the scenes and then the modules. Scenes register with it as they are injected and leave when they unload.
class CoreManager final : public engine::Component
{
    ENGINE_TYPE(CoreManager)

public:
    CoreManager() = default;
    ~CoreManager() override;
    CoreManager(const CoreManager&) = delete;
    CoreManager& operator=(const CoreManager&) = delete;

    engine::Handle<ModuleManager> moduleManager; // the module manager beside it; required

    static void DeclareFields(engine::FieldTable<CoreManager>& fields);
    void InjectDependencies(engine::Injector& injector) override;

    void OnStart() override;
    void OnUpdate(float deltaSeconds) override;

    // Binds itself, then has the module manager bind the modules; from the core scene's installer.
    void InstallBindings(engine::Container& container);
    void AddScene(Scene& scene);
    void RemoveScene(Scene& scene);

private:
    // The hook and the quit notification are optional: without a hook the core manager runs without one, and
    // without application events nothing tells it of the quit.
    void Construct(ICoreManagerImplementation* implementation, engine::ApplicationEvents* applicationEvents);
    void OnQuit();
    void StopListeningForQuit();
    [[nodiscard]] ICoreManagerImplementation* Implementation() const;

    std::vector<engine::Handle<Scene>> mScenes; // in registration order
    ICoreManagerImplementation* mImplementation = nullptr;
    engine::Handle<engine::Object> m_ImplementationObject; // set when the hook is an engine object
    bool m_ImplementationIsObject = false;
    engine::ApplicationEvents* m_ApplicationEvents = nullptr; // outlives the scenes
    engine::Signal<>::Handle m_QuitHandler{};
};

} // namespace zentu
