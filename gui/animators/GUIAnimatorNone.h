#pragma once

#include "gui/animators/GUIAnimator.h"

#include "engine/async/Routine.h"

namespace zentu
{

// Shows and hides at once: the object is activated inside AnimateShow and deactivated at the end of the frame of
// AnimateHide, and the animator is busy until the end of the frame of the request. For widgets and HUD parts.
class GUIAnimatorNone final : public GUIAnimator
{
    ENGINE_TYPE(GUIAnimatorNone)

public:
    void OnDisabled() override;

    [[nodiscard]] bool isBusy() const override { return m_IsBusy; }
    void AnimateShow() override;
    // Nothing happens while the object is inactive.
    void AnimateHide() override;

private:
    engine::Routine EndShow();
    engine::Routine EndHide();
    void Restart(engine::Routine routine);

    bool m_IsBusy = false;
    engine::RoutineHandle m_Routine;
};

} // namespace zentu
