/*
 * Separates how a dialog is drawn from whether it is open, and takes a destroyed dialog off the
 * GUI module's stack. The module's dialog states fade out a dialog that is covered too deeply and
 * then switch off its canvases, and reverse both when it comes up again. The animator is optional:
 * without one the fades do nothing.
 */
#include "gui/GUIDialog.h"

#include "gui/GUIModule.h"
#include "gui/animators/GUIAnimator.h"

#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Canvas.h"

#include <vector>

namespace zentu
{

namespace
{

void EnableCanvases(const engine::GameObject& root, bool enabled)
{
    std::vector<engine::Canvas*> canvases;
    // Collected afresh on each call, so canvases added since the last one are covered too.
    root.GetComponentsInChildren<engine::Canvas>(canvases, true);
    for (engine::Canvas* canvas : canvases)
        canvas->SetEnabled(enabled);
}

} // namespace

void GUIDialog::DeclareFields(engine::FieldTable<GUIDialog>& fields)
{
    fields.AddBase<GUIWindow>();
    fields.Add("m_SimpleAnimator", &GUIDialog::m_SimpleAnimator);
}

void GUIDialog::OnDestroyed()
{
    GUIWindow::OnDestroyed();
    // Left in the stack, it would be reached by the back key, by re-translation and by later pushes and hides.
    if (GUIModule* module = GuiModule())
        module->DialogDestroy(*this);
}

void GUIDialog::FadeInDialogLook()
{
    if (GUIAnimator* animator = m_SimpleAnimator.Get())
        animator->AnimateShow();
}

void GUIDialog::FadeOutDialogLook()
{
    if (GUIAnimator* animator = m_SimpleAnimator.Get())
        animator->AnimateHide();
}

void GUIDialog::StopRendering()
{
    EnableCanvases(Owner(), false);
}

void GUIDialog::ResumeRendering()
{
    EnableCanvases(Owner(), true);
}

} // namespace zentu
