/*
 * Moves a content rect behind a viewport by changing its anchored position. Pointer events do the
 * moving during a drag; otherwise OnLateUpdate lets the content glide or spring back, so the two
 * never compete. Bounds are measured in the view's space, and ToContentSpace turns the resulting
 * moves into the space of the anchored position. While dragging, OnLateUpdate derives the velocity
 * from the content's movement between frames, and that velocity carries the glide after release.
 * It runs last in the frame and reports the position when the bounds have changed.
 */
#include "engine/ui/ScrollView.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/ScreenSpace.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// Below this (content units per second) a glide has stopped.
constexpr float RestingSpeed = 1.0f;
// Offsets within this of the bounds count as inside, so rounding never keeps a spring going.
constexpr float BoundsTolerance = 0.001f;
// How far past its end an elastic content follows a drag: the overshoot shown for an overshoot o in a view of
// size s is s * (1 - 1 / (1 + Stretch * |o| / s)), which starts at the drag's own pace and never reaches s.
constexpr float Stretch = 0.55f;
// How quickly the glide's speed follows the drag's: the share of the difference taken per second.
constexpr float VelocityFollow = 10.0f;

// The sign of the overshoot is kept. An overshoot of 100 in a view of 400 gives 400 * (1 - 1 /
// 1.1375), about 48. A view without size gives 0, which also avoids dividing by it.
[[nodiscard]] float Rubber(float overshoot, float viewSize)
{
    if (viewSize <= 0.0f)
        return 0.0f;
    const float shown = viewSize * (1.0f - 1.0f / (1.0f + Stretch * std::abs(overshoot) / viewSize));
    return overshoot < 0.0f ? -shown : shown;
}

} // namespace

ScrollView::ScrollView()
    : m_PositionChanged(std::make_unique<Subject<Vector2>>("Scroll position subscriber failed"))
{
}

ScrollView::~ScrollView() = default;

void ScrollView::DeclareFields(FieldTable<ScrollView>& fields)
{
    fields.Add("content", &ScrollView::content).Required();
    fields.Add("viewport", &ScrollView::viewport);
    fields.Add("horizontal", &ScrollView::horizontal);
    fields.Add("vertical", &ScrollView::vertical);
    fields.Add("movementType", &ScrollView::movementType);
    // The spring passes this to SmoothDamp as its smoothing time, so it is kept above zero.
    fields.Add("elasticity", &ScrollView::elasticity).AtLeast(0.0001f);
    fields.Add("inertia", &ScrollView::inertia);
    fields.Add("decelerationRate", &ScrollView::decelerationRate).Range(0.0f, 1.0f);
}

RectTransform* ScrollView::Viewport() const
{
    if (RectTransform* rect = viewport.Get())
        return rect;
    return GetTransform().Rect();
}

ScrollView::Bounds2 ScrollView::ViewBounds() const
{
    const RectTransform* view = Viewport();
    if (view == nullptr)
        return {};
    const Rect rect = view->GetRect();
    return Bounds2{rect.Min(), rect.Max()};
}

ScrollView::Bounds2 ScrollView::ContentBounds() const
{
    const RectTransform* rect = content.Get();
    const RectTransform* view = Viewport();
    if (rect == nullptr || view == nullptr)
        return {};
    const Matrix4 toView = view->GetTransform().WorldToLocalMatrix();
    // The box starts inside out, so the first corner sets both ends. For content rotated against
    // the view, the result is the upright box around its four corners.
    Bounds2 bounds{Vector2(std::numeric_limits<float>::max()), Vector2(std::numeric_limits<float>::lowest())};
    for (const Vector3& corner : rect->WorldCorners())
    {
        const Vector2 local(toView * Vector4(corner, 1.0f));
        bounds.min = glm::min(bounds.min, local);
        bounds.max = glm::max(bounds.max, local);
    }
    return bounds;
}

// Content larger than the view may not leave a gap at either end: with a view of 0..400 and
// content of 30..1030 the offset is -30. The smaller content case comes first, because such
// content would otherwise leave a gap wherever it stands.
Vector2 ScrollView::OffsetToBounds(const Bounds2& contentBounds, const Bounds2& view) const
{
    Vector2 offset(0.0f);
    const Vector2 contentSize = contentBounds.Size();
    const Vector2 viewSize = view.Size();
    const RectTransform* rect = content.Get();
    for (int axis = 0; axis < 2; ++axis)
    {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical))
            continue;
        if (contentSize[axis] < viewSize[axis])
        {
            // Content smaller than the view rests at the side its pivot names: the top for a pivot of 1.
            const float pivot = rect != nullptr ? Clamp01(rect->Pivot()[axis]) : 0.0f;
            // With a view of 0..400, content 100 long and a pivot of 1, the content's lower end
            // belongs at 300, which puts its upper end at 400.
            offset[axis] = view.min[axis] + (viewSize[axis] - contentSize[axis]) * pivot - contentBounds.min[axis];
        }
        else if (contentBounds.min[axis] > view.min[axis])
        {
            offset[axis] = view.min[axis] - contentBounds.min[axis];
        }
        else if (contentBounds.max[axis] < view.max[axis])
        {
            offset[axis] = view.max[axis] - contentBounds.max[axis];
        }
        if (std::abs(offset[axis]) < BoundsTolerance)
            offset[axis] = 0.0f;
    }
    return offset;
}

