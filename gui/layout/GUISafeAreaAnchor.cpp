/*
 * Shifts, and where needed shrinks, a rect by the distances between the screen's borders and its
 * safe area. CheckSides measures the four insets, corrects the size, moves the chosen sides and
 * then subscribes itself to later size changes. The corrections and the moves both work on the
 * difference from the m_MovedOn fields, which the moves alone update.
 */
#include "gui/layout/GUISafeAreaAnchor.h"

#include "engine/base/Log.h"
#include "engine/math/Math.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace zentu
{

void GUISafeAreaAnchor::DeclareFields(engine::FieldTable<GUISafeAreaAnchor>& fields)
{
    fields.Add("moveLeft", &GUISafeAreaAnchor::moveLeft);
    fields.Add("moveRight", &GUISafeAreaAnchor::moveRight);
    fields.Add("moveTop", &GUISafeAreaAnchor::moveTop);
    fields.Add("moveBottom", &GUISafeAreaAnchor::moveBottom);
    fields.Add("m_UpdateWhenRotate", &GUISafeAreaAnchor::m_UpdateWhenRotate);
}

void GUISafeAreaAnchor::OnStart()
{
    CheckSides();
}

void GUISafeAreaAnchor::OnDestroyed()
{
    // The subscribed callbacks hold a bare pointer to this component, so they have to end with it.
    m_Disposable.Dispose();
}

void GUISafeAreaAnchor::CheckSides()
{
    // Each run subscribes afresh further down; without this, every size change would add another
    // set of callbacks.
    m_Disposable.Dispose();
    engine::RectTransform* rect = GetTransform().Rect();
    if (rect == nullptr)
        return;
    const engine::UISystem* ui = engine::UISystem::Of(*this);
    if (ui == nullptr)
    {
        ENGINE_LOG_WARNING("The safe-area anchor on '", Owner().Name(), "' is in a world without an interface");
        return;
    }
    const engine::Screen& screen = ui->GetScreen();
    const auto width = static_cast<float>(screen.Width());
    const auto height = static_cast<float>(screen.Height());
    const engine::Rect safe = screen.SafeArea();

    // The adjustment is skipped only when the safe area has the screen's size and that size was
    // the last one handled. With insets present it runs again, and unchanged insets give
    // differences of zero.
    const bool wholeScreen = engine::Approximately(safe.width, width) && engine::Approximately(safe.height, height);
    const bool sameScreen =
        engine::Approximately(m_SetForWidth, width) && engine::Approximately(m_SetForHeight, height);
    if (!(wholeScreen && sameScreen))
    {
        m_SetForWidth = width;
        m_SetForHeight = height;
        const float left = safe.x;
        // The safe area is measured from the lower-left corner. On a screen 2000 high, a safe area
        // starting at 50 and 1850 high leaves 50 at the bottom and 100 at the top.
        const float right = width - (safe.x + safe.width);
        const float top = height - (safe.y + safe.height);
        const float bottom = safe.y;

        // The size corrections go before the moves because they read the insets applied earlier,
        // which the moves overwrite. Done afterwards, they would find no difference and leave the
        // size alone.
        if (moveLeft && moveRight)
            FixWidth(left, right);
        if (moveTop && moveBottom)
            FixHeight(top, bottom);
        if (moveLeft)
            MoveOnLeft(left);
        if (moveRight)
            MoveOnRight(right);
        if (moveTop)
            MoveOnTop(top);
        if (moveBottom)
            MoveOnBottom(bottom);
    }

    if (!m_UpdateWhenRotate)
        return;
    const auto rerun = [this](const engine::Vector2&) { CheckSides(); };
    m_Disposable.Add(rect->DimensionsChanged().Subscribe(rerun));
    // A rect of fixed size keeps its size when the screen turns, so the screen's own rect (the root canvas's) is
    // heard as well.
    if (const engine::Canvas* canvas = engine::Canvas::Of(Owner()))
    {
        engine::RectTransform* screenRect = canvas->RootCanvas()->GetTransform().Rect();
        // When the element is itself the root rect, a second subscription would run the callback
        // twice for one change.
        if (screenRect != nullptr && screenRect != rect)
            m_Disposable.Add(screenRect->DimensionsChanged().Subscribe(rerun));
    }
}

void GUISafeAreaAnchor::FixWidth(float left, float right)
{
    engine::RectTransform& rect = *GetTransform().Rect();
    // With the anchors apart, moving each edge's offset already changes the width, so a correction
    // here would count the insets twice.
    if (!engine::Approximately(rect.AnchorMin().x, rect.AnchorMax().x))
        return;
    engine::Vector2 size = rect.SizeDelta();
    // First insets of 40 and 40 take 80 off the width; if both later fall to 0, the difference is
    // -80 and the width comes back.
    size.x -= (left - m_MovedOnLeft) + (right - m_MovedOnRight);
    rect.SetSizeDelta(size);
}

void GUISafeAreaAnchor::FixHeight(float top, float bottom)
{
    engine::RectTransform& rect = *GetTransform().Rect();
    if (!engine::Approximately(rect.AnchorMin().y, rect.AnchorMax().y))
        return;
    engine::Vector2 size = rect.SizeDelta();
    size.y -= (top - m_MovedOnTop) + (bottom - m_MovedOnBottom);
    rect.SetSizeDelta(size);
}

namespace
{

// Moves one edge side of the rect by delta: its anchored position on an axis where the anchors meet, else the
// offset of the corner on that side.
void MoveSide(engine::RectTransform& rect, int axis, bool lowSide, float delta)
{
    // Where the anchors meet, lowSide has no bearing: the whole rect shifts and keeps its size.
    if (engine::Approximately(rect.AnchorMin()[axis], rect.AnchorMax()[axis]))
    {
        engine::Vector2 position = rect.AnchoredPosition();
        position[axis] += delta;
        rect.SetAnchoredPosition(position);
    }
    else if (lowSide)
    {
        engine::Vector2 offset = rect.OffsetMin();
        offset[axis] += delta;
        rect.SetOffsetMin(offset);
    }
    else
    {
        engine::Vector2 offset = rect.OffsetMax();
        offset[axis] += delta;
        rect.SetOffsetMax(offset);
    }
}

} // namespace

void GUISafeAreaAnchor::MoveOnLeft(float inset)
{
    MoveSide(*GetTransform().Rect(), 0, true, inset - m_MovedOnLeft);
    m_MovedOnLeft = inset;
}

void GUISafeAreaAnchor::MoveOnRight(float inset)
{
    // Negated because a growing inset pushes this edge towards lower x: going from 0 to 40 moves
    // it by -40, and going back moves it by +40.
    MoveSide(*GetTransform().Rect(), 0, false, -(inset - m_MovedOnRight));
    m_MovedOnRight = inset;
}

void GUISafeAreaAnchor::MoveOnTop(float inset)
{
    // Negated as on the right, since y points up and the top edge has to come down.
    MoveSide(*GetTransform().Rect(), 1, false, -(inset - m_MovedOnTop));
    m_MovedOnTop = inset;
}

void GUISafeAreaAnchor::MoveOnBottom(float inset)
{
    MoveSide(*GetTransform().Rect(), 1, true, inset - m_MovedOnBottom);
    m_MovedOnBottom = inset;
}

} // namespace zentu
