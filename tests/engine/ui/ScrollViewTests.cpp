/*
 * Drives a scroll view with simulated pointer input and checks where its content ends up. The
 * fixture builds one view and one list, subscribes to position changes and runs a frame; each test
 * then drags, taps or sets the position and reads the content's anchored position. Pointer calls
 * move the content at once, while change reports, the spring back and the glide need frames to
 * run. A normalized position of 1 is the top of the list and 0 its bottom, so it falls as the
 * content's y grows.
 */
#include "engine/ui/ScrollView.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectMask.h"

#include "tests/engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using engine::Vector2;

// A 200 x 200 view on the screen's lower-left corner over a 200 x 600 list hanging from its top, with a 50-high
// button as the list's first row.
class ScrollViewTest : public ::testing::Test
{
protected:
    // The subscription is made before the first Step so that the report of that frame lands in
    // m_Reported. Inertia is off to make a drag end exactly where the pointer put it; the test
    // that needs it turns it back on.
    ScrollViewTest()
    {
        engine::Canvas& canvas = m_Ui.MakeCanvas();
        engine::Image& background = tests::UiTestScene::MakeImage(canvas.Owner(), "Scroll", {0, 0}, {200, 200});
        engine::GameObject& view = background.Owner();
        view.AddComponent<engine::RectMask>();
        m_Scroll = &view.AddComponent<engine::ScrollView>();
        m_Scroll->inertia = false;

        m_Content = &view.CreateChild("Content").AddComponent<engine::RectTransform>();
        // Anchored along the parent's top edge with the pivot at its own top, the content takes
        // the view's width plus a size delta of 0, and its anchored y is 0 while its top meets the
        // view's top.
        m_Content->SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
        m_Content->SetPivot(Vector2(0.5f, 1.0f));
        m_Content->SetSizeDelta(Vector2(0.0f, 600.0f));
        m_Scroll->content = engine::Handle<engine::RectTransform>(*m_Content);

        auto& row = m_Content->Owner().CreateChild("Row").AddComponent<engine::RectTransform>();
        row.SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
        row.SetPivot(Vector2(0.5f, 1.0f));
        row.SetSizeDelta(Vector2(0.0f, 50.0f));
        row.Owner().AddComponent<engine::Image>();
        m_Row = &row.Owner().AddComponent<engine::Button>();
        m_Row->AddClickListener([this] { ++m_RowClicks; });

        m_Subscription = m_Scroll->PositionChanged().Subscribe([this](const Vector2& at) { m_Reported.push_back(at); });
        m_Ui.Scene().Step();
    }

    // Goes through a halfway point so that the drag has a move to begin with and another to
    // continue. No frame runs in between, so whatever a test reads right after it is the effect of
    // the pointer alone.
    void Drag(Vector2 from, Vector2 to)
    {
        m_Ui.Press(from);
        m_Ui.MoveTo(from + (to - from) * 0.5f);
        m_Ui.MoveTo(to);
        m_Ui.Release(to);
    }

    tests::UiTestScene m_Ui;
    engine::ScrollView* m_Scroll = nullptr;
    engine::RectTransform* m_Content = nullptr;
    engine::Button* m_Row = nullptr;
    int m_RowClicks = 0;
    std::vector<Vector2> m_Reported;
    // Declared after m_Reported, so it is destroyed first, while the vector its callback writes to
    // still exists.
    engine::Subscription m_Subscription;
};