Vector2 ScrollView::ToContentSpace(const Vector2& viewDelta) const
{
    const RectTransform* rect = content.Get();
    const RectTransform* view = Viewport();
    if (rect == nullptr || view == nullptr)
        return viewDelta;
    const Transform* parent = rect->GetTransform().Parent();
    // A direct child of the view already has its position in the view's space, so nothing needs
    // converting.
    if (parent == &view->GetTransform())
        return viewDelta;
    // Two points are converted and subtracted, so the transforms' translation drops out and only
    // their rotation and scale act on the move.
    const Vector3 from = view->GetTransform().TransformPoint(Vector3(0.0f));
    const Vector3 to = view->GetTransform().TransformPoint(Vector3(viewDelta, 0.0f));
    if (parent == nullptr)
        return Vector2(to - from);
    return Vector2(parent->InverseTransformPoint(to) - parent->InverseTransformPoint(from));
}

// An axis that does not scroll keeps its present value, whatever the caller asks for.
// SetNormalizedAxis goes past this on purpose of its own direct write, so it also moves a disabled
// axis.
void ScrollView::SetContentPosition(Vector2 position)
{
    RectTransform* rect = content.Get();
    if (rect == nullptr)
        return;
    const Vector2 current = rect->AnchoredPosition();
    if (!horizontal)
        position.x = current.x;
    if (!vertical)
        position.y = current.y;
    rect->SetAnchoredPosition(position);
}

Vector2 ScrollView::NormalizedPosition() const
{
    const Bounds2 contentBounds = ContentBounds();
    const Bounds2 view = ViewBounds();
    Vector2 position(0.0f);
    for (int axis = 0; axis < 2; ++axis)
    {
        const float hidden = contentBounds.Size()[axis] - view.Size()[axis];
        // With a view of 0..400 and content of -150..850, 600 units are hidden and the position is
        // 150 / 600 = 0.25. Content that fits has nothing to divide by, so it reports one of the
        // two ends.
        if (hidden > BoundsTolerance)
            position[axis] = (view.min[axis] - contentBounds.min[axis]) / hidden;
        else
            position[axis] = view.min[axis] > contentBounds.min[axis] + BoundsTolerance ? 1.0f : 0.0f;
    }
    return position;
}

void ScrollView::SetNormalizedAxis(int axis, float position)
{
    RectTransform* rect = content.Get();
    if (rect == nullptr || std::isnan(position))
        return;
    const Bounds2 contentBounds = ContentBounds();
    const Bounds2 view = ViewBounds();
    const float hidden = std::max(contentBounds.Size()[axis] - view.Size()[axis], 0.0f);
    Vector2 viewDelta(0.0f);
    // This is the inverse of NormalizedPosition: for 0.25 with 600 hidden, the content's lower end
    // belongs 150 below the view's. The position is not limited to 0..1, so other values put the
    // content past its ends.
    viewDelta[axis] = view.min[axis] - position * hidden - contentBounds.min[axis];
    rect->SetAnchoredPosition(rect->AnchoredPosition() + ToContentSpace(viewDelta));
    m_Velocity[axis] = 0.0f;
}

void ScrollView::SetNormalizedPosition(const Vector2& position)
{
    // Each axis is handled alone, so NaN for one leaves it in place and the other is still set.
    SetNormalizedAxis(0, position.x);
    SetNormalizedAxis(1, position.y);
}

void ScrollView::SetHorizontalNormalizedPosition(float position)
{
    SetNormalizedAxis(0, position);
}

void ScrollView::SetVerticalNormalizedPosition(float position)
{
    SetNormalizedAxis(1, position);
}

void ScrollView::OnPointerDown(const PointerEvent& event)
{
    (void)event;
    // Pressing on gliding content stops it at once, even if no drag follows.
    StopMovement();
}

void ScrollView::OnBeginDrag(const PointerEvent& event)
{
    const RectTransform* view = Viewport();
    const RectTransform* rect = content.Get();
    if (view == nullptr || rect == nullptr)
        return;
    // The drag is measured from where the press began, so the distance covered before this event
    // is not lost; the OnDrag call below applies it.
    const auto start = ScreenPointToLocalPointInRectangle(*view, event.pressPosition, event.camera);
    if (!start)
        return;
    m_PointerStart = *start;
    m_ContentStart = rect->AnchoredPosition();
    // This must be set before OnDrag, which ignores events outside a drag. When the press point
    // cannot be found on the view's plane, the drag never starts.
    m_Dragging = true;
    StopMovement();
    OnDrag(event);
}

