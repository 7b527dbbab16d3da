/*
 * Holds the small components that drive the demo scenes: they open a screen, load or switch
 * scenes, log a slow start and a scene event, and bind the GUI module. Those with a Construct
 * method get their dependencies through InjectDependencies, which has the injector call it, and
 * keep them for the later lifecycle calls.
 */
#include "gui/demo/DemoSceneComponents.h"

#include "gui/GUIModule.h"
#include "gui/demo/DemoScreens.h"

#include "core/SceneEvents.h"
#include "core/SceneLoader.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/serial/CompositeFormat.h"
#include "engine/serial/FieldTable.h"

#include <stdexcept>
#include <string>

namespace zentu
{

namespace
{

// How a manager names itself in the log: its object, then its class.
[[nodiscard]] std::string Described(const engine::Component& component)
{
    // An object named Menu whose type name is X gives "Menu (X)".
    return component.Owner().Name() + " (" + std::string(component.TypeName()) + ")";
}

[[nodiscard]] std::string Formatted(std::string_view pattern, const std::string& value)
{
    const engine::FormatArg arguments[] = {engine::FormatArg(value)};
    // The value goes in as an argument and not as part of the pattern, so braces in an object's
    // name are not read as placeholders.
    return engine::TryFormatComposite(pattern, arguments).text;
}

} // namespace

void OpenScreen::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &OpenScreen::Construct);
}

void OpenScreen::Construct(GUIModule* module, GUIReference<GuiScreen1> guiScreen1)
{
    m_Module = engine::Handle<GUIModule>(module);
    // The reference is held in an optional because it does not exist until injection, while the
    // component does.
    m_GuiScreen1.emplace(std::move(guiScreen1));
}

void OpenScreen::OnStart()
{
    GUIModule* module = m_Module.Get();
    // Covers both a Construct that has not run and a reference without a screen; in either case
    // nothing is shown.
    GuiScreen1* screen = m_GuiScreen1 ? m_GuiScreen1->Value() : nullptr;
    if (module != nullptr && screen != nullptr)
        module->ShowScreen(*screen);
}

void SceneLoadingTest::DeclareFields(engine::FieldTable<SceneLoadingTest>& fields)
{
    fields.Add("guiModule", &SceneLoadingTest::guiModule);
}

void SceneLoadingTest::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &SceneLoadingTest::Construct);
}

void SceneLoadingTest::Construct(SceneLoader* sceneLoader)
{
    m_SceneLoader = engine::Handle<SceneLoader>(sceneLoader);
}

void SceneLoadingTest::OnCreated()
{
    // Copies the handles as they are at this moment, so a loader injected later would not reach
    // the copy.
    sceneLoaderStatic = m_SceneLoader;
    guiModuleStatic = guiModule;
}

void SceneLoadingTest::OnStart()
{
    if (engine::Scene* scene = Owner().GetScene())
        scene->GetWorld().Scenes().LoadAsync("Scene1");
}

void ReturnToMenu::OnUpdate(float)
{
    const engine::Input* input = engine::InputOf(*this);
    // GetKeyDown reports the press only, so holding A does not ask for the switch again each
    // frame.
    if (input != nullptr && input->GetKeyDown(engine::KeyCode::A))
        Load2();
}

engine::Task<void> ReturnToMenu::Load2()
{
    SceneLoader* loader = m_SceneLoader();
    if (loader == nullptr)
        throw std::runtime_error("ReturnToMenu: no scene loader was kept by a SceneLoadingTest");
    loader->SwitchScenes({"Scene2"}, {"Scene1"});
    // The only coroutine keyword in the body: it makes this a coroutine, which can return a Task
    // without a return statement.
    co_return;
}

engine::Task<void> TestGameManager3::Init()
{
    ENGINE_LOG_WARNING(Formatted("Init {0} started.", Described(*this)));
    // Suspends this coroutine without blocking the thread, so the second message comes five
    // seconds after the first while other work goes on.
    co_await engine::WaitSeconds(5.0);
    ENGINE_LOG(Formatted("Init {0} DONE.", Described(*this)));
}

void TestModule::Init(ModuleManager& moduleManager)
{
    BaseModule::Init(moduleManager);
    m_S = OnEvent<SceneEvent>().Subscribe([this](const SceneEvent& event) {
        ENGINE_LOG("Scene was loaded: ", event.sceneName, " ", event.TypeName());
        // Ends the subscription from inside its own handler, so only the first scene event is
        // logged.
        m_S.Dispose();
    });
}

void TestModule::OnDestroyed()
{
    // Needed when no event ever came: the handler captures this and must not outlive the module.
    m_S.Dispose();
}

void TestSceneInstaller::DeclareFields(engine::FieldTable<TestSceneInstaller>& fields)
{
    fields.Add("guiModule", &TestSceneInstaller::guiModule);
}

void TestSceneInstaller::InstallBindings(engine::Container& container)
{
    // Binds the existing module, so the container hands out this instance; with the field empty,
    // no binding is made here.
    if (GUIModule* module = guiModule.Get())
        container.Bind<GUIModule>().ToInstance(*module);
}

} // namespace zentu
