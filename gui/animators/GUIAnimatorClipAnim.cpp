#include "gui/animators/GUIAnimatorClipAnim.h"

#include "engine/async/Awaitables.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"

#include <utility>

namespace zentu
{

namespace
{

// Makes the clip the player's current one and starts it; without a clip the player stops, so the wait for its end
// ends at once.
void StartClip(engine::UIClipPlayer* player, const std::shared_ptr<engine::UIClip>& clip)
{
    if (player == nullptr)
        return;
    player->Stop();
    if (clip == nullptr)
        return;
    player->SetClip(clip);
    static_cast<void>(player->Play());
}

[[nodiscard]] bool Plays(const engine::Handle<engine::UIClipPlayer>& player)
{
    const engine::UIClipPlayer* playing = player.Get();
    return playing != nullptr && playing->IsPlaying();
}

} // namespace

void GUIAnimatorClipAnim::DeclareFields(engine::FieldTable<GUIAnimatorClipAnim>& fields)
{
    fields.Add("m_Anim", &GUIAnimatorClipAnim::m_Anim);
    fields.Add("m_ClipShow", &GUIAnimatorClipAnim::m_ClipShow);
    fields.Add("m_ClipHide", &GUIAnimatorClipAnim::m_ClipHide);
}

void GUIAnimatorClipAnim::OnDisabled()
{
    // The routine stops with the component; a flag left set would hold up every later change of the GUI module.
    m_IsBusy = false;
}

void GUIAnimatorClipAnim::AnimateShow()
{
    Owner().SetActive(true);
    Play(m_ClipShow, false);
}

void GUIAnimatorClipAnim::AnimateHide()
{
    if (!Owner().ActiveInHierarchy())
        return;
    Play(m_ClipHide, true);
}

void GUIAnimatorClipAnim::Play(const std::shared_ptr<engine::UIClip>& clip, bool deactivateAtEnd)
{
    StopRoutine(m_Routine);
    if (!Owner().ActiveInHierarchy())
        return;
    m_IsBusy = true;
    StartClip(m_Anim.Get(), clip);
    m_Routine = StartRoutine(WaitForClip(deactivateAtEnd));
}

engine::Routine GUIAnimatorClipAnim::WaitForClip(bool deactivateAtEnd)
{
    while (Plays(m_Anim))
        co_await engine::NextFrame();
    m_IsBusy = false;
    if (deactivateAtEnd)
        Owner().SetActive(false);
}

void GUIAnimatorOnlyClipAnimation::DeclareFields(engine::FieldTable<GUIAnimatorOnlyClipAnimation>& fields)
{
    fields.Add("m_Animator", &GUIAnimatorOnlyClipAnimation::m_Animator);
    fields.Add("m_ClipShow", &GUIAnimatorOnlyClipAnimation::m_ClipShow);
    fields.Add("m_ClipHide", &GUIAnimatorOnlyClipAnimation::m_ClipHide);
}

void GUIAnimatorOnlyClipAnimation::OnDisabled()
{
    m_IsBusy = false;
}

void GUIAnimatorOnlyClipAnimation::AnimateShow()
{
    Play(m_ClipShow);
}

void GUIAnimatorOnlyClipAnimation::AnimateHide()
{
    Play(m_ClipHide);
}

void GUIAnimatorOnlyClipAnimation::Play(const std::shared_ptr<engine::UIClip>& clip)
{
    StopRoutine(m_Routine);
    // No routine runs on an inactive object, and this animator never activates it: the request does nothing.
    if (!Owner().ActiveInHierarchy())
        return;
    m_IsBusy = true;
    StartClip(m_Animator.Get(), clip);
    m_Routine = StartRoutine(WaitForClip());
}

engine::Routine GUIAnimatorOnlyClipAnimation::WaitForClip()
{
    while (Plays(m_Animator))
        co_await engine::NextFrame();
    m_IsBusy = false;
}

} // namespace zentu
