/*
 * Polls keys for two demo screens that lead to each other, and holds the scene switch they share.
 * Injection hands each screen a reference to the other one, the GUI module and the scene loader,
 * and its per-frame update acts through them. The module and loader are kept as handles and
 * fetched anew at each key press; the helpers they are passed to do nothing on null.
 */
#include "gui/demo/DemoScreens.h"

#include "gui/GUIModule.h"

#include "core/SceneLoader.h"

#include "engine/di/Injector.h"
#include "engine/input/Input.h"

namespace zentu
{

namespace
{

[[nodiscard]] bool KeyWentDown(const engine::Component& component, engine::KeyCode key)
{
    const engine::Input* input = engine::InputOf(component);
    return input != nullptr && input->GetKeyDown(key);
}

// Tests the pointer as well as the value it yields, since a screen's reference is null until its
// Construct has run.
template <typename TScreen>
void ShowThrough(GUIModule* module, const std::unique_ptr<GUIReference<TScreen>>& reference)
{
    if (module == nullptr || !reference)
        return;
    if (TScreen* screen = reference->Value())
        module->ShowScreen(*screen);
}

} // namespace

void SwitchToScene2(SceneLoader* sceneLoader)
{
    if (sceneLoader != nullptr)
        sceneLoader->SwitchScenes({"Scene1"}, {"Scene2"});
}

// Defined here, where GuiScreen2 is complete, because the unique_ptr member's cleanup can be
// instantiated by both constructor and destructor.
GuiScreen1::GuiScreen1() = default;
GuiScreen1::~GuiScreen1() = default;

void GuiScreen1::InjectDependencies(engine::Injector& injector)
{
    GUIScreen::InjectDependencies(injector);
    injector.Call(*this, &GuiScreen1::Construct);
}

void GuiScreen1::Construct(GUIReference<GuiScreen2> guiScreen2, GUIModule* module, SceneLoader* sceneLoader)
{
    m_GuiScreen2 = std::make_unique<GUIReference<GuiScreen2>>(std::move(guiScreen2));
    m_Module = engine::Handle<GUIModule>(module);
    m_SceneLoader = engine::Handle<SceneLoader>(sceneLoader);
}

void GuiScreen1::OnUpdate(float)
{
    // The two keys are tested independently, so X and A pressed in one frame show the other screen
    // first and then switch scenes.
    if (KeyWentDown(*this, engine::KeyCode::X))
        ShowThrough(m_Module.Get(), m_GuiScreen2);
    if (KeyWentDown(*this, engine::KeyCode::A))
        SwitchToScene2(m_SceneLoader.Get());
}

GuiScreen2::GuiScreen2() = default;
GuiScreen2::~GuiScreen2() = default;

void GuiScreen2::InjectDependencies(engine::Injector& injector)
{
    GUIScreen::InjectDependencies(injector);
    injector.Call(*this, &GuiScreen2::Construct);
}

void GuiScreen2::Construct(GUIReference<GuiScreen1> guiScreen1, GUIModule* module, SceneLoader* sceneLoader)
{
    m_GuiScreen1 = std::make_unique<GUIReference<GuiScreen1>>(std::move(guiScreen1));
    m_Module = engine::Handle<GUIModule>(module);
    m_SceneLoader = engine::Handle<SceneLoader>(sceneLoader);
}

void GuiScreen2::OnUpdate(float)
{
    if (KeyWentDown(*this, engine::KeyCode::Y))
        ShowThrough(m_Module.Get(), m_GuiScreen1);
    if (KeyWentDown(*this, engine::KeyCode::A))
        SwitchToScene2(m_SceneLoader.Get());
}

void SelfShowScreen::ShowScreen()
{
    if (GUIModule* module = GuiModule())
        module->ShowScreen(*this);
}

} // namespace zentu
