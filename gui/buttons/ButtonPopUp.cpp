/*
 * Moves a button's anchored height with at most one click tween and one disable tween, driven by
 * the callbacks that m_Hooks connects. Each new movement first completes the running ones, so it
 * starts from a resting height. m_SavedDataForInteractable marks the time between Save and
 * Restore, when m_OriginalY holds the height to go back to.
 */
#include "gui/buttons/ButtonPopUp.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UITweens.h"

namespace zentu
{

void ButtonPopUp::DeclareFields(engine::FieldTable<ButtonPopUp>& fields)
{
    fields.Add("m_RectTransform", &ButtonPopUp::m_RectTransform);
    fields.Add("m_UseOnClick", &ButtonPopUp::m_UseOnClick);
    fields.Add("m_ClickDuration", &ButtonPopUp::m_ClickDuration).AtLeast(0.0f);
    fields.Add("m_PopUpClick", &ButtonPopUp::m_PopUpClick);
    fields.Add("m_UseOnDisable", &ButtonPopUp::m_UseOnDisable);
    fields.Add("m_DisableDuration", &ButtonPopUp::m_DisableDuration).AtLeast(0.0f);
    fields.Add("m_PopUpDisable", &ButtonPopUp::m_PopUpDisable);
    fields.Add("m_Button", &ButtonPopUp::m_Button);
}

void ButtonPopUp::OnEnabled()
{
    m_Hooks.Connect(*this);
}

void ButtonPopUp::OnDisabled()
{
    // Completing comes first, as a tween still running could move the button after the reset
    // below. If a Restore was under way the flag is already false, and completing it alone brings
    // back m_OriginalY.
    FinishAnimations();
    m_Hooks.Disconnect();
    // Back to where it was before the disabled look, or that look would be taken for the normal one next time.
    if (m_SavedDataForInteractable)
    {
        // Only the height is put back; x keeps whatever value it has now.
        if (engine::RectTransform* rect = Rect())
            rect->SetAnchoredPosition({rect->AnchoredPosition().x, m_OriginalY});
        m_SavedDataForInteractable = false;
    }
}

engine::RectTransform* ButtonPopUp::Rect()
{
    if (m_RectTransform.IsEmpty())
        m_RectTransform = engine::Handle<engine::RectTransform>(Owner().GetComponent<engine::RectTransform>());
    return m_RectTransform.Get();
}

void ButtonPopUp::FinishAnimations()
{
    for (engine::Tween* tween : {&m_ClickTween, &m_DisableTween})
    {
        // Completing, not just dropping, matters: a hop from 0 to 20 cut off at 12 would make 12
        // the height the next hop returns to.
        if (tween->IsActive())
            tween->Complete();
        *tween = engine::Tween();
    }
}

engine::Tween ButtonPopUp::TweenHeight(float height, float duration)
{
    engine::RectTransform* rect = Rect();
    engine::Tweens* tweens = engine::TweensOf(*this);
    if (rect == nullptr || tweens == nullptr)
        return {};
    return engine::TweenAnchoredY(*tweens, *rect, height, duration);
}

void ButtonPopUp::OnButtonClick()
{
    FinishAnimations();
    m_ClickTween = TweenHeight(m_PopUpClick, m_ClickDuration);
    // The second loop runs backwards: from 0 the button goes to 20 and returns to 0, taking 0.4
    // seconds at the default duration.
    m_ClickTween.SetLoops(2, engine::LoopType::Yoyo);
}

void ButtonPopUp::OnButtonDisable(bool interactable)
{
    if (!interactable)
        Save();
    else if (m_SavedDataForInteractable)
        Restore();
}

void ButtonPopUp::Save()
{
    m_SavedDataForInteractable = true;
    // Must come before the height is read, or m_OriginalY could be a point in the middle of a hop.
    FinishAnimations();
    if (engine::RectTransform* rect = Rect())
        m_OriginalY = rect->AnchoredPosition().y;
    m_DisableTween = TweenHeight(m_PopUpDisable, m_DisableDuration);
}

void ButtonPopUp::Restore()
{
    FinishAnimations();
    m_DisableTween = TweenHeight(m_OriginalY, m_DisableDuration);
    m_SavedDataForInteractable = false;
}

} // namespace zentu
