/*
 * Checks how a rect is placed from its anchors, pivot, anchored position and size delta, and how
 * that placement follows changes. Size is the parent's size times the span between the anchors,
 * plus the size delta. The pivot lies at the anchored position, measured from the point between
 * the anchors that the pivot picks out. Most tests hang a child under a 400 x 300 parent, change
 * one thing, and compare sizes, local positions and world corners with values worked out by hand.
 */
#include "engine/object/RectTransform.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

void ExpectNear(const Vector2& actual, const Vector2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what << ".y";
}

// Allows ten times the error of the Vector2 form; it is used for world corners, which have passed
// through the transforms.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what << ".y";
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what << ".z";
}

// A 400 x 300 parent rect centred on its origin, and one child rect below it.
class RectLayoutTest : public ::testing::Test
{
protected:
    // The parent reaches from -200 to 200 and from -150 to 150 about its pivot, and the expected
    // numbers below start from these edges.
    RectTransform& MakeParent()
    {
        engine::GameObject& parent = m_Scene.Spawn("Panel");
        auto& rect = parent.AddComponent<RectTransform>();
        rect.SetSizeDelta(Vector2(400.0f, 300.0f));
        return rect;
    }

    RectTransform& MakeChild(RectTransform& parent, std::string name = "Child")
    {
        engine::GameObject& child = parent.Owner().CreateChild(std::move(name));
        return child.AddComponent<RectTransform>();
    }

    tests::TestScene m_Scene;
};

// One row of the table: the layout values to set, then what they must produce.
struct LayoutCase
{
    const char* name;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 pivot;
    Vector2 anchoredPosition;
    Vector2 sizeDelta;
    Vector2 expectedSize;
    Vector2 expectedLocalPosition; // the pivot, in the parent's space
    // From the lower-left anchor to the rect's lower-left corner.
    Vector2 expectedOffsetMin;
    // From the upper-right anchor to the rect's upper-right corner, so an inset rect has negative
    // values here.
    Vector2 expectedOffsetMax;
};

class RectLayoutTableTest : public RectLayoutTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Take StretchedAcrossHangingFromTheTop. The anchors span the full 400 across and nothing in
// height, so the size is 400 x (0 + 40). The anchor line is at y 150, and the pivot on the rect's
// top edge goes 10 below it, at 140. The rect then reaches from 100 to 140, which makes the
// offsets -50 and -10 in y.
TEST_P(RectLayoutTableTest, AnchorsPivotAndSizePlaceTheRectOnItsParent)
{
    const LayoutCase& c = GetParam();
    RectTransform& parent = MakeParent();
    RectTransform& rect = MakeChild(parent);
    rect.SetAnchors(c.anchorMin, c.anchorMax);
    rect.SetPivot(c.pivot);
    rect.SetAnchoredPosition(c.anchoredPosition);
    rect.SetSizeDelta(c.sizeDelta);

    ExpectNear(rect.Size(), c.expectedSize, "size");
    ExpectNear(Vector2(rect.GetTransform().LocalPosition()), c.expectedLocalPosition, "local position");
    ExpectNear(rect.OffsetMin(), c.expectedOffsetMin, "offsetMin");
    ExpectNear(rect.OffsetMax(), c.expectedOffsetMax, "offsetMax");
    const engine::Rect local = rect.GetRect();
    // The rect's own space has the pivot at its origin, so its lower-left corner is the pivot's
    // share of the size, negated: (-200, -40) for a 400 x 40 rect with pivot (0.5, 1).
    ExpectNear(Vector2(local.x, local.y), -c.pivot * c.expectedSize, "rect corner");

    // The world corners are the rect's corners where the parent (at the origin) puts them.
    const auto corners = rect.WorldCorners();
    const Vector2 bottomLeft = c.expectedLocalPosition - c.pivot * c.expectedSize;
    // Corners run from bottom-left through top-left and top-right to bottom-right; checking two
    // opposite ones fixes an unrotated rect.
    ExpectNear(corners[0], Vector3(bottomLeft, 0.0f), "bottom-left corner");
    ExpectNear(corners[2], Vector3(bottomLeft + c.expectedSize, 0.0f), "top-right corner");
}

