#pragma once

#include "engine/di/Container.h"
#include "engine/loop/ContainerTicks.h"
#include "engine/loop/MainLoop.h"
#include "engine/object/World.h"
#include "engine/platform/ApplicationEvents.h"
#include "engine/platform/ScreenSleep.h"
#include "engine/platform/SystemDeviceInfo.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace engine
{

class ComponentRegistry;
class IBackend;
class Resources;
class SceneContexts;

struct RuntimeOptions
{
    // When set, every scene gets a dependency-injection context as it is built (SceneContexts), the scene of this
    // name being the parent of the others; without it, whoever needs scene contexts makes them.
    std::optional<std::string> coreSceneName;
};

/// The one composition root of a run: the world with its systems (input, physics, navigation, the interface,
/// render, audio, animation and tweens; the input system reads the backend's input source, the interface follows the
/// device facts' screen and the input system's pointers, the render system the backend's render device), the main
/// loop on a backend, the project's dependency-injection context with the engine's own services bound, its hooks
/// driven by the loop, and the component types that scene and template files may name, every engine component among
/// them. The game (app/) and the tests (tests/support) make their runs through it, so a headless test runs what the
/// game runs.
///
/// The project context has ApplicationEvents, IDeviceInfo (the device facts, which follow the backend's screen)
/// and ScreenSleep (which the backend follows) bound; the game binds its platform services beside them, installs
/// its project installers, then calls StartProject. The backend must outlive the runtime, and so must the
/// resources given to UseContent. The world's scenes are unloaded first when the runtime goes, while the project
/// and the scene contexts still serve their teardown.
class Runtime final
{
public:
    explicit Runtime(IBackend& backend, RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    [[nodiscard]] IBackend& Backend() const { return *m_Backend; }
    [[nodiscard]] World& GetWorld() { return m_World; }
    [[nodiscard]] MainLoop& Loop() { return m_Loop; }
    [[nodiscard]] Container& Project() { return m_Project; }
    // Null without RuntimeOptions::coreSceneName.
    [[nodiscard]] SceneContexts* Contexts() const { return m_Contexts.get(); }
    [[nodiscard]] ComponentRegistry& Components() { return *m_Components; }
    [[nodiscard]] ApplicationEvents& Application() { return m_Application; }
    [[nodiscard]] SystemDeviceInfo& Device() { return m_Device; }
    [[nodiscard]] ScreenSleep& GetScreenSleep() { return m_ScreenSleep; }

    // Lets resources read the engine's own assets (physics settings, shaders, materials, sound entries, animator
    // controllers and clips, curves, interface clips) and templates, made in this world's holder scene with these
    // component types (register the game's before), has the render and audio systems find shaders and clips by name
    // there, and registers every scene file of the content as a scene of that name. The number of scene files
    // registered.
    std::size_t UseContent(Resources& resources);
    // Once the project's installers have bound: makes the project context's hooked singles and initialises them.
    void StartProject();
    // Unloads every scene, the persistent one included (also done when the runtime goes).
    void Shutdown();

private:
    IBackend* m_Backend;
    // Before the world: the last callbacks of the world's teardown may still load a template with them, resolve
    // through the project or hear the application's events.
    // Held apart, so that this header (included by the game and every test) stays clear of the JSON library.
    std::unique_ptr<ComponentRegistry> m_Components;
    ApplicationEvents m_Application;
    ScreenSleep m_ScreenSleep;
    SystemDeviceInfo m_Device;
    Container m_Project{"Project"};
    World m_World;
    MainLoop m_Loop;
    std::unique_ptr<SceneContexts> m_Contexts; // listens to the world's scenes, so it goes before the world
    ContainerTicks m_Ticks;
};

} // namespace engine
