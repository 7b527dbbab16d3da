#pragma once

#include "gui/animators/GUIAnimator.h"

#include "engine/async/Routine.h"
#include "engine/object/Handle.h"
#include "engine/ui/CanvasGroup.h"

namespace engine
{
template <typename T>
class FieldTable;
}

namespace zentu
{

// Fades a canvas group in on show and out on hide, on the unscaled clock, so windows fade at the same pace while
// the game is paused. A fade goes on from the level the last one left (not from the group's alpha), so a hide
// begun halfway through a show fades out from there.
class GUIAnimatorFade final : public GUIAnimator
{
    ENGINE_TYPE(GUIAnimatorFade)

public:
    engine::Handle<engine::CanvasGroup> canvasGroup; // set in the scene, else the one on the same object
    float fadeInTime = 0.15f; // seconds from 0 to 1; 0 or less shows at once
    float fadeOutTime = 0.15f; // seconds from 1 to 0; 0 or less hides at once

    static void DeclareFields(engine::FieldTable<GUIAnimatorFade>& fields);

    void OnCreated() override;
    void OnDisabled() override;

    [[nodiscard]] bool isBusy() const override { return m_IsBusy; }
    // Activates the object, then fades in; a window fully shown already completes inside the call.
    void AnimateShow() override;
    // Fades out, then deactivates the object; nothing happens while the object is inactive.
    void AnimateHide() override;

    // The fade level, 0 hidden to 1 shown.
    [[nodiscard]] float Fade() const { return m_Fade; }

private:
    engine::Routine FadeIn();
    engine::Routine FadeOut();
    // The unscaled delta of the frame under way; 0 outside a world.
    [[nodiscard]] float UnscaledDelta() const;
    void Restart(engine::Routine routine);

    float m_Fade = 0.0f;
    bool m_IsBusy = false;
    engine::RoutineHandle m_Routine;
};

} // namespace zentu