INSTANTIATE_TEST_SUITE_P(
    Layout, RectLayoutTableTest,
    ::testing::Values(
        LayoutCase{"PointAnchorsAtTheCentre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50},
                   {100, 50}, {10, 20}, {-40, -5}, {60, 45}},
        LayoutCase{"StretchedBothWaysInsetByTheSizeDelta", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10},
                   {380, 290}, {0, 0}, {10, 5}, {-10, -5}},
        LayoutCase{"StretchedAcrossHangingFromTheTop", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 40}, {400, 40},
                   {0, 140}, {0, -50}, {0, -10}},
        LayoutCase{"BottomLeftCornerWithItsPivotThere", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50}, {50, 50},
                   {-195, -145}, {5, 5}, {55, 55}},
        LayoutCase{"TopRightCornerPivotInsideIt", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 40}, {80, 40},
                   {190, 140}, {-90, -50}, {-10, -10}},
        LayoutCase{"StretchedBetweenAnchorsInTheMiddle", {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 0.5f}, {0, 0},
                   {0, 30}, {200, 30}, {-100, 0}, {0, -15}, {0, 15}}),
    [](const ::testing::TestParamInfo<LayoutCase>& testInfo) { return std::string(testInfo.param.name); });

// With full-stretch anchors the offsets are insets: the width is 400 - 20 - 30 = 350 and the
// height 300 - 10 - 40 = 250.
TEST_F(RectLayoutTest, OffsetsMoveOneCornerAndLeaveTheOther)
{
    RectTransform& rect = MakeChild(MakeParent());
    rect.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    rect.SetOffsetMin(Vector2(20.0f, 10.0f));
    rect.SetOffsetMax(Vector2(-30.0f, -40.0f));

    ExpectNear(rect.Size(), Vector2(350.0f, 250.0f), "size");
    const auto corners = rect.WorldCorners();
    ExpectNear(corners[0], Vector3(-180.0f, -140.0f, 0.0f), "bottom-left stays 20, 10 in");
    ExpectNear(corners[2], Vector3(170.0f, 110.0f, 0.0f), "top-right stays 30, 40 in");

    // Size and position both have to change for this. The rect grows to 370 x 260 while its
    // upper-right corner stays where it was.
    rect.SetOffsetMin(Vector2(0.0f, 0.0f));
    ExpectNear(Vector2(rect.WorldCorners()[2]), Vector2(170.0f, 110.0f), "moving the lower corner keeps the upper");
}

// Grows the parent from 400 x 300 to 800 x 600 and follows the change through two levels, counting
// how often the middle rect reports it.
TEST_F(RectLayoutTest, AParentThatChangesSizeCarriesItsChildrenAlongAndTellsThem)
{
    RectTransform& parent = MakeParent();
    RectTransform& stretched = MakeChild(parent, "Stretched");
    stretched.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    stretched.SetSizeDelta(Vector2(-10.0f));
    RectTransform& grandchild = MakeChild(stretched, "Grandchild");
    // Pinned by anchor and pivot to the upper-right corner of the stretched rect, which moves to
    // 790 / 2 = 395 and 590 / 2 = 295.
    grandchild.SetAnchors(Vector2(1.0f), Vector2(1.0f));
    grandchild.SetPivot(Vector2(1.0f));
    grandchild.SetSizeDelta(Vector2(20.0f));
    RectTransform& fixed = MakeChild(parent, "Fixed");

    std::vector<Vector2> told;
    // The list is declared before the subscription, so it is destroyed after it and the callback's
    // reference holds throughout.
    const engine::Subscription subscription =
        stretched.DimensionsChanged().Subscribe([&told](const Vector2& size) { told.push_back(size); });

    parent.SetSizeDelta(Vector2(800.0f, 600.0f));

    ExpectNear(stretched.Size(), Vector2(790.0f, 590.0f), "stretched child");
    ExpectNear(Vector2(grandchild.WorldCorners()[2]), Vector2(395.0f, 295.0f), "grandchild in the new corner");
    ExpectNear(fixed.Size(), RectTransform::DefaultSize, "a point-anchored child keeps its size");
    ASSERT_EQ(told.size(), 1u);
    ExpectNear(told[0], Vector2(790.0f, 590.0f), "told size");

    parent.SetSizeDelta(Vector2(800.0f, 600.0f));
    EXPECT_EQ(told.size(), 1u) << "the same size again is no change";
}

