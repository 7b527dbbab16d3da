/*
 * Makes the demo component classes known to the registry, by type alone and without creating any
 * of them. A further demo class needs its own Register call here to be included.
 */
#include "gui/demo/DemoComponents.h"

#include "gui/demo/DemoSceneComponents.h"
#include "gui/demo/DemoScreens.h"

#include "engine/content/ComponentRegistry.h"

namespace zentu
{

void RegisterGuiDemoComponents(engine::ComponentRegistry& registry)
{
    registry.Register<OpenScreen>();
    registry.Register<GuiScreen1>();
    registry.Register<GuiScreen2>();
    registry.Register<SelfShowScreen>();
    registry.Register<SceneLoadingTest>();
    registry.Register<ReturnToMenu>();
    registry.Register<TestGameManager1>();
    registry.Register<TestGameManager2>();
    registry.Register<TestGameManager3>();
    registry.Register<TestModule>();
    registry.Register<TestSceneInstaller>();
}

} // namespace zentu
