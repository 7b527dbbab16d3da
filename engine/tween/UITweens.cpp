/*
 * Builds ready-made tweens for interface components. Each function turns its component into a
 * pointer, hands Tweens::To a getter, a setter, an end value and a duration, and returns the
 * resulting Tween. A ValueTween calls the getter once, in Begin, so the start is the value found
 * when the tween starts, not when it was requested. Apply then calls the setter with the
 * interpolated value at each step.
 */
#include "engine/tween/UITweens.h"

#include "engine/object/RectTransform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace engine
{

// The target pointers are safe in the steps: a tween ends, without another get or set, once its target is gone.

Tween TweenAlpha(Tweens& tweens, CanvasGroup& group, float endAlpha, float duration)
{
    // The lambdas outlive this call, so they capture a copy of the pointer and nothing from the
    // stack frame. The field is written unclamped: going from 0 to 1, an eased 1.1 stores 1.1,
    // which CanvasGroup::EffectOn counts as 1.
    CanvasGroup* target = &group;
    return tweens.To<float>(
        target, [target] { return target->alpha; }, [target](float alpha) { target->alpha = alpha; }, endAlpha,
        duration);
}

// Interpolates each channel separately: red from 0.2 to 1.0 is 0.6 at half way. It writes alpha
// too, so beside a TweenAlpha on the same graphic the later setter in a step wins.
Tween TweenColor(Tweens& tweens, Graphic& graphic, const Color& end, float duration)
{
    Graphic* target = &graphic;
    return tweens.To<Color>(
        target, [target] { return target->GetColor(); }, [target](Color color) { target->SetColor(color); }, end,
        duration);
}

Tween TweenAlpha(Tweens& tweens, Graphic& graphic, float endAlpha, float duration)
{
    Graphic* target = &graphic;
    return tweens.To<float>(
        target, [target] { return target->Alpha(); }, [target](float alpha) { target->SetAlpha(alpha); }, endAlpha,
        duration);
}

Tween TweenFontSize(Tweens& tweens, Label& label, float endSize, float duration)
{
    Label* target = &label;
    return tweens.To<float>(
        target, [target] { return target->fontSize; }, [target](float size) { target->fontSize = size; }, endSize,
        duration);
}

Tween TweenAnchoredPosition(Tweens& tweens, RectTransform& rect, const Vector2& end, float duration)
{
    RectTransform* target = &rect;
    return tweens.To<Vector2>(
        target, [target] { return target->AnchoredPosition(); },
        [target](Vector2 position) { target->SetAnchoredPosition(position); }, end, duration);
}

Tween TweenAnchoredX(Tweens& tweens, RectTransform& rect, float endX, float duration)
{
    RectTransform* target = &rect;
    // The setter reads y afresh at each step, so an X and a Y tween can run on one rect together.
    // From (10, 20) to x 110, half way writes x 60 with whatever y is by then.
    return tweens.To<float>(
        target, [target] { return target->AnchoredPosition().x; },
        [target](float x) {
            target->SetAnchoredPosition({x, target->AnchoredPosition().y});
        },
        endX, duration);
}

Tween TweenAnchoredY(Tweens& tweens, RectTransform& rect, float endY, float duration)
{
    RectTransform* target = &rect;
    return tweens.To<float>(
        target, [target] { return target->AnchoredPosition().y; },
        [target](float y) {
            target->SetAnchoredPosition({target->AnchoredPosition().x, y});
        },
        endY, duration);
}

Tween TweenAnchorMin(Tweens& tweens, RectTransform& rect, const Vector2& end, float duration)
{
    RectTransform* target = &rect;
    return tweens.To<Vector2>(
        target, [target] { return target->AnchorMin(); }, [target](Vector2 anchor) { target->SetAnchorMin(anchor); },
        end, duration);
}

Tween TweenAnchorMax(Tweens& tweens, RectTransform& rect, const Vector2& end, float duration)
{
    RectTransform* target = &rect;
    return tweens.To<Vector2>(
        target, [target] { return target->AnchorMax(); }, [target](Vector2 anchor) { target->SetAnchorMax(anchor); },
        end, duration);
}

// Canvas::FitToScreen writes the same size delta, so on a root canvas's own rect the next refit
// replaces the tweened value.
Tween TweenSizeDelta(Tweens& tweens, RectTransform& rect, const Vector2& end, float duration)
{
    RectTransform* target = &rect;
    return tweens.To<Vector2>(
        target, [target] { return target->SizeDelta(); }, [target](Vector2 size) { target->SetSizeDelta(size); }, end,
        duration);
}

Tween TweenFillAmount(Tweens& tweens, Image& image, float endAmount, float duration)
{
    Image* target = &image;
    return tweens.To<float>(
        target, [target] { return target->fillAmount; }, [target](float amount) { target->SetFillAmount(amount); },
        endAmount, duration);
}

} // namespace engine
