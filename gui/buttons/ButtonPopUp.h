#pragma once

#include "gui/buttons/ButtonHooks.h"

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

namespace engine
{
class RectTransform;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// Makes a button hop: to an anchored height and back on each click, and down to another while it is not
// interactable. The targets are absolute anchored heights, not offsets. The button comes back to where it was when
// it is interactable again, and at once when the component is disabled.
class ButtonPopUp final : public engine::Component
{
    ENGINE_TYPE(ButtonPopUp)

public:
    engine::Handle<engine::RectTransform> m_RectTransform; // else the object's own, taken when first needed
    bool m_UseOnClick = true;
    float m_ClickDuration = 0.2f; // seconds one way
    float m_PopUpClick = 20.0f; // the anchored height a click goes to
    bool m_UseOnDisable = true;
    float m_DisableDuration = 0.1f; // seconds
    float m_PopUpDisable = -20.0f; // the anchored height while not interactable
    engine::Handle<engine::Button> m_Button; // else the button on the same object

    static void DeclareFields(engine::FieldTable<ButtonPopUp>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    void OnButtonClick();
    void OnButtonDisable(bool interactable);

private:
    void FinishAnimations();
    void Save();
    void Restore();
    [[nodiscard]] engine::Tween TweenHeight(float height, float duration);
    [[nodiscard]] engine::RectTransform* Rect();

    ButtonHooks m_Hooks;
    engine::Tween m_ClickTween;
    engine::Tween m_DisableTween;
    bool m_SavedDataForInteractable = false;
    float m_OriginalY = 0.0f;
};

} // namespace zentu
