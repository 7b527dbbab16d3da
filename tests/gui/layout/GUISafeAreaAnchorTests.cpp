#include "gui/layout/GUISafeAreaAnchor.h"

#include "tests/engine/ui/UiTestScene.h"
#include "tests/gui/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using engine::Vector2;

// A 1280 x 720 landscape screen at canvas scale 1, so layout units are pixels.
class SafeAreaTest : public ::testing::Test
{
protected:
    SafeAreaTest() { m_Canvas = &m_Ui.MakeCanvas(); }

    // 200 x 100 in the middle of the screen: the box (540, 310) to (740, 410).
    engine::RectTransform& FixedElement()
    {
        return tests::AddFixedChild(m_Canvas->Owner(), "Panel", Vector2(200.0f, 100.0f), Vector2(0.5f));
    }
    // Stretched over the whole screen.
    engine::RectTransform& StretchedElement()
    {
        auto& rect = m_Canvas->Owner().CreateChild("Backdrop").AddComponent<engine::RectTransform>();
        rect.SetAnchors(Vector2(0.0f), Vector2(1.0f));
        rect.SetSizeDelta(Vector2(0.0f));
        return rect;
    }

    zentu::GUISafeAreaAnchor& Anchor(engine::RectTransform& rect, bool left, bool right, bool top, bool bottom,
                                     bool updateWhenRotate = false)
    {
        auto& anchor = rect.Owner().AddComponent<zentu::GUISafeAreaAnchor>();
        anchor.moveLeft = left;
        anchor.moveRight = right;
        anchor.moveTop = top;
        anchor.moveBottom = bottom;
        anchor.m_UpdateWhenRotate = updateWhenRotate;
        return anchor;
    }

    void SetSafeArea(engine::Rect area) { m_Ui.Ui().GetScreen().SetSafeArea(area); }

    tests::UiTestScene m_Ui;
    engine::Canvas* m_Canvas = nullptr;
};

struct SideCase
{
    const char* name;
    bool stretched;
    bool left;
    bool right;
    bool top;
    bool bottom;
    Vector2 min; // the element's box afterwards
    Vector2 max;
};

class SafeAreaSideTest : public SafeAreaTest, public ::testing::WithParamInterface<SideCase>
{
};

