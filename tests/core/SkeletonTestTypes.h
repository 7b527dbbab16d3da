#pragma once

#include "core/BaseModule.h"
#include "core/CoreManager.h"
#include "core/GameManager.h"
#include "core/GameManagerInstaller.h"
#include "core/ICoreManagerImplementation.h"
#include "core/ModuleManager.h"
#include "core/Scene.h"
#include "core/SceneInstaller.h"
#include "tests/core/CoreTestWorld.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tests
{

// A module that notes every call in the journal; N makes each a type of its own, as modules must be.
template <int N>
class TestModule final : public zentu::BaseModule
{
    ENGINE_TYPE(TestModule)

public:
    std::string name = "M" + std::to_string(N);
    bool throwInInit = false;
    bool throwInUpdate = false;
    bool hadHubWhenConstructed = false;
    // Bindings are installed before anything is injected, so the module is handed the journal for them.
    Journal* installJournal = nullptr;

    void InjectDependencies(engine::Injector& injector) override
    {
        zentu::BaseModule::InjectDependencies(injector);
        injector.Call(*this, &TestModule::Construct);
    }
    void Init(zentu::ModuleManager& moduleManager) override
    {
        m_Journal->Add(name + ".Init");
        if (throwInInit)
            throw std::runtime_error(name + " cannot start");
        zentu::BaseModule::Init(moduleManager);
    }
    void DoUpdate() override
    {
        m_Journal->Add(name + ".DoUpdate");
        if (throwInUpdate)
            throw std::runtime_error(name + " broke its update");
    }
    void OnQuit() override { m_Journal->Add(name + ".OnQuit"); }
    void InstallBindings(engine::Container&) override { installJournal->Add(name + ".InstallBindings"); }

private:
    void Construct(Journal& journal)
    {
        m_Journal = &journal;
        hadHubWhenConstructed = m_EventAggregator != nullptr;
        journal.Add(name + ".Construct");
    }

    Journal* m_Journal = nullptr;
};

// How a test manager's Init goes.
enum class ManagerStart
{
    AtOnce,
    WhenFinished, // the test calls Finish
    Throws, // Init throws before giving its task
    Fails, // the task fails when the test calls Fail
};

// A scene manager that notes every call; its Init finishes at once or when the test says so.
template <int N>
class TestManager final : public zentu::GameManager
{
    ENGINE_TYPE(TestManager)

public:
    std::string name = "G" + std::to_string(N);
    ManagerStart start = ManagerStart::AtOnce;

    void InjectDependencies(engine::Injector& injector) override
    {
        zentu::GameManager::InjectDependencies(injector);
        injector.Call(*this, &TestManager::Construct);
    }
    [[nodiscard]] engine::Task<void> Init() override
    {
        m_Journal->Add(name + ".Init");
        switch (start)
        {
        case ManagerStart::AtOnce:
            return engine::CompletedTask();
        case ManagerStart::Throws:
            throw std::runtime_error(name + " cannot start");
        case ManagerStart::WhenFinished:
        case ManagerStart::Fails:
            break;
        }
        return m_Started.GetTask();
    }
    void DoUpdate() override { m_Journal->Add(name + ".DoUpdate"); }
    void OnQuit() override { m_Journal->Add(name + ".OnQuit"); }

    void Finish() { m_Started.SetResult(); }
    void Fail() { m_Started.TrySetException(std::make_exception_ptr(std::runtime_error(name + " failed"))); }

private:
    void Construct(Journal& journal)
    {
        m_Journal = &journal;
        journal.Add(name + ".Construct");
    }

    Journal* m_Journal = nullptr;
    engine::TaskCompletionSource<void> m_Started;
};

// The core manager's hook in the tests, made by the container like the game's.
class JournalHook final : public engine::Component, public zentu::ICoreManagerImplementation
{
    ENGINE_TYPE(JournalHook)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &JournalHook::Construct);
    }
    void Init() override { m_Journal->Add("Hook.Init"); }
    void DoUpdate() override { m_Journal->Add("Hook.DoUpdate"); }