// The scales 2 and 0.5 cancel out, so the child keeps its 100 x 40 in the world, while its anchor
// is still moved by the parent's scale of 2.
TEST_F(RectLayoutTest, NestedScalesReachTheWorldCorners)
{
    RectTransform& parent = MakeParent();
    parent.GetTransform().SetLocalScale(Vector3(2.0f));
    parent.GetTransform().SetPosition(Vector3(640.0f, 360.0f, 0.0f));
    RectTransform& child = MakeChild(parent);
    child.GetTransform().SetLocalScale(Vector3(0.5f, 0.5f, 1.0f));
    child.SetAnchors(Vector2(0.0f), Vector2(0.0f));
    child.SetPivot(Vector2(0.0f));
    child.SetSizeDelta(Vector2(100.0f, 40.0f));

    const auto corners = child.WorldCorners();
    // The child's pivot sits at the parent's lower-left corner: 640 - 2 x 200, 360 - 2 x 150.
    ExpectNear(corners[0], Vector3(240.0f, 60.0f, 0.0f), "bottom-left");
    ExpectNear(corners[1], Vector3(240.0f, 100.0f, 0.0f), "top-left");
    ExpectNear(corners[2], Vector3(340.0f, 100.0f, 0.0f), "top-right");
    ExpectNear(corners[3], Vector3(340.0f, 60.0f, 0.0f), "bottom-right");
}

// The anchor is the parent's corner at (200, 150), so a position of (150, 100) is stored as (-50,
// -50) from it.
TEST_F(RectLayoutTest, APositionWrittenThroughTheTransformBecomesTheAnchoredPosition)
{
    RectTransform& parent = MakeParent();
    RectTransform& rect = MakeChild(parent);
    rect.SetAnchors(Vector2(1.0f), Vector2(1.0f));

    rect.GetTransform().SetPosition(Vector3(150.0f, 100.0f, 5.0f));
    ExpectNear(rect.AnchoredPosition(), Vector2(-50.0f, -50.0f), "from the top-right anchor");
    EXPECT_FLOAT_EQ(rect.GetTransform().LocalPosition().z, 5.0f) << "z stays the transform's";

    // The corner moves to (100, 100), and the stored (-50, -50) now gives (50, 50).
    parent.SetSizeDelta(Vector2(200.0f, 200.0f));
    ExpectNear(Vector2(rect.GetTransform().LocalPosition()), Vector2(50.0f, 50.0f),
               "the anchored position holds as the anchor moves");
    EXPECT_FLOAT_EQ(rect.GetTransform().LocalPosition().z, 5.0f);
}

