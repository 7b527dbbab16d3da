#pragma once

#include "engine/async/Signal.h"
#include "engine/object/Handle.h"
#include "engine/serial/EnumNames.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

#include <cstdint>

namespace engine
{

class RectTransform;
template <typename T>
class FieldTable;

enum class SliderDirection : std::uint8_t
{
    LeftToRight,
    RightToLeft,
    BottomToTop,
    TopToBottom,
};

template <>
struct EnumNames<SliderDirection>
{
    static constexpr EnumName<SliderDirection> entries[] = {{SliderDirection::LeftToRight, "LeftToRight"},
                                                            {SliderDirection::RightToLeft, "RightToLeft"},
                                                            {SliderDirection::BottomToTop, "BottomToTop"},
                                                            {SliderDirection::TopToBottom, "TopToBottom"}};
};

/// A value between a minimum and a maximum, shown by a fill rect that spans from the start of its parent's rect to
/// the value and a handle rect that stands at it (both optional; their anchors are what the slider moves). Pressing
/// or dragging it while interactable sets the value from the pointer's place along it. Tells its listeners the new
/// value after every change.
class Slider final : public Selectable, public IPointerPressHandler, public IDragHandler
{
    ENGINE_TYPE(Slider)

public:
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;

    static void DeclareFields(FieldTable<Slider>& fields);

    void OnEnabled() override;

    [[nodiscard]] float Value() const;
    // Clamped between the ends (and rounded with wholeNumbers); the listeners hear a change.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at the minimum, 1 at the maximum; 0 when the ends meet.
    [[nodiscard]] float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    [[nodiscard]] Signal<float>& ValueChanged() { return m_ValueChanged; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override { (void)event; }
    void OnBeginDrag(const PointerEvent& event) override { OnDrag(event); }
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override { (void)event; }

private:
    [[nodiscard]] float Clamped(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEvent& event);

    float m_Value = 0.0f;
    Signal<float> m_ValueChanged{"Slider listener failed"};
};

} // namespace engine
