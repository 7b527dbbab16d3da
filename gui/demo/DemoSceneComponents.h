#pragma once

#include "gui/GUIReference.h"
#include "gui/demo/DemoScreens.h"

#include "core/BaseModule.h"
#include "core/GameManager.h"

#include "engine/async/Subscription.h"
#include "engine/async/Task.h"
#include "engine/base/TypeInfo.h"
#include "engine/di/Installer.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <optional>

namespace engine
{
template <typename T>
class FieldTable;
}

namespace zentu
{

class GUIModule;
class SceneLoader;

// Shows the demo's first screen when it starts.
class OpenScreen final : public engine::Component
{
    ENGINE_TYPE(OpenScreen)

public:
    void InjectDependencies(engine::Injector& injector) override;
    void OnStart() override;

private:
    void Construct(GUIModule* module, GUIReference<GuiScreen1> guiScreen1);

    std::optional<GUIReference<GuiScreen1>> m_GuiScreen1;
    engine::Handle<GUIModule> m_Module;
};

// The demo's start: keeps its scene loader and GUI module where the demo's other scenes find them, then loads
// "Scene1" beside its own scene through the engine's scene loading, not through the scene loader.
class SceneLoadingTest final : public engine::Component
{
    ENGINE_TYPE(SceneLoadingTest)

public:
    // Optional: a GUI module of the demo's own; the statics keep none without it.
    engine::Handle<GUIModule> guiModule;

    static void DeclareFields(engine::FieldTable<SceneLoadingTest>& fields);
    void InjectDependencies(engine::Injector& injector) override;

    void OnCreated() override;
    void OnStart() override;

    // The last values a SceneLoadingTest woke with; null once they went.
    static inline engine::Handle<SceneLoader> sceneLoaderStatic;
    static inline engine::Handle<GUIModule> guiModuleStatic;

private:
    void Construct(SceneLoader* sceneLoader);

    engine::Handle<SceneLoader> m_SceneLoader;
};

// A goes back: unloads "Scene2" and loads "Scene1" through the scene loader SceneLoadingTest kept.
class ReturnToMenu final : public engine::Component
{
    ENGINE_TYPE(ReturnToMenu)

public:
    void OnUpdate(float deltaSeconds) override;

    // The switch; fails (with the reason) when no scene loader was kept.
    engine::Task<void> Load2();

    [[nodiscard]] static SceneLoader* m_SceneLoader() { return SceneLoadingTest::sceneLoaderStatic.Get(); }
};

// Scene managers that show the scene's root waiting for its slowest manager: the first two start at once, the
// third after five seconds.
class TestGameManager1 final : public GameManager
{
    ENGINE_TYPE(TestGameManager1)
};

class TestGameManager2 final : public GameManager
{
    ENGINE_TYPE(TestGameManager2)
};

class TestGameManager3 final : public GameManager
{
    ENGINE_TYPE(TestGameManager3)

public:
    // Logs "Init … started.", waits five seconds of game time, logs "Init … DONE.".
    engine::Task<void> Init() override;
};

// Logs the first scene event after its start, and only that one.
class TestModule final : public BaseModule
{
    ENGINE_TYPE(TestModule)

public:
    void Init(ModuleManager& moduleManager) override;
    void OnDestroyed() override;

private:
    engine::Subscription m_S;
};

// Binds its guiModule setting as its scene's one GUIModule; binds nothing without it, so the scene sees the
// core scene's.
class TestSceneInstaller final : public engine::Installer
{
    ENGINE_TYPE(TestSceneInstaller)

public:
    engine::Handle<GUIModule> guiModule;

    static void DeclareFields(engine::FieldTable<TestSceneInstaller>& fields);
    void InstallBindings(engine::Container& container) override;
};

} // namespace zentu