// Insets: left 44, right 20, top 30, bottom 10.
TEST_P(SafeAreaSideTest, EachChosenSideFollowsItsInset)
{
    const SideCase& c = GetParam();
    SetSafeArea(engine::Rect{44.0f, 10.0f, 1280.0f - 64.0f, 720.0f - 40.0f});
    engine::RectTransform& rect = c.stretched ? StretchedElement() : FixedElement();
    zentu::GUISafeAreaAnchor& anchor = Anchor(rect, c.left, c.right, c.top, c.bottom);
    m_Ui.Scene().Start();

    const tests::Box box = tests::WorldBox(rect);
    EXPECT_NEAR(box.min.x, c.min.x, 1e-3f);
    EXPECT_NEAR(box.min.y, c.min.y, 1e-3f);
    EXPECT_NEAR(box.max.x, c.max.x, 1e-3f);
    EXPECT_NEAR(box.max.y, c.max.y, 1e-3f);

    anchor.CheckSides();
    const tests::Box again = tests::WorldBox(rect);
    EXPECT_NEAR(again.min.x, box.min.x, 1e-3f) << "a second run for the same screen changes nothing";
    EXPECT_NEAR(again.max.y, box.max.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, SafeAreaSideTest,
    ::testing::Values(SideCase{"FixedLeft", false, true, false, false, false, {584, 310}, {784, 410}},
                      SideCase{"FixedRight", false, false, true, false, false, {520, 310}, {720, 410}},
                      SideCase{"FixedTop", false, false, false, true, false, {540, 280}, {740, 380}},
                      SideCase{"FixedBottom", false, false, false, false, true, {540, 320}, {740, 420}},
                      // Both sides of an axis: the size shrinks by both insets and the sides still move by theirs,
                      // so the centre goes 44 - 20 to the right and 10 - 30 up.
                      SideCase{"FixedAllSides", false, true, true, true, true, {596, 310}, {732, 370}},
                      SideCase{"StretchedLeft", true, true, false, false, false, {44, 0}, {1280, 720}},
                      SideCase{"StretchedRight", true, false, true, false, false, {0, 0}, {1260, 720}},
                      SideCase{"StretchedTop", true, false, false, true, false, {0, 0}, {1280, 690}},
                      SideCase{"StretchedBottom", true, false, false, false, true, {0, 10}, {1280, 720}},
                      SideCase{"StretchedAllSidesIsTheSafeArea", true, true, true, true, true, {44, 10}, {1260, 690}}),
    [](const ::testing::TestParamInfo<SideCase>& param) { return std::string(param.param.name); });

TEST_F(SafeAreaTest, WithoutCutOutsNothingMoves)
{
    engine::RectTransform& rect = FixedElement();
    zentu::GUISafeAreaAnchor& anchor = Anchor(rect, true, true, true, true, true);
    m_Ui.Scene().Start();
    m_Ui.Scene().Step();
    anchor.CheckSides();
    EXPECT_EQ(rect.AnchoredPosition(), Vector2(0.0f));
    EXPECT_EQ(rect.SizeDelta(), Vector2(200.0f, 100.0f));
}

TEST_F(SafeAreaTest, ARotationUndoesTheOldInsetAndAppliesTheNewOne)
{
    // A 44-pixel cut-out on the left of the landscape screen.
    SetSafeArea(engine::Rect{44.0f, 0.0f, 1236.0f, 720.0f});
    engine::RectTransform& rect = FixedElement();
    Anchor(rect, true, false, false, false, true);
    m_Ui.Scene().Start();
    EXPECT_NEAR(rect.AnchoredPosition().x, 44.0f, 1e-3f);

    // A quarter turn takes the cut-out to the bottom edge: the left inset is 0, and the element goes back.
    m_Ui.Ui().GetScreen().Rotate();
    m_Ui.Scene().Step();
    EXPECT_NEAR(rect.AnchoredPosition().x, 0.0f, 1e-3f);

    // Another quarter turn puts it on the right, which this element does not follow.
    m_Ui.Ui().GetScreen().Rotate();
    m_Ui.Scene().Step();
    EXPECT_NEAR(rect.AnchoredPosition().x, 0.0f, 1e-3f);

    // And the full turn brings it back to the left.
    m_Ui.Ui().GetScreen().Rotate();
    m_Ui.Scene().Step();
    m_Ui.Ui().GetScreen().Rotate();
    m_Ui.Scene().Step();
    EXPECT_NEAR(rect.AnchoredPosition().x, 44.0f, 1e-3f);
}

TEST_F(SafeAreaTest, WithoutUpdateWhenRotateARotationChangesNothing)
{
    SetSafeArea(engine::Rect{44.0f, 0.0f, 1236.0f, 720.0f});
    engine::RectTransform& rect = FixedElement();
    Anchor(rect, true, false, false, false, false);
    m_Ui.Scene().Start();
    m_Ui.Ui().GetScreen().Rotate();
    m_Ui.Scene().Step();
    EXPECT_NEAR(rect.AnchoredPosition().x, 44.0f, 1e-3f);
}

TEST_F(SafeAreaTest, AStretchedElementHearsItsOwnSizeChange)
{
    SetSafeArea(engine::Rect{0.0f, 0.0f, 1280.0f, 690.0f});
    engine::RectTransform& rect = StretchedElement();
    Anchor(rect, false, false, true, false, true);
    m_Ui.Scene().Start();
    EXPECT_NEAR(tests::WorldBox(rect).max.y, 690.0f, 1e-3f);

    // A taller screen without a notch: the element takes the whole height again.
    m_Ui.Ui().GetScreen().Set(1280, 800, 160.0f);
    m_Ui.Scene().Step();
    EXPECT_NEAR(tests::WorldBox(rect).max.y, 800.0f, 1e-3f);
}

} // namespace
