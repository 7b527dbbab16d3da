/*
 * Turns a rect's anchors, pivot, anchored position and size delta into a local position and a
 * size. A setter stores its input and runs LayOut, which reads the parent's rect, writes the
 * Transform's position and hands the size to TakeSize. TakeSize passes a changed size down to
 * child rects by calling their LayOut, then out to callbacks. Position writes from elsewhere come
 * back through FollowLocalPosition.
 */
#include "engine/object/RectTransform.h"

#include "engine/base/Log.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

namespace engine
{

namespace
{

// How deep size changes may nest on one rect (a dimension callback that changes its own rect's size again, and so
// on) before the rest is dropped: a callback that resizes back and forth would otherwise recurse without end.
constexpr int MaxNestedSizeChanges = 16;

} // namespace

RectTransform::~RectTransform()
{
    // A second one refused at creation never took the place; nor did one whose successor already has it.
    Transform& transform = GetTransform();
    if (transform.m_Rect == this)
        transform.m_Rect = nullptr;
}

void RectTransform::SetAnchorMin(const Vector2& anchor)
{
    // An equal value is skipped only after a first layout; before that, even setting the default
    // has to lay the rect out.
    if (anchor == m_AnchorMin && m_LaidOut)
        return;
    m_AnchorMin = anchor;
    Changed();
}

void RectTransform::SetAnchorMax(const Vector2& anchor)
{
    if (anchor == m_AnchorMax && m_LaidOut)
        return;
    m_AnchorMax = anchor;
    Changed();
}

void RectTransform::SetAnchors(const Vector2& min, const Vector2& max)
{
    if (min == m_AnchorMin && max == m_AnchorMax && m_LaidOut)
        return;
    // Both anchors are stored before one layout, so children and callbacks never see the size of a
    // half-made change.
    m_AnchorMin = min;
    m_AnchorMax = max;
    Changed();
}

void RectTransform::SetPivot(const Vector2& pivot)
{
    if (pivot == m_Pivot && m_LaidOut)
        return;
    m_Pivot = pivot;
    Changed();
}

void RectTransform::SetAnchoredPosition(const Vector2& position)
{
    if (position == m_AnchoredPosition && m_LaidOut)
        return;
    m_AnchoredPosition = position;
    Changed();
}

void RectTransform::SetSizeDelta(const Vector2& sizeDelta)
{
    if (sizeDelta == m_SizeDelta && m_LaidOut)
        return;
    m_SizeDelta = sizeDelta;
    Changed();
}

Vector2 RectTransform::OffsetMin() const
{
    return m_AnchoredPosition - m_SizeDelta * m_Pivot;
}

void RectTransform::SetOffsetMin(const Vector2& offset)
{
    // With pivot 0.5, size delta 100 and position 0, moving the offset from -50 to -70 gives shift
    // -20, size delta 120 and position -10; the upper corner stays at -10 + 60 = 50.
    const Vector2 shift = offset - OffsetMin();
    m_SizeDelta -= shift;
    m_AnchoredPosition += shift * (Vector2(1.0f) - m_Pivot);
    Changed();
}

Vector2 RectTransform::OffsetMax() const
{
    return m_AnchoredPosition + m_SizeDelta * (Vector2(1.0f) - m_Pivot);
}

void RectTransform::SetOffsetMax(const Vector2& offset)
{
    const Vector2 shift = offset - OffsetMax();
    m_SizeDelta += shift;
    // The lower corner sits pivot x size below the position, so moving the position by shift x
    // pivot cancels the growth there.
    m_AnchoredPosition += shift * m_Pivot;
    Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const Rect parent = ParentRect();
    const float parentSize = i == 0 ? parent.width : parent.height;
    // Under a parent 400 wide with anchors 0.25 and 0.75 the span is 200, so a size of 300 stores
    // a delta of 100.
    m_SizeDelta[i] = size - parentSize * (m_AnchorMax[i] - m_AnchorMin[i]);
    Changed();
}

Rect RectTransform::GetRect() const
{
    EnsureLaidOut();
    return Rect{-m_Pivot.x * m_Size.x, -m_Pivot.y * m_Size.y, m_Size.x, m_Size.y};
}

Vector2 RectTransform::Size() const
{
    EnsureLaidOut();
    return m_Size;
}

std::array<Vector3, 4> RectTransform::LocalCorners() const
{
    const Rect rect = GetRect();
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    return {Vector3(x0, y0, 0.0f), Vector3(x0, y1, 0.0f), Vector3(x1, y1, 0.0f), Vector3(x1, y0, 0.0f)};
}

std::array<Vector3, 4> RectTransform::WorldCorners() const
{
    std::array<Vector3, 4> corners = LocalCorners();
    const Matrix4 toWorld = GetTransform().LocalToWorldMatrix();
    for (Vector3& corner : corners)
        corner = Vector3(toWorld * Vector4(corner, 1.0f));
    return corners;
}

Rect RectTransform::ParentRect() const
{
    const Transform* parent = GetTransform().Parent();
    const RectTransform* parentRect = parent != nullptr ? parent->Rect() : nullptr;
    return parentRect != nullptr ? parentRect->GetRect() : Rect{};
}

const Observable<Vector2>& RectTransform::DimensionsChanged()
{
    if (!m_DimensionsChanged)
        m_DimensionsChanged = std::make_unique<Subject<Vector2>>("Rect dimensions subscriber failed");
    return *m_DimensionsChanged;
}

void RectTransform::LayOut(bool keepLocalPosition)
{
    const Rect parent = ParentRect();
    const Vector2 parentMin(parent.x, parent.y);
    const Vector2 parentSize(parent.width, parent.height);
    const Vector2 span = m_AnchorMax - m_AnchorMin;
    // For a parent from -200 to 200, anchors 0.25 and 0.75 and pivot 0, this is -200 + 400 x 0.25
    // = -100.
    m_AnchorPoint = parentMin + parentSize * (m_AnchorMin + span * m_Pivot);
    // Set before TakeSize, because children laid out from there ask for this rect and would
    // otherwise start its layout again.
    m_LaidOut = true;

    Transform& transform = GetTransform();
    if (keepLocalPosition)
    {
        m_AnchoredPosition = Vector2(transform.LocalPosition()) - m_AnchorPoint;
    }
    else
    {
        const Vector2 position = m_AnchorPoint + m_AnchoredPosition;
        // Keeps FollowLocalPosition from taking this rect's own write for an outside move.
        m_WritingPosition = true;
        transform.SetLocalPosition(Vector3(position, transform.LocalPosition().z));
        m_WritingPosition = false;
    }
    TakeSize(parentSize * span + m_SizeDelta);
}

void RectTransform::TakeSize(const Vector2& size)
{
    if (size == m_Size)
        return;
    // Stored ahead of the depth check, so the rect's own size is right even when its children and
    // callbacks are not told.
    m_Size = size;
    if (m_Depth >= MaxNestedSizeChanges)
    {
        ENGINE_LOG_ERROR("The rect of '", Owner().Name(), "' changed size ", MaxNestedSizeChanges,
                         " times inside its own dimension callbacks; the layout below it stops following");
        return;
    }
    ++m_Depth;
    const Handle<RectTransform> alive(*this);
    // The children's anchors hang on this size. By index and with the count read each time: a callback below may
    // move children away.
    GameObject& owner = Owner();
    for (std::size_t i = 0; i < owner.ChildCount(); ++i)
    {
        if (RectTransform* child = owner.Child(i).GetTransform().Rect())
            child->LayOut(false);
        // Callbacks run by the child's layout may have destroyed this rect; its members, m_Depth
        // included, must not be touched then.
        if (!alive)
            return;
    }
    SendDimensionsChanged(owner);
    // Sends the current m_Size, which a callback just above may have changed again.
    if (alive && m_DimensionsChanged)
        m_DimensionsChanged->OnNext(m_Size);
    if (alive)
        --m_Depth;
}

void RectTransform::FollowLocalPosition()
{
    if (m_WritingPosition)
        return;
    if (!m_LaidOut)
    {
        // The position just written wins over the stored anchored position, which is recomputed
        // from it.
        LayOut(true);
        return;
    }
    m_AnchoredPosition = Vector2(GetTransform().LocalPosition()) - m_AnchorPoint;
}

} // namespace engine
