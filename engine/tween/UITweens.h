#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace engine
{

class CanvasGroup;
class Graphic;
class Image;
class Label;
class RectTransform;
class Tweens;

// Tweens of the interface model. Each one's target is the component it changes (the group, the image or label, the
// rect), so it ends when that component is destroyed, and KillTweensOf that component ends it. Values are written
// as the ease gives them: an overshooting ease takes an alpha past 1 for a moment, except the image's fill, which
// the image keeps within 0..1.

// The group's alpha, and so the fade of everything below it.
Tween TweenAlpha(Tweens& tweens, CanvasGroup& group, float endAlpha, float duration);
// An image's or label's colour, all four channels.
Tween TweenColor(Tweens& tweens, Graphic& graphic, const Color& end, float duration);
// Its colour's alpha alone: each step writes red, green and blue as they are then, so a tint changed meanwhile
// stays.
Tween TweenAlpha(Tweens& tweens, Graphic& graphic, float endAlpha, float duration);
// The label's font size, in interface units; its text is laid out again at each step.
Tween TweenFontSize(Tweens& tweens, Label& label, float endSize, float duration);

// The rect's layout inputs (see RectTransform), in the parent's rect.
Tween TweenAnchoredPosition(Tweens& tweens, RectTransform& rect, const Vector2& end, float duration);
// One axis of the anchored position; the other stays as it is at each step.
Tween TweenAnchoredX(Tweens& tweens, RectTransform& rect, float endX, float duration);
Tween TweenAnchoredY(Tweens& tweens, RectTransform& rect, float endY, float duration);
Tween TweenAnchorMin(Tweens& tweens, RectTransform& rect, const Vector2& end, float duration);
Tween TweenAnchorMax(Tweens& tweens, RectTransform& rect, const Vector2& end, float duration);
Tween TweenSizeDelta(Tweens& tweens, RectTransform& rect, const Vector2& end, float duration);

// The share of a filled image that shows, 0..1 (the image's type must be Filled for it to show).
Tween TweenFillAmount(Tweens& tweens, Image& image, float endAmount, float duration);

} // namespace engine