private:
    void Construct(Journal& journal) { m_Journal = &journal; }

    Journal* m_Journal = nullptr;
};

class JournalHookInstaller final : public engine::Installer
{
    ENGINE_TYPE(JournalHookInstaller)

public:
    void InstallBindings(engine::Container& container) override
    {
        container.Bind<zentu::ICoreManagerImplementation>().ToNewComponentOn<JournalHook>(Owner());
    }
};

// A scene's root: the Scene and its installer on an object named after the scene.
inline zentu::Scene& AddSceneRoot(engine::Scene& scene)
{
    engine::GameObject& root = scene.CreateObject(scene.Name());
    auto& sceneRoot = root.AddComponent<zentu::Scene>();
    root.AddComponent<zentu::SceneInstaller>();
    return sceneRoot;
}

// The core scene's parts as the content lays them out: the root, then the core object with the core manager,
// the module manager, their installer and (optionally) the hook's installer; modules go under "Modules".
struct CoreSceneParts
{
    zentu::Scene* root = nullptr;
    zentu::CoreManager* coreManager = nullptr;
    zentu::ModuleManager* moduleManager = nullptr;
    engine::GameObject* modules = nullptr;
    engine::GameObject* managers = nullptr;
    Journal* journal = nullptr;

    template <typename Module>
    Module& AddModule()
    {
        auto& module = modules->CreateChild("Module" + std::to_string(moduleManager->modules.size()))
                           .template AddComponent<Module>();
        module.installJournal = journal;
        moduleManager->modules.emplace_back(module);
        return module;
    }
    // One of the game's own modules, on a child object of that name, last in the module list.
    template <typename Module>
    Module& AddGameModule(std::string name)
    {
        auto& module = modules->CreateChild(std::move(name)).template AddComponent<Module>();
        moduleManager->modules.emplace_back(module);
        return module;
    }
};

inline CoreSceneParts BuildCoreScene(engine::Scene& scene, Journal& journal, bool withHook = true)
{
    CoreSceneParts parts;
    parts.journal = &journal;
    parts.root = &AddSceneRoot(scene);
    engine::GameObject& core = scene.CreateObject("Core");
    parts.coreManager = &core.AddComponent<zentu::CoreManager>();
    parts.moduleManager = &core.AddComponent<zentu::ModuleManager>();
    parts.coreManager->moduleManager = engine::Handle<zentu::ModuleManager>(*parts.moduleManager);
    core.AddComponent<zentu::GameManagerInstaller>();
    if (withHook)
        core.AddComponent<JournalHookInstaller>();
    parts.modules = &core.CreateChild("Modules");
    parts.managers = &scene.CreateObject("Managers");
    return parts;
}

// Registers the core scene, built by BuildCoreScene and then fill, and loads it at once.
inline CoreSceneParts LoadCoreScene(CoreTestWorld& world, const std::function<void(CoreSceneParts&)>& fill,
                                    bool withHook = true)
{
    CoreSceneParts parts;
    world.Scenes().Register(CoreTestWorld::CoreSceneName, [&](engine::Scene& scene) {
        parts = BuildCoreScene(scene, world.GetJournal(), withHook);
        fill(parts);
    });
    EXPECT_NE(world.Scenes().LoadNow(CoreTestWorld::CoreSceneName), nullptr);
    return parts;
}

// Registers another scene, its root and then whatever fill adds, and loads it at once.
inline engine::Scene& LoadSceneWithRoot(CoreTestWorld& world, const std::string& name,
                                        const std::function<void(engine::Scene&)>& fill)
{
    world.Scenes().Register(name, [&](engine::Scene& scene) {
        AddSceneRoot(scene);
        fill(scene);
    });
    engine::Scene* scene = world.Scenes().LoadNow(name);
    EXPECT_NE(scene, nullptr);
    return *scene;
}

template <typename Manager>
Manager& AddManager(engine::GameObject& parent)
{
    return parent.CreateChild("Manager" + std::to_string(parent.ChildCount())).AddComponent<Manager>();
}

} // namespace tests
