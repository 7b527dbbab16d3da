#pragma once

#include "gui/animators/GUIAnimator.h"

#include "engine/anim/UIClip.h"
#include "engine/anim/UIClipPlayer.h"
#include "engine/async/Routine.h"
#include "engine/object/Handle.h"

#include <memory>

namespace engine
{
template <typename T>
class FieldTable;
}

namespace zentu
{

// Shows and hides by playing a clip on a clip player: the object is activated before the show clip and
// deactivated once the hide clip has stopped playing. Busy while the player plays; a missing clip ends at once.
class GUIAnimatorClipAnim final : public GUIAnimator
{
    ENGINE_TYPE(GUIAnimatorClipAnim)

public:
    // Set in the scene; a missing clip ends its show or hide at once.
    engine::Handle<engine::UIClipPlayer> m_Anim;
    std::shared_ptr<engine::UIClip> m_ClipShow;
    std::shared_ptr<engine::UIClip> m_ClipHide;

    static void DeclareFields(engine::FieldTable<GUIAnimatorClipAnim>& fields);

    void OnDisabled() override;

    [[nodiscard]] bool isBusy() const override { return m_IsBusy; }
    void AnimateShow() override;
    // Nothing happens while the object is inactive.
    void AnimateHide() override;

private:
    engine::Routine WaitForClip(bool deactivateAtEnd);
    void Play(const std::shared_ptr<engine::UIClip>& clip, bool deactivateAtEnd);

    bool m_IsBusy = false;
    engine::RoutineHandle m_Routine;
};

// Plays the show and hide clips and never touches whether the object is active, so a window with it must be
// active to be seen; a request on an inactive object does nothing.
class GUIAnimatorOnlyClipAnimation final : public GUIAnimator
{
    ENGINE_TYPE(GUIAnimatorOnlyClipAnimation)

public:
    // Set in the scene; a missing clip ends its show or hide at once.
    engine::Handle<engine::UIClipPlayer> m_Animator;
    std::shared_ptr<engine::UIClip> m_ClipShow;
    std::shared_ptr<engine::UIClip> m_ClipHide;

    static void DeclareFields(engine::FieldTable<GUIAnimatorOnlyClipAnimation>& fields);

    void OnDisabled() override;

    [[nodiscard]] bool isBusy() const override { return m_IsBusy; }
    void AnimateShow() override;
    void AnimateHide() override;

private:
    engine::Routine WaitForClip();
    void Play(const std::shared_ptr<engine::UIClip>& clip);

    bool m_IsBusy = false;
    engine::RoutineHandle m_Routine;
};

} // namespace zentu