void ScrollView::OnDrag(const PointerEvent& event)
{
    const RectTransform* view = Viewport();
    if (!m_Dragging || view == nullptr || content.Get() == nullptr)
        return;
    const auto now = ScreenPointToLocalPointInRectangle(*view, event.position, event.camera);
    if (!now)
        return;
    // The place is worked out from the start of the drag, not from the last event, so rounding and
    // earlier overshoot corrections do not build up.
    const Vector2 wanted = m_ContentStart + ToContentSpace(*now - m_PointerStart);
    // The content first goes to the uncorrected place, because the bounds measured below must show
    // the full overshoot.
    SetContentPosition(wanted);
    if (movementType == ScrollMovement::Unrestricted)
        return;
    // Past the ends: clamped, or the overshoot shown shrinking.
    const Bounds2 viewBounds = ViewBounds();
    const Vector2 offset = OffsetToBounds(ContentBounds(), viewBounds);
    if (offset == Vector2(0.0f))
        return;
    Vector2 shownOffset = offset;
    if (movementType == ScrollMovement::Elastic)
    {
        for (int axis = 0; axis < 2; ++axis)
        {
            // Only part of the correction is applied: for an offset of -100 in a view of 400 it is
            // about -52, which leaves the content 48 past its end.
            if (offset[axis] != 0.0f)
                shownOffset[axis] = offset[axis] - Rubber(offset[axis], viewBounds.Size()[axis]);
        }
    }
    SetContentPosition(content->AnchoredPosition() + ToContentSpace(shownOffset));
}

void ScrollView::OnEndDrag(const PointerEvent& event)
{
    (void)event;
    // The velocity is left alone, so the next OnLateUpdate carries on from the speed of the drag.
    m_Dragging = false;
}

void ScrollView::OnLateUpdate(float deltaSeconds)
{
    (void)deltaSeconds;
    RectTransform* rect = content.Get();
    if (rect == nullptr)
        return;
    const Scene* scene = GetScene();
    // Outside a scene no time passes: the content stays put, but a change in its bounds is still
    // reported.
    const float dt = scene != nullptr ? scene->GetWorld().GetTime().UnscaledDeltaTime() : 0.0f;
    const Bounds2 view = ViewBounds();
    Vector2 position = rect->AnchoredPosition();

    if (!m_Dragging && dt > 0.0f)
    {
        const Vector2 offset = ToContentSpace(OffsetToBounds(ContentBounds(), view));
        const bool moving = m_Velocity != Vector2(0.0f) || offset != Vector2(0.0f);
        if (moving)
        {
            for (int axis = 0; axis < 2; ++axis)
            {
                // The choice is made per axis, so the content can spring back on one while it
                // glides on the other. The spring comes before inertia and works without it.
                if (movementType == ScrollMovement::Elastic && offset[axis] != 0.0f)
                {
                    float speed = m_Velocity[axis];
                    // SmoothDamp takes the speed in and changes it, so a glide that runs past the
                    // end flows into the spring without a jump.
                    position[axis] =
                        SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                    m_Velocity[axis] = std::abs(speed) < RestingSpeed ? 0.0f : speed;
                }
                else if (inertia)
                {
                    // Raising the rate to the frame time makes the slowing independent of the
                    // frame rate: at 0.135, a step of half a second keeps about 0.37 of the speed,
                    // and two such steps keep 0.135.
                    m_Velocity[axis] *= std::pow(Clamp01(decelerationRate), dt);
                    if (std::abs(m_Velocity[axis]) < RestingSpeed)
                        m_Velocity[axis] = 0.0f;
                    position[axis] += m_Velocity[axis] * dt;
                }
                else
                {
                    m_Velocity[axis] = 0.0f;
                }
            }
            SetContentPosition(position);
            if (movementType == ScrollMovement::Clamped)
            {
                // The bounds are measured again because the step just taken may have crossed an
                // end. Only an axis that was pushed back loses its speed.
                const Vector2 back = ToContentSpace(OffsetToBounds(ContentBounds(), view));
                if (back != Vector2(0.0f))
                {
                    SetContentPosition(rect->AnchoredPosition() + back);
                    for (int axis = 0; axis < 2; ++axis)
                    {
                        if (back[axis] != 0.0f)
                            m_Velocity[axis] = 0.0f;
                    }
                }
            }
        }
    }
    // Read back from the rect, since disabled axes and clamping may have changed what was asked
    // for.
    position = rect->AnchoredPosition();
    if (m_Dragging && inertia && dt > 0.0f)
    {
        const Vector2 dragSpeed = (position - m_PreviousPosition) / dt;
        // A frame of 0.02 seconds takes a fifth of the difference, which evens out jerky pointer
        // movement. The cap keeps a long frame from overshooting the measured speed.
        m_Velocity = glm::mix(m_Velocity, dragSpeed, std::min(dt * VelocityFollow, 1.0f));
    }
    // Updated on frames without a drag too, so the first frame of the next drag measures only its
    // own movement.
    m_PreviousPosition = position;

    const Bounds2 contentBounds = ContentBounds();
    if (!m_Reported || contentBounds != m_ReportedContent || view != m_ReportedView)
    {
        // The new state is stored before subscribers run, so if one of them moves the content, the
        // next frame sees a change and reports it.
        m_Reported = true;
        m_ReportedContent = contentBounds;
        m_ReportedView = view;
        m_PositionChanged->OnNext(NormalizedPosition());
    }
}

} // namespace engine
