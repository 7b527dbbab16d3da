/*
 * Keeps a number between two limits in step with a fill, a handle and its listeners. A press or
 * drag is turned into a 0 to 1 position by FollowPointer, then into a value by SetNormalizedValue,
 * and reaches Set, which stores it, moves the anchors and then notifies. Reading goes through the
 * same clamping as writing, so limits changed in between still hold. The limits may be given in
 * either order.
 */
#include "engine/ui/Slider.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/ScreenSpace.h"

#include <algorithm>
#include <cmath>

namespace engine
{

void Slider::DeclareFields(FieldTable<Slider>& fields)
{
    fields.AddBase<Selectable>();
    fields.Add("fillRect", &Slider::fillRect);
    fields.Add("handleRect", &Slider::handleRect);
    fields.Add("direction", &Slider::direction);
    fields.Add("minValue", &Slider::minValue);
    fields.Add("maxValue", &Slider::maxValue);
    fields.Add("wholeNumbers", &Slider::wholeNumbers);
    fields.Add("value", &Slider::m_Value);
}

void Slider::OnEnabled()
{
    UpdateVisuals();
}

float Slider::Value() const
{
    return Clamped(m_Value);
}

float Slider::Clamped(float value) const
{
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    // NaN is replaced by the lower limit, because a stored NaN would differ from itself and count
    // as a change on every Set.
    float clamped = std::isnan(value) ? low : Clamp(value, low, high);
    if (wholeNumbers)
        clamped = std::round(clamped);
    return clamped;
}

void Slider::SetValue(float value)
{
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value)
{
    Set(value, false);
}

void Slider::Set(float value, bool notify)
{
    const float clamped = Clamped(value);
    const bool changed = clamped != m_Value;
    // The new value is stored before listeners run, so one that sets the same value again finds no
    // change and the calls end.
    m_Value = clamped;
    UpdateVisuals();
    if (changed && notify)
        m_ValueChanged.Invoke(clamped);
}

float Slider::NormalizedValue() const
{
    // Equal ends would divide by zero. Reversed ends work: from 10 to 0, a value of 7 gives -3 /
    // -10 = 0.3.
    if (minValue == maxValue)
        return 0.0f;
    return Clamp01((Value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float normalized)
{
    SetValue(LerpUnclamped(minValue, maxValue, std::isnan(normalized) ? 0.0f : Clamp01(normalized)));
}

void Slider::UpdateVisuals()
{
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    const float at = NormalizedValue();
    if (RectTransform* fill = fillRect.Get())
    {
        Vector2 min = fill->AnchorMin();
        Vector2 max = fill->AnchorMax();
        // At 0.25, a reversed fill spans 0.75 to 1; the other axis keeps its anchors.
        min[axis] = reversed ? 1.0f - at : 0.0f;
        max[axis] = reversed ? 1.0f : at;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get())
    {
        Vector2 min = handle->AnchorMin();
        Vector2 max = handle->AnchorMax();
        min[axis] = max[axis] = reversed ? 1.0f - at : at;
        handle->SetAnchors(min, max);
    }
}

void Slider::FollowPointer(const PointerEvent& event)
{
    // The value runs along the rect the fill (or the handle) moves in, else along the slider's own.
    const RectTransform* area = nullptr;
    for (const Handle<RectTransform>& part : {fillRect, handleRect})
    {
        // A part without a parent leaves area null, so the next part gets its turn.
        if (const RectTransform* rect = part.Get(); area == nullptr && rect != nullptr)
        {
            const Transform* parent = rect->GetTransform().Parent();
            area = parent != nullptr ? parent->Rect() : nullptr;
        }
    }
    if (area == nullptr)
        area = GetTransform().Rect();
    if (area == nullptr)
        return;
    const auto local = ScreenPointToLocalPointInRectangle(*area, event.position, event.camera);
    if (!local)
        return;
    const Rect rect = area->GetRect();
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float start = horizontal ? rect.x : rect.y;
    const float length = horizontal ? rect.width : rect.height;
    if (length <= 0.0f)
        return;
    // With start -100 and length 200, a local 50 gives 0.75; reversed it becomes 0.25, which
    // UpdateVisuals flips back to put the handle at 0.75.
    float at = Clamp01(((horizontal ? local->x : local->y) - start) / length);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        at = 1.0f - at;
    SetNormalizedValue(at);
}

void Slider::OnPointerDown(const PointerEvent& event)
{
    if (IsInteractable())
        FollowPointer(event);
}

void Slider::OnDrag(const PointerEvent& event)
{
    if (IsInteractable())
        FollowPointer(event);
}

} // namespace engine
