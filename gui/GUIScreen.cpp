/*
 * Ties a screen to the GUI module: showing it runs the window's own show and then has the module
 * match the widgets to its look, and destroying it has the module drop it. The menu comes by
 * injection and is passed along with the look, so that the module can get widgets from it.
 */
#include "gui/GUIScreen.h"

#include "gui/GUIMenu.h"
#include "gui/GUIModule.h"
#include "gui/WidgetLook.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"

namespace zentu
{

void GUIScreen::DeclareFields(engine::FieldTable<GUIScreen>& fields)
{
    fields.AddBase<GUIWindow>();
    // Required in the content; a screen without one still shows, hiding every widget with an error.
    fields.Add("m_WidgetLook", &GUIScreen::m_WidgetLook);
}

void GUIScreen::InjectDependencies(engine::Injector& injector)
{
    // Base first: it fills the module handle that Show and OnDestroyed read through GuiModule.
    GUIWindow::InjectDependencies(injector);
    injector.Call(*this, &GUIScreen::Construct);
}

void GUIScreen::Construct(GUIMenu* menu)
{
    m_Menu = engine::Handle<GUIMenu>(menu);
}

void GUIScreen::OnDestroyed()
{
    GUIWindow::OnDestroyed();
    if (GUIModule* module = GuiModule())
        module->ScreenDestroy(*this);
}

void GUIScreen::Show()
{
    GUIWindow::Show();
    GUIModule* module = GuiModule();
    if (m_WidgetLook != nullptr)
    {
        if (module != nullptr)
            module->ShowHideWidgets(*m_WidgetLook, m_Menu.Get());
        return;
    }
    ENGINE_LOG_ERROR("Add widget look for screen ", Owner().Name());
    if (module != nullptr)
        module->HideWidgets();
}

void GUIScreen::SetAsCorrectSibling()
{
    GetTransform().SetAsFirstSibling();
}

GUIMenu* GUIScreen::Menu() const
{
    return m_Menu.Get();
}

} // namespace zentu