// The flag passed to SetParent decides which of two things is kept: true keeps the world position
// and works out a new anchored position, false keeps the anchored position and lets the world
// position change. The size follows the new parent either way, as the rect is stretched across it.
TEST_F(RectLayoutTest, MovingToAnotherParentKeepsTheWorldPlaceOrTheLayoutAsAsked)
{
    RectTransform& left = MakeParent();
    left.GetTransform().SetPosition(Vector3(-500.0f, 0.0f, 0.0f));
    RectTransform& right = MakeParent();
    right.SetSizeDelta(Vector2(100.0f, 100.0f));
    right.GetTransform().SetPosition(Vector3(500.0f, 0.0f, 0.0f));
    RectTransform& rect = MakeChild(left);
    rect.SetAnchors(Vector2(0.0f, 0.5f), Vector2(1.0f, 0.5f));
    rect.SetSizeDelta(Vector2(0.0f, 20.0f));
    rect.SetAnchoredPosition(Vector2(0.0f, 30.0f));

    ASSERT_TRUE(rect.GetTransform().SetParent(&right.GetTransform(), true));
    // The pivot was at -500 + 0 across and 30 up. Seen from the new parent at x 500, that is
    // -1000.
    ExpectNear(Vector2(rect.GetTransform().Position()), Vector2(-500.0f, 30.0f), "the world place stays");
    ExpectNear(rect.AnchoredPosition(), Vector2(-1000.0f, 30.0f), "measured from the new anchor");
    ExpectNear(rect.Size(), Vector2(100.0f, 20.0f), "stretched over the new parent");

    ASSERT_TRUE(rect.GetTransform().SetParent(&left.GetTransform(), false));
    ExpectNear(rect.AnchoredPosition(), Vector2(-1000.0f, 30.0f), "the layout stays");
    ExpectNear(Vector2(rect.GetTransform().LocalPosition()), Vector2(-1000.0f, 30.0f), "laid out on the old parent");
    ExpectNear(rect.Size(), Vector2(400.0f, 20.0f), "stretched over the old parent again");
}

// Full-stretch anchors would normally add the parent's size. With no parent rect there is nothing
// to add, so the anchors drop out of both size and position.
TEST_F(RectLayoutTest, AParentWithoutARectLeavesTheAnchorsNothingToHangOn)
{
    engine::GameObject& holder = m_Scene.Spawn("Holder");
    auto& rect = holder.CreateChild("Widget").AddComponent<RectTransform>();
    rect.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    rect.SetAnchoredPosition(Vector2(7.0f, 8.0f));
    rect.SetSizeDelta(Vector2(30.0f, 40.0f));

    ExpectNear(rect.Size(), Vector2(30.0f, 40.0f), "the size delta is the size");
    ExpectNear(Vector2(rect.GetTransform().LocalPosition()), Vector2(7.0f, 8.0f), "the anchored position is local");
}

// Keeps the size its rect has at the moment of each notice, not afterwards, so the test can tell
// that the new size was already in place. It needs a rect on its own object.
struct Resizer final : engine::Component
{
    std::vector<Vector2> heard;

    void OnDimensionsChanged() override
    {
        const RectTransform* rect = GetTransform().Rect();
        heard.push_back(rect->Size());
    }
};

// The child is stretched with no size delta, so its size always equals its parent's. Read inside
// the parent's callback, it would still be 400 x 300 if the notice went out before the children
// were laid out.
TEST_F(RectLayoutTest, TheObjectHearsItsRectChangeSizeAfterTheRectsBelowFollowed)
{
    RectTransform& parent = MakeParent();
    RectTransform& child = MakeChild(parent);
    child.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    child.SetSizeDelta(Vector2(0.0f));
    auto& listener = parent.Owner().AddComponent<Resizer>();
    Vector2 childSizeWhenHeard{0.0f};
    const engine::Subscription subscription = parent.DimensionsChanged().Subscribe(
        [&](const Vector2&) { childSizeWhenHeard = child.Size(); });

    parent.SetSizeDelta(Vector2(120.0f, 80.0f));

    ASSERT_EQ(listener.heard.size(), 1u);
    ExpectNear(listener.heard[0], Vector2(120.0f, 80.0f), "heard size");
    ExpectNear(childSizeWhenHeard, Vector2(120.0f, 80.0f), "the child had followed");
    // Changes the position alone, so the count of notices must stay at one.
    parent.SetAnchoredPosition(Vector2(10.0f, 0.0f));
    EXPECT_EQ(listener.heard.size(), 1u) << "a move is no change of size";
}

} // namespace
