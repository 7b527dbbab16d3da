#include "gui/animators/GUIAnimatorFade.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <utility>

namespace zentu
{

namespace
{

// The fade level after one step of delta seconds towards target over duration; a duration of 0 or less (which
// would divide by zero) reaches the target at once.
[[nodiscard]] float StepTowards(float fade, float delta, float duration, float direction)
{
    if (duration <= 0.0f)
        return direction > 0.0f ? 1.0f : 0.0f;
    return std::clamp(fade + direction * (delta / duration), 0.0f, 1.0f);
}

} // namespace

void GUIAnimatorFade::DeclareFields(engine::FieldTable<GUIAnimatorFade>& fields)
{
    fields.Add("canvasGroup", &GUIAnimatorFade::canvasGroup);
    fields.Add("fadeInTime", &GUIAnimatorFade::fadeInTime);
    fields.Add("fadeOutTime", &GUIAnimatorFade::fadeOutTime);
}

void GUIAnimatorFade::OnCreated()
{
    if (canvasGroup.IsEmpty())
        canvasGroup = engine::Handle<engine::CanvasGroup>(Owner().GetComponent<engine::CanvasGroup>());
}

void GUIAnimatorFade::OnDisabled()
{
    // The routine stops with the component; a flag left set would hold up every later change of the GUI module.
    m_IsBusy = false;
}

void GUIAnimatorFade::AnimateShow()
{
    Owner().SetActive(true);
    Restart(FadeIn());
}

void GUIAnimatorFade::AnimateHide()
{
    // No routine runs on an inactive object: the request does nothing and leaves the animator idle.
    if (!Owner().ActiveInHierarchy())
        return;
    Restart(FadeOut());
}

void GUIAnimatorFade::Restart(engine::Routine routine)
{
    StopRoutine(m_Routine);
    if (!Owner().ActiveInHierarchy())
        return;
    m_Routine = StartRoutine(std::move(routine));
}

float GUIAnimatorFade::UnscaledDelta() const
{
    const engine::Scene* scene = GetScene();
    return scene != nullptr ? scene->GetWorld().GetTime().UnscaledDeltaTime() : 0.0f;
}

engine::Routine GUIAnimatorFade::FadeIn()
{
    m_IsBusy = true;
    if (engine::CanvasGroup* group = canvasGroup.Get())
    {
        group->interactable = false;
        group->blocksRaycasts = true;
    }
    while (m_Fade < 1.0f)
    {
        m_Fade = StepTowards(m_Fade, UnscaledDelta(), fadeInTime, 1.0f);
        if (engine::CanvasGroup* group = canvasGroup.Get())
            group->alpha = m_Fade;
        co_await engine::NextFrame();
    }
    ENGINE_LOG("#Animator Fade# Show completed for ", Owner().Name());
    if (engine::CanvasGroup* group = canvasGroup.Get())
        group->interactable = true;
    m_IsBusy = false;
}

engine::Routine GUIAnimatorFade::FadeOut()
{
    m_IsBusy = true;
    if (engine::CanvasGroup* group = canvasGroup.Get())
    {
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    while (m_Fade > 0.0f)
    {
        m_Fade = StepTowards(m_Fade, UnscaledDelta(), fadeOutTime, -1.0f);
        if (engine::CanvasGroup* group = canvasGroup.Get())
            group->alpha = m_Fade;
        co_await engine::NextFrame();
    }
    m_IsBusy = false;
    Owner().SetActive(false);
}

} // namespace zentu