// The list is 600 high in a view of 200, which hides 400. Dragging up by 100 leaves 1 - 100 / 400
// = 0.75, and a position of 0 puts the content at y = 400.
TEST_F(ScrollViewTest, ADragMovesTheListAndTheNormalizedPositionIsReported)
{
    ASSERT_EQ(m_Reported.size(), 1u) << "the first frame reports where the list stands";
    EXPECT_FLOAT_EQ(m_Reported[0].y, 1.0f) << "hanging from the top";
    EXPECT_FLOAT_EQ(m_Reported[0].x, 0.0f) << "as wide as the view: nothing to scroll sideways";

    // Starts at y = 50, well below the row, which fills y from 150 to 200.
    Drag({100, 50}, {100, 150});
    EXPECT_NEAR(m_Content->AnchoredPosition().y, 100.0f, 1e-3f) << "the list follows the finger up";
    EXPECT_FLOAT_EQ(m_Content->AnchoredPosition().x, 0.0f);
    m_Ui.Scene().Step();
    ASSERT_EQ(m_Reported.size(), 2u);
    EXPECT_NEAR(m_Reported[1].y, 0.75f, 1e-4f) << "100 of the 400 hidden units scrolled";
    EXPECT_NEAR(m_Scroll->VerticalNormalizedPosition(), 0.75f, 1e-4f);

    m_Ui.Scene().Step();
    EXPECT_EQ(m_Reported.size(), 2u) << "nothing moved, nothing reported";

    m_Scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(m_Content->AnchoredPosition().y, 400.0f, 1e-3f) << "the list's bottom on the view's bottom";
    m_Ui.Scene().Step();
    ASSERT_EQ(m_Reported.size(), 3u);
    EXPECT_NEAR(m_Reported[2].y, 0.0f, 1e-4f);
}

// The second gesture ends one unit from where it began and still on the row, so comparing press
// and release points would count it as a click. It must fail to click because the move to 195
// started a drag.
TEST_F(ScrollViewTest, AButtonInTheListClicksOnATapButNotWhenADragBeginsOnIt)
{
    m_Ui.Tap({100, 180});
    EXPECT_EQ(m_RowClicks, 1);

    m_Ui.Press({100, 180});
    m_Ui.MoveTo({100, 195});
    m_Ui.MoveTo({100, 181});
    m_Ui.Release({100, 181});
    EXPECT_EQ(m_RowClicks, 1) << "the drag took the press away from the button";
}

TEST_F(ScrollViewTest, PastItsEndAnElasticListFollowsLessAndSpringsBack)
{
    Drag({100, 150}, {100, 50});
    // Read before any frame has run, so the spring has not yet pulled the list back.
    const float shown = m_Content->AnchoredPosition().y;
    EXPECT_LT(shown, -1.0f) << "it went past its top";
    EXPECT_GT(shown, -100.0f) << "but less far than the finger";

    m_Ui.Scene().Advance(1.0);
    EXPECT_NEAR(m_Content->AnchoredPosition().y, 0.0f, 0.5f) << "back at its top";
    EXPECT_NEAR(m_Scroll->VerticalNormalizedPosition(), 1.0f, 2e-3f);

    m_Scroll->movementType = engine::ScrollMovement::Clamped;
    Drag({100, 150}, {100, 50});
    EXPECT_NEAR(m_Content->AnchoredPosition().y, 0.0f, 1e-3f) << "a clamped list stops at its end";
}

// Here frames run between the moves, because a velocity needs time to pass: 25 units a frame over
// four frames, from 20 to 120. The list has moved about 100 of its 400 by then, which leaves room
// for the glide.
TEST_F(ScrollViewTest, WithInertiaAThrownListGlidesOnAndComesToRest)
{
    m_Scroll->inertia = true;
    m_Scroll->movementType = engine::ScrollMovement::Clamped;
    m_Ui.Press({100, 20});
    for (int frame = 1; frame <= 4; ++frame)
    {
        m_Ui.Scene().Step();
        m_Ui.MoveTo({100, 20.0f + 25.0f * static_cast<float>(frame)});
    }
    // Lets a frame see the last move before the finger lifts.
    m_Ui.Scene().Step();
    m_Ui.Release({100, 120});
    const float released = m_Content->AnchoredPosition().y;
    EXPECT_GT(m_Scroll->Velocity().y, 0.0f) << "it was thrown upward";

    m_Ui.Scene().Step();
    EXPECT_GT(m_Content->AnchoredPosition().y, released) << "it glides on after the finger lifts";
    m_Ui.Scene().Advance(5.0);
    EXPECT_FLOAT_EQ(m_Scroll->Velocity().y, 0.0f) << "and comes to rest";
    EXPECT_LE(m_Content->AnchoredPosition().y, 400.0f + 1e-3f) << "never past its end";
}

} // namespace
