#pragma once

#include "engine/async/Subject.h"
#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/serial/EnumNames.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>
#include <memory>

namespace engine
{

class RectTransform;
template <typename T>
class FieldTable;

enum class ScrollMovement : std::uint8_t
{
    Unrestricted, // the content goes wherever it is dragged or thrown
    Elastic, // beyond its ends the content follows the drag less and less, and springs back when let go
    Clamped, // the content stops at its ends
};

template <>
struct EnumNames<ScrollMovement>
{
    static constexpr EnumName<ScrollMovement> entries[] = {{ScrollMovement::Unrestricted, "Unrestricted"},
                                                           {ScrollMovement::Elastic, "Elastic"},
                                                           {ScrollMovement::Clamped, "Clamped"}};
};

/// Shows a content rect larger than its viewport, moved by dragging it (on the enabled axes) and, with inertia,
/// gliding on after the pointer lets go, slowing by the deceleration rate. Its place is the normalized position:
/// 0 shows the content's left (bottom) end, 1 its right (top) end. At the end of every frame's updates (on the
/// unscaled clock, so it moves while the game is paused) it moves the content, and when the content's place or
/// size or the viewport's size changed, PositionChanged() delivers the normalized position. A scroll view authored
/// without its content is logged and disabled.
class ScrollView final : public Component, public IPointerPressHandler, public IDragHandler
{
    ENGINE_TYPE(ScrollView)

public:
    Handle<RectTransform> content; // required
    Handle<RectTransform> viewport; // null: the scroll view's own rect
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f; // seconds the spring back takes, roughly; above 0
    bool inertia = true;
    float decelerationRate = 0.135f; // the share of its speed a glide keeps after one second, 0..1

    ScrollView();
    ~ScrollView() override;

    static void DeclareFields(FieldTable<ScrollView>& fields);

    void OnLateUpdate(float deltaSeconds) override;

    [[nodiscard]] Vector2 NormalizedPosition() const;
    // Moves the content there at once and stops its glide; the position is reported at the end of the frame.
    void SetNormalizedPosition(const Vector2& position);
    [[nodiscard]] float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    [[nodiscard]] float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float position);
    void SetVerticalNormalizedPosition(float position);
    // Content units per second, in the content's parent's space.
    [[nodiscard]] const Vector2& Velocity() const { return m_Velocity; }
    void StopMovement() { m_Velocity = Vector2(0.0f); }
    [[nodiscard]] bool IsDragging() const { return m_Dragging; }
    // The rect the content is seen through: the viewport, or the scroll view's own rect without one.
    [[nodiscard]] RectTransform* Viewport() const;

    [[nodiscard]] const Observable<Vector2>& PositionChanged() const { return *m_PositionChanged; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override { (void)event; }
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

private:
    struct Bounds2
    {
        Vector2 min{0.0f};
        Vector2 max{0.0f};
        [[nodiscard]] Vector2 Size() const { return max - min; }
        [[nodiscard]] bool operator==(const Bounds2&) const = default;
    };

    [[nodiscard]] Bounds2 ViewBounds() const;
    [[nodiscard]] Bounds2 ContentBounds() const; // in the view's space
    // What would bring the content within its bounds, in the view's space (0 on an axis that does not scroll).
    [[nodiscard]] Vector2 OffsetToBounds(const Bounds2& contentBounds, const Bounds2& view) const;
    // A move in the view's space as a move of the content's anchored position.
    [[nodiscard]] Vector2 ToContentSpace(const Vector2& viewDelta) const;
    void SetContentPosition(Vector2 position);
    void SetNormalizedAxis(int axis, float position);

    Vector2 m_Velocity{0.0f};
    Vector2 m_PointerStart{0.0f}; // in the view's space
    Vector2 m_ContentStart{0.0f};
    Vector2 m_PreviousPosition{0.0f};
    bool m_Dragging = false;
    bool m_Reported = false;
    Bounds2 m_ReportedContent;
    Bounds2 m_ReportedView;
    std::unique_ptr<Subject<Vector2>> m_PositionChanged;
};

} // namespace engine
