#pragma once

#include "gui/GUIWindow.h"

namespace zentu
{

// A window stacked above the screens; several can be open, the newest on top, and only the top two are drawn.
// Shown and hidden through the GUI module, which moves it last among its siblings when it shows it. A dialog
// that goes leaves the GUI module's stack.
class GUIDialog : public GUIWindow
{
    ENGINE_TYPE(GUIDialog)

public:
    // Optional: fades the dialog's look out when it drops to third place in the stack, and back in.
    engine::Handle<GUIAnimator> m_SimpleAnimator;

    static void DeclareFields(engine::FieldTable<GUIDialog>& fields);

    void OnDestroyed() override;

    void FadeInDialogLook();
    void FadeOutDialogLook();
    // Disable or enable every canvas on the dialog's object and below it, inactive ones included. The dialog
    // stays active and in the stack.
    void StopRendering();
    void ResumeRendering();
};

} // namespace zentu
