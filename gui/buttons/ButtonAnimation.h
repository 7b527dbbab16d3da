#pragma once

#include "gui/buttons/ButtonHooks.h"

#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/serial/FieldTable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

#include <optional>
#include <vector>

namespace zentu
{

// Feedback a designer puts on a button: a short animation there and back on each click, and a disabled look
// while the button is not interactable, taken back when it is again. T is the record of one animated element.
// Running animations are completed at once when a new one starts and when the component is disabled, so the
// button always gets its normal look back. No code calls it.
template <typename T>
class ButtonAnimation : public engine::Component
{
public:
    bool m_UseOnClick = true;
    float m_ClickDuration = 0.2f; // seconds one way; there and back takes twice as long
    bool m_UseOnClickAll = true; // the global record, else the local list
    T m_ClickGlobal;
    std::vector<T> m_ClickLocals;
    bool m_UseOnDisable = true;
    float m_DisableDuration = 0.1f; // seconds
    bool m_UseOnDisableAll = true;
    T m_DisableGlobal;
    std::vector<T> m_DisableLocals;
    engine::Handle<engine::Button> m_Button; // else the button on the same object

    static void DeclareFields(engine::FieldTable<ButtonAnimation>& fields)
    {
        fields.Add("m_UseOnClick", &ButtonAnimation::m_UseOnClick);
        fields.Add("m_ClickDuration", &ButtonAnimation::m_ClickDuration).AtLeast(0.0f);
        fields.Add("m_UseOnClickAll", &ButtonAnimation::m_UseOnClickAll);
        fields.Add("m_ClickGlobal", &ButtonAnimation::m_ClickGlobal);
        fields.Add("m_ClickLocals", &ButtonAnimation::m_ClickLocals);
        fields.Add("m_UseOnDisable", &ButtonAnimation::m_UseOnDisable);
        fields.Add("m_DisableDuration", &ButtonAnimation::m_DisableDuration).AtLeast(0.0f);
        fields.Add("m_UseOnDisableAll", &ButtonAnimation::m_UseOnDisableAll);
        fields.Add("m_DisableGlobal", &ButtonAnimation::m_DisableGlobal);
        fields.Add("m_DisableLocals", &ButtonAnimation::m_DisableLocals);
        fields.Add("m_Button", &ButtonAnimation::m_Button);
    }

    void OnEnabled() override
    {
        Initialize();
        m_Hooks.Connect(*this);
    }

    void OnDisabled() override
    {
        FinishAnimations();
        m_Hooks.Disconnect();
        Deinitialize();
        // The disabled look is gone with Deinitialize: the next enabling starts from the normal look.
        m_SavedDataForInteractable = false;
    }

    void OnButtonClick()
    {
        if (!m_ClickTweens)
            return;
        FinishAnimations();
        if (m_UseOnClickAll)
            ClickAnimationGlobal();
        else
            ClickAnimationsLocal();
    }

    void OnButtonDisable(bool interactable)
    {
        if (!interactable)
            Save();
        else if (m_SavedDataForInteractable)
            Restore();
    }

    // The disabled look is applied (and what it replaced saved).
    [[nodiscard]] bool SavedDataForInteractable() const { return m_SavedDataForInteractable; }

protected:
    ButtonAnimation() = default;

    virtual void Initialize()
    {
        m_ClickTweens.emplace();
        m_DisableTweens.emplace();
    }
    // Kinds put the saved look back here at once, then call the base.
    virtual void Deinitialize()
    {
        m_ClickTweens.reset();
        m_DisableTweens.reset();
    }
    virtual void ClickAnimationGlobal() {}
    virtual void ClickAnimationsLocal() {}
    virtual void DisableAnimationGlobal() {}
    virtual void DisableAnimationsLocal() {}
    virtual void EnableAnimations() {}

    void AddClickTween(engine::Tween tween)
    {
        if (m_ClickTweens)
            m_ClickTweens->push_back(std::move(tween));
    }
    void AddDisableTween(engine::Tween tween)
    {
        if (m_DisableTweens)
            m_DisableTweens->push_back(std::move(tween));
    }

    // Jumps every running animation to its end, so the element is where it comes to rest.
    void FinishAnimations()
    {
        for (std::optional<std::vector<engine::Tween>>* list : {&m_ClickTweens, &m_DisableTweens})
        {
            if (!*list)
                continue;
            for (engine::Tween& tween : **list)
            {
                if (tween.IsActive())
                    tween.Complete();
            }
            (*list)->clear();
        }
    }

private:
    void Save()
    {
        m_SavedDataForInteractable = true;
        FinishAnimations();
        if (m_UseOnDisableAll)
            DisableAnimationGlobal();
        else
            DisableAnimationsLocal();
    }

    void Restore()
    {
        FinishAnimations();
        EnableAnimations();
        m_SavedDataForInteractable = false;
    }

    bool m_SavedDataForInteractable = false;
    ButtonHooks m_Hooks;
    std::optional<std::vector<engine::Tween>> m_ClickTweens; // only between Initialize and Deinitialize
    std::optional<std::vector<engine::Tween>> m_DisableTweens;
};

} // namespace zentu
