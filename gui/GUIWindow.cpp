/*
 * Runs a window's life around its animator: Show and Hide go through it, or switch the object
 * directly when there is none. Filling the window is shared between Show and the enable hook,
 * which split the work by whether the object was already active. The collaborators come in through
 * Construct during injection.
 */
#include "gui/GUIWindow.h"

#include "gui/GUIModule.h"
#include "gui/animators/GUIAnimator.h"

#include "core/EventAggregator.h"
#include "core/LocalizationModule.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"

namespace zentu
{

void GUIWindow::DeclareFields(engine::FieldTable<GUIWindow>& fields)
{
    fields.Add("windowAnimator", &GUIWindow::windowAnimator).Required();
}

void GUIWindow::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &GUIWindow::Construct);
}

void GUIWindow::Construct(LocalizationModule* localizationModule, GUIModule* guiModule,
                          EventAggregator* eventAggregator)
{
    localization = localizationModule;
    m_GuiModule = engine::Handle<GUIModule>(guiModule);
    m_EventAggregator = eventAggregator;
}

void GUIWindow::OnStart()
{
    if (!m_FirstInitialized)
        RunFirstInitialize();
}

void GUIWindow::OnEnabled()
{
    if (!m_FirstInitialized)
        RunFirstInitialize();
    Initialize();
}

void GUIWindow::RunFirstInitialize()
{
    // Set before the call, so an enable or start that arrives while FirstInitialize runs cannot
    // start it again.
    m_FirstInitialized = true;
    FirstInitialize();
}

void GUIWindow::OnDestroyed()
{
    m_Destroy = true;
}

void GUIWindow::Show()
{
    // Read before the animator runs, since showing may activate the object. Read afterwards, a
    // first show would fill the window twice, once from OnEnabled and once below.
    const bool wasActive = Owner().ActiveInHierarchy();
    if (GUIAnimator* animator = windowAnimator.Get())
    {
        animator->AnimateShow();
    }
    else
    {
        // Without its animator (an authoring fault the loader has reported) the window still appears.
        Owner().SetActive(true);
    }
    if (wasActive)
        Initialize();
}

void GUIWindow::Hide()
{
    if (GUIAnimator* animator = windowAnimator.Get())
        animator->AnimateHide();
    else
        Owner().SetActive(false);
}

void GUIWindow::SetAsCorrectSibling()
{
    GetTransform().SetAsLastSibling();
}

void GUIWindow::ReTranslate()
{
    Initialize();
}

bool GUIWindow::isBusy() const
{
    // Checked ahead of the animator, so an animation cut off by the destruction cannot keep the
    // window busy.
    if (m_Destroy)
        return false;
    const GUIAnimator* animator = windowAnimator.Get();
    return animator != nullptr && animator->isBusy();
}

GUIModule* GUIWindow::GuiModule() const
{
    return m_GuiModule.Get();
}

} // namespace zentu
