#pragma once

#include "gui/GUIReference.h"
#include "gui/GUIScreen.h"

#include "engine/base/TypeInfo.h"
#include "engine/object/Handle.h"

#include <memory>

namespace zentu
{

class GUIModule;
class GuiScreen2;
class SceneLoader;

// The demo's first screen: X shows the second one, A switches from "Scene1" to "Scene2". Keys are read while the
// screen is shown (a hidden window's object is inactive).
class GuiScreen1 final : public GUIScreen
{
    ENGINE_TYPE(GuiScreen1)

public:
    GuiScreen1();
    ~GuiScreen1() override;

    void InjectDependencies(engine::Injector& injector) override;
    void OnUpdate(float deltaSeconds) override;

private:
    void Construct(GUIReference<GuiScreen2> guiScreen2, GUIModule* module, SceneLoader* sceneLoader);

    // Its class is complete only in the .cpp: the two screens name each other.
    std::unique_ptr<GUIReference<GuiScreen2>> m_GuiScreen2;
    engine::Handle<GUIModule> m_Module;
    engine::Handle<SceneLoader> m_SceneLoader;
};

// The demo's second screen: Y shows the first one; A makes the same switch as on the first.
class GuiScreen2 final : public GUIScreen
{
    ENGINE_TYPE(GuiScreen2)

public:
    GuiScreen2();
    ~GuiScreen2() override;

    void InjectDependencies(engine::Injector& injector) override;
    void OnUpdate(float deltaSeconds) override;

private:
    void Construct(GUIReference<GuiScreen1> guiScreen1, GUIModule* module, SceneLoader* sceneLoader);

    // Its class is complete only in the .cpp: the two screens name each other.
    std::unique_ptr<GUIReference<GuiScreen1>> m_GuiScreen1;
    engine::Handle<GUIModule> m_Module;
    engine::Handle<SceneLoader> m_SceneLoader;
};

// A screen that shows itself when asked, from a button of its scene.
class SelfShowScreen final : public GUIScreen
{
    ENGINE_TYPE(SelfShowScreen)

public:
    // Asks the window's GUI module to show this screen; nothing without a module.
    void ShowScreen();
};

// Unloads "Scene1" and loads "Scene2" through the loader, the switch both demo screens make on A; nothing
// without a loader.
void SwitchToScene2(SceneLoader* sceneLoader);

} // namespace zentu
