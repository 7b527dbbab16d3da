#pragma once

#include "engine/async/Subject.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/object/Component.h"

#include <array>
#include <memory>

namespace engine
{

template <typename T>
class FieldTable;

/// The rectangle of a UI object, which places the object's Transform on the parent's rectangle.
///
/// How a rect transform exists: it is a component that drives the Transform, not a block inside the Transform.
/// As a component it has authored fields like any other, is copied with templates, is named by handles in other
/// components' fields (a scroll view's content, a slider's fill) and is made by name from content. It is one per
/// object, and the Transform keeps a pointer to it from the moment it is added until it goes, so UI code reaches
/// it as transform.Rect(), one load, never a search over the components and a cast. Objects without one (all of
/// the 3D world) pay one null pointer for it.
///
/// Layout, in the parent's rectangle (the parent's own rect; a parent without a rect counts as a rect of no size
/// at its origin, so there the anchors do nothing and the anchored position is the local position):
///   - anchorMin and anchorMax are fractions of the parent's rect: equal on an axis, the rect keeps its own size
///     there; apart, it stretches with the parent between them;
///   - pivot is the rect's own origin, a fraction of its size from its bottom-left corner;
///   - anchoredPosition is the pivot's offset from the anchor point (the anchors' span at the pivot's fraction);
///   - sizeDelta is the size beyond the anchors' span, so it is the size itself where the anchors meet;
///   - offsetMin and offsetMax are the lower-left and upper-right corners' offsets from their anchors, another
///     view of anchoredPosition and sizeDelta.
/// Those inputs are what it keeps. The rectangle that follows from them is always current: a change of an input,
/// of the parent's size or of the parent writes the Transform's local x and y (z and the rotation and scale stay
/// the Transform's) at once and carries a change of size down to the child rects, so every query, the Transform's
/// world pose included, reads the laid-out state, and a frame in which nothing changed costs nothing. A write to the
/// Transform's local position from elsewhere (SetPosition, a move that keeps the world pose) is taken back into
/// anchoredPosition. When the rect's size changes, its object hears OnDimensionsChanged and DimensionsChanged()
/// delivers the new size, right after the rects below it have followed.
class RectTransform final : public Component
{
    ENGINE_TYPE(RectTransform)
    ENGINE_ONE_PER_OBJECT(RectTransform)

public:
    enum class Axis
    {
        Horizontal,
        Vertical,
    };

    // The defaults: a 100 x 100 rect centred on its parent's centre.
    static constexpr Vector2 DefaultSize{100.0f, 100.0f};

    ~RectTransform() override;

    // Declared with the UI model, which reads and writes the authored layout ("anchorMin", "anchorMax", "pivot",
    // "anchoredPosition", "sizeDelta").
    static void DeclareFields(FieldTable<RectTransform>& fields);

    [[nodiscard]] const Vector2& AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(const Vector2& anchor);
    [[nodiscard]] const Vector2& AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(const Vector2& anchor);
    void SetAnchors(const Vector2& min, const Vector2& max);
    // Changing the pivot keeps anchoredPosition, so the rect moves around its new origin.
    [[nodiscard]] const Vector2& Pivot() const { return m_Pivot; }
    void SetPivot(const Vector2& pivot);
    [[nodiscard]] const Vector2& AnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(const Vector2& position);
    [[nodiscard]] const Vector2& SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(const Vector2& sizeDelta);
    [[nodiscard]] Vector2 OffsetMin() const;
    // Moves the lower-left corner and leaves the upper-right one where it is.
    void SetOffsetMin(const Vector2& offset);
    [[nodiscard]] Vector2 OffsetMax() const;
    // Moves the upper-right corner and leaves the lower-left one where it is.
    void SetOffsetMax(const Vector2& offset);
    // Sets the size on one axis whatever the anchors, keeping the pivot where it is.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rect in its own space: x and y are the lower-left corner relative to the pivot, so (-pivot x size).
    [[nodiscard]] Rect GetRect() const;
    [[nodiscard]] Vector2 Size() const;
    // The corners in its own space and in world space (through every parent, a canvas's scale included), in the
    // order bottom-left, top-left, top-right, bottom-right.
    [[nodiscard]] std::array<Vector3, 4> LocalCorners() const;
    [[nodiscard]] std::array<Vector3, 4> WorldCorners() const;
    // The parent's rect in the parent's space (of no size at its origin when the parent has no rect).
    [[nodiscard]] Rect ParentRect() const;

    // The new size, every time it changes (see the class comment). Subscriptions end with the rect.
    [[nodiscard]] const Observable<Vector2>& DimensionsChanged();

private:
    friend class GameObject;
    friend class Transform;

    // Lays the rect out once if nothing has yet (a rect read from content holds only its inputs).
    void EnsureLaidOut() const
    {
        if (!m_LaidOut)
            const_cast<RectTransform*>(this)->LayOut(false);
    }
    // Computes the anchor point and size from the parent; writes the local position from anchoredPosition, or with
    // keepLocalPosition takes anchoredPosition from the local position as it stands.
    void LayOut(bool keepLocalPosition);
    // After a write to one of the inputs.
    void Changed() { LayOut(false); }
    void TakeSize(const Vector2& size);
    // From the Transform: its local position was written (by something other than this rect).
    void FollowLocalPosition();
    // From the Transform: it has a new parent, and its local position still stands as it did under the old one.
    void FollowParent() { LayOut(false); }

    Vector2 m_AnchorMin{0.5f};
    Vector2 m_AnchorMax{0.5f};
    Vector2 m_Pivot{0.5f};
    Vector2 m_AnchoredPosition{0.0f};
    Vector2 m_SizeDelta = DefaultSize;
    // The layout that follows from them.
    Vector2 m_AnchorPoint{0.0f}; // in the parent's space, where anchoredPosition is measured from
    Vector2 m_Size{0.0f};
    bool m_LaidOut = false;
    bool m_WritingPosition = false;
    int m_Depth = 0; // nested size changes under way, for the runaway guard
    std::unique_ptr<Subject<Vector2>> m_DimensionsChanged; // made on first subscription
};

} // namespace engine
