/*
 * Checks where GUIGrid and GUITable put the children of a 600 x 400 rect, and when they do it.
 * FastLayoutTest builds the scene; a test adds a layout, sets its fields, adds children and then
 * runs Start or Step, after which Placed gives a child's centre relative to the layout's corner.
 * Settings and children have to be in place before that first Start or Step, because the first
 * layout runs there. Later changes show after Reposition, or after setting repositionNow and
 * running another frame.
 */
#include "gui/layout/GUIGrid.h"
#include "gui/layout/GUITable.h"

#include "tests/engine/ui/UiTestScene.h"
#include "tests/gui/layout/LayoutTestSupport.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// A 600 x 400 layout on the lower-left of an unscaled screen, so its top-left corner is the screen point (0, 400).
class FastLayoutTest : public ::testing::Test
{
protected:
    // Subtracting this corner from a world position makes lower rows more negative: a child
    // centred at (100, 300) on the screen is reported as (100, -100).
    static constexpr Vector2 TopLeft{0.0f, 400.0f};

    FastLayoutTest()
    {
        m_Canvas = &m_Ui.MakeCanvas();
        m_Layout = &tests::UiTestScene::MakeRect(m_Canvas->Owner(), "List", {0, 0}, {600, 400}).Owner();
    }

    // Hooks AfterReposition before the scene runs, so the first layout is counted too. Tests that
    // add their layout component directly leave m_Layouts at 0.
    template <typename Layout>
    Layout& AddLayout()
    {
        auto& layout = m_Layout->AddComponent<Layout>();
        layout.AfterReposition = [this] { ++m_Layouts; };
        return layout;
    }

    // The result keeps creation order, which is also sibling order, so index i matches cell i as
    // long as nothing is sorted or skipped.
    std::vector<engine::RectTransform*> AddChildren(int count, Vector2 size = Vector2(100.0f, 100.0f))
    {
        std::vector<engine::RectTransform*> children;
        for (int i = 0; i < count; ++i)
            children.push_back(&tests::AddFixedChild(*m_Layout, "Item" + std::to_string(i), size));
        return children;
    }

    // The child's centre from the layout's top-left corner, y upward.
    static Vector2 Placed(const engine::RectTransform& child) { return tests::WorldBox(child).Centre() - TopLeft; }

    tests::UiTestScene m_Ui;
    engine::Canvas* m_Canvas = nullptr;
    engine::GameObject* m_Layout = nullptr;
    // Counts layouts that were carried out; a request still waiting for its frame leaves it
    // unchanged.
    int m_Layouts = 0;
};

struct GridCase
{
    // Becomes the suffix of the test's name, so it has to be unique within the suite and made of
    // letters, digits and underscores.
    const char* name;
    zentu::GUIGrid::Arrangement arrangement;
    // How many children fill a row (Horizontal) or a column (Vertical) before the next one begins.
    // Both 0 and -1 mean a single group without a limit.
    int perGroup;
    // Has to match the number of centres, which the test reads by child index without a bounds
    // check.
    int children;
    std::vector<Vector2> centres; // from the layout's top-left, y upward
};

class GridPlacementTest : public FastLayoutTest, public ::testing::WithParamInterface<GridCase>
{
};

// The fields are set before Start because the first layout already reads them. No cell size is
// set, so the expected centres rest on the grid's default cell of 200 x 200.
TEST_P(GridPlacementTest, EachChildIsCentredOnItsCell)
{
    const GridCase& c = GetParam();
    auto& grid = AddLayout<zentu::GUIGrid>();
    grid.m_Arrangement = c.arrangement;
    grid.m_MaxGroupedItems = c.perGroup;
    const auto children = AddChildren(c.children);
    m_Ui.Scene().Start();

    ASSERT_EQ(m_Layouts, 1) << "a grid lays out once when it starts";
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        SCOPED_TRACE("child " + std::to_string(i));
        EXPECT_NEAR(Placed(*children[i]).x, c.centres[i].x, 1e-3f);
        EXPECT_NEAR(Placed(*children[i]).y, c.centres[i].y, 1e-3f);
    }
}

using Arrangement = zentu::GUIGrid::Arrangement;
// A centre is (column + 0.5) * 200 across and (row + 0.5) * 200 down. In RowsOfThree, child 6 has
// row 6 / 3 = 2 and column 0, hence (100, -500); in ColumnsOfTwo, child 3 has column 1 and row 1,
// hence (300, -300). The unlimited cases run to 900, past the layout's own edges: the rect's size
// does not wrap the children.
INSTANTIATE_TEST_SUITE_P(
    Cells, GridPlacementTest,
    ::testing::Values(
        GridCase{"OneRowWhenUnlimited",
                 Arrangement::Horizontal,
                 0,
                 5,
                 {{100, -100}, {300, -100}, {500, -100}, {700, -100}, {900, -100}}},
        GridCase{"OneColumnWhenUnlimitedAndVertical",
                 Arrangement::Vertical,
                 -1,
                 5,
                 {{100, -100}, {100, -300}, {100, -500}, {100, -700}, {100, -900}}},
        GridCase{"RowsOfThree",
                 Arrangement::Horizontal,
                 3,
                 7,
                 {{100, -100}, {300, -100}, {500, -100}, {100, -300}, {300, -300}, {500, -300}, {100, -500}}},
        GridCase{"ColumnsOfTwo",
                 Arrangement::Vertical,
                 2,
                 5,
                 {{100, -100}, {100, -300}, {300, -100}, {300, -300}, {500, -100}}},
        GridCase{"OnePerGroupIsOneColumn", Arrangement::Horizontal, 1, 3, {{100, -100}, {100, -300}, {100, -500}}}),
    [](const ::testing::TestParamInfo<GridCase>& param) { return std::string(param.param.name); });

TEST_F(FastLayoutTest, GridCellsFollowSetUpGridAndAZeroWidthKeepsTheCellWidth)
{
    auto& grid = AddLayout<zentu::GUIGrid>();
    // Two per row in cells of 150 x 80: the second child is centred at 1.5 * 150 = 225, and the
    // third opens the second row at 1.5 * 80 = 120 down.
    grid.SetUpGrid(2, 150.0f, 80.0f);
    const auto children = AddChildren(3, Vector2(40.0f, 40.0f));
    m_Ui.Scene().Start();
    EXPECT_NEAR(Placed(*children[1]).x, 225.0f, 1e-3f);
    EXPECT_NEAR(Placed(*children[2]).y, -120.0f, 1e-3f);

    // A count of 0 removes the limit, so the third child moves up into the first row. Its centre
    // becomes 2.5 * 150 = 375 across and 412 / 2 = 206 down.
    grid.SetUpGrid(0, 0.0f, 412.0f);
    EXPECT_EQ(grid.maxGroupedItems(), 0);
    EXPECT_NEAR(Placed(*children[2]).y, -120.0f, 1e-3f) << "SetUpGrid does not lay out by itself";
    grid.Reposition();
    EXPECT_NEAR(Placed(*children[2]).x, 375.0f, 1e-3f) << "the cell keeps its width of 150";
    EXPECT_NEAR(Placed(*children[2]).y, -206.0f, 1e-3f);
}

// The ordinary child takes the first cell, so the stretched ones belong in the second and third,
// at x 300 and 500. Their size comes from the distance between their anchors, so a layout that
// changed the anchors without making up for it in the size delta would alter their size.
TEST_F(FastLayoutTest, AStretchedChildKeepsItsSizeCentredOnItsCell)
{
    AddLayout<zentu::GUIGrid>();
    AddChildren(1);
    // A quarter of the layout's width, hanging from its top edge, 60 high: stretched across, fixed down.
    auto& wide = m_Layout->CreateChild("Wide").AddComponent<engine::RectTransform>();
    wide.SetAnchors(Vector2(0.0f, 1.0f), Vector2(0.25f, 1.0f));
    wide.SetSizeDelta(Vector2(0.0f, 60.0f));
    // Stretched on both axes: half of the layout's height.
    auto& tall = m_Layout->CreateChild("Tall").AddComponent<engine::RectTransform>();
    // The anchors span 0.1 * 600 = 60 across and 0.5 * 400 = 200 down, and the zero size delta
    // adds nothing to either.
    tall.SetAnchors(Vector2(0.0f, 0.0f), Vector2(0.1f, 0.5f));
    tall.SetSizeDelta(Vector2(0.0f));
    m_Ui.Scene().Start();

    EXPECT_NEAR(Placed(wide).x, 300.0f, 1e-3f);
    EXPECT_NEAR(Placed(wide).y, -100.0f, 1e-3f);
    EXPECT_NEAR(tests::WorldBox(wide).Size().x, 150.0f, 1e-3f);
    EXPECT_NEAR(Placed(tall).x, 500.0f, 1e-3f);
    EXPECT_NEAR(Placed(tall).y, -100.0f, 1e-3f);
    EXPECT_NEAR(tests::WorldBox(tall).Size().x, 60.0f, 1e-3f);
    EXPECT_NEAR(tests::WorldBox(tall).Size().y, 200.0f, 1e-3f);
}

TEST_F(FastLayoutTest, AskingTwiceInAFrameLaysOutOnceInTheNextFrame)
{
    auto& grid = AddLayout<zentu::GUIGrid>();
    const auto children = AddChildren(2);
    // The first step also starts the grid, which accounts for the one layout counted here.
    m_Ui.Scene().Step();
    ASSERT_EQ(m_Layouts, 1);

    // One child per group sends the second child to a new row, from (300, -100) to (100, -300).
    // The field is read when the layout runs, so changing it moves nothing yet.
    grid.m_MaxGroupedItems = 1;
    grid.repositionNow = true;
    grid.repositionNow = true;
    EXPECT_NEAR(Placed(*children[1]).x, 300.0f, 1e-3f) << "nothing moves before the next frame";
    m_Ui.Scene().Step();
    EXPECT_EQ(m_Layouts, 2);
    EXPECT_FALSE(grid.repositionNow);
    EXPECT_NEAR(Placed(*children[1]).x, 100.0f, 1e-3f);
    EXPECT_NEAR(Placed(*children[1]).y, -300.0f, 1e-3f);

    m_Ui.Scene().Step(3);
    EXPECT_EQ(m_Layouts, 2) << "no layout while nobody asks for one";
}

// An early Reposition turns into a pending repositionNow instead of placing children. The position
// (7, -7) is no cell's centre, so any placement would show up.
TEST_F(FastLayoutTest, BeforeItStartsARepositionOnlyAsksForALayout)
{
    auto& grid = AddLayout<zentu::GUIGrid>();
    const auto children = AddChildren(2);
    children[1]->SetAnchoredPosition(Vector2(7.0f, -7.0f));
    grid.Reposition();
    EXPECT_EQ(m_Layouts, 0);
    EXPECT_TRUE(grid.repositionNow);
    EXPECT_EQ(children[1]->AnchoredPosition(), Vector2(7.0f, -7.0f));
}

TEST_F(FastLayoutTest, InactiveChildrenKeepTheirPlaceAndTakeNoCellWhenIgnored)
{
    // With m_IgnoreInactive the cell index advances for active children alone, and the skipped
    // child is not written to at all.
    auto& grid = AddLayout<zentu::GUIGrid>();
    grid.m_IgnoreInactive = true;
    const auto children = AddChildren(3);
    children[1]->SetAnchoredPosition(Vector2(7.0f, -7.0f));
    children[1]->Owner().SetActive(false);
    m_Ui.Scene().Start();

    EXPECT_EQ(children[1]->AnchoredPosition(), Vector2(7.0f, -7.0f));
    EXPECT_NEAR(Placed(*children[2]).x, 300.0f, 1e-3f) << "the third child takes the second cell";

    // Back in the count, the second child reclaims the cell at 300 and pushes the third on to 500.
    children[1]->Owner().SetActive(true);
    grid.Reposition();
    EXPECT_NEAR(Placed(*children[1]).x, 300.0f, 1e-3f);
    EXPECT_NEAR(Placed(*children[2]).x, 500.0f, 1e-3f);
}

TEST_F(FastLayoutTest, ChildrenWithoutARectTakeNoCell)
{
    AddLayout<zentu::GUIGrid>();
    auto& first = tests::AddFixedChild(*m_Layout, "First", Vector2(100.0f));
    // This child has no RectTransform. If it used up a cell, Second would land at 500 instead of
    // 300.
    m_Layout->CreateChild("Sound");
    auto& second = tests::AddFixedChild(*m_Layout, "Second", Vector2(100.0f));
    m_Ui.Scene().Start();
    EXPECT_NEAR(Placed(first).x, 100.0f, 1e-3f);
    EXPECT_NEAR(Placed(second).x, 300.0f, 1e-3f);
}

// Creation order is c, B, a, while the cells follow B, a, c. Placement and hierarchy order are
// separate: m_Sorted affects the cells, and the siblings move once m_SortInHierarchy is set as
// well.
TEST_F(FastLayoutTest, SortedChildrenAreLaidOutByNameAndReorderedOnlyWhenAsked)
{
    auto& grid = AddLayout<zentu::GUIGrid>();
    grid.m_Sorted = true;
    auto& c = tests::AddFixedChild(*m_Layout, "c", Vector2(100.0f));
    auto& b = tests::AddFixedChild(*m_Layout, "B", Vector2(100.0f)); // ordinal: capitals before small letters
    auto& a = tests::AddFixedChild(*m_Layout, "a", Vector2(100.0f));
    m_Ui.Scene().Start();
    EXPECT_NEAR(Placed(b).x, 100.0f, 1e-3f);
    EXPECT_NEAR(Placed(a).x, 300.0f, 1e-3f);
    EXPECT_NEAR(Placed(c).x, 500.0f, 1e-3f);
    EXPECT_EQ(c.GetTransform().SiblingIndex(), 0u) << "the hierarchy keeps its order without m_SortInHierarchy";

    grid.m_SortInHierarchy = true;
    grid.Reposition();
    EXPECT_EQ(b.GetTransform().SiblingIndex(), 0u);
    EXPECT_EQ(a.GetTransform().SiblingIndex(), 1u);
    EXPECT_EQ(c.GetTransform().SiblingIndex(), 2u);
}

// Without a rect of its own the layout has nothing to place children against. It logs an error,
// leaves the child where it was and does not call AfterReposition, so a callback cannot take a
// refused layout for a finished one.
TEST_F(FastLayoutTest, ALayoutOnAnObjectWithoutARectLogsAndChangesNothing)
{
    tests::CapturedLog log;
    engine::GameObject& plain = m_Ui.Scene().Spawn("Plain");
    auto& grid = plain.AddComponent<zentu::GUIGrid>();
    int layouts = 0;
    grid.AfterReposition = [&layouts] { ++layouts; };
    auto& child = tests::AddFixedChild(plain, "Child", Vector2(100.0f));
    child.SetAnchoredPosition(Vector2(3.0f, 4.0f));
    m_Ui.Scene().Start();
    EXPECT_TRUE(log.ContainsError("#GUIGrid#"));
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(child.AnchoredPosition(), Vector2(3.0f, 4.0f));
}

// A derived layout has to supply its own placement. The exception does not come out of Start, so
// the captured log is where it can be seen.
TEST_F(FastLayoutTest, TheBaseLayoutHasNoPlacementOfItsOwn)
{
    tests::CapturedLog log;
    m_Layout->AddComponent<zentu::GUIFastLayout>();
    AddChildren(1);
    m_Ui.Scene().Start();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Not Implemented"))
        << "its first layout throws, and the engine logs it";
}

struct TableCase
{
    const char* name;
    zentu::GUITable::Direction direction;
    // An upper limit rather than a fixed count: fewer children make fewer columns, and 0 gives a
    // single column.
    int columns;
    // The gap between neighbouring columns (x) and rows (y); none is added before the first.
    Vector2 padding;
    std::vector<Vector2> sizes;
    std::vector<Vector2> centres; // from the layout's top-left, y upward
};

class TablePlacementTest : public FastLayoutTest, public ::testing::WithParamInterface<TableCase>
{
};

// Children are added one by one because their sizes differ, unlike those from AddChildren. A child
// is centred in its cell on both axes and not enlarged to fill it.
TEST_P(TablePlacementTest, ColumnsAndRowsTakeTheSizeOfTheirLargestChild)
{
    const TableCase& c = GetParam();
    auto& table = AddLayout<zentu::GUITable>();
    table.m_Direction = c.direction;
    table.m_Columns = c.columns;
    table.m_Padding = c.padding;
    std::vector<engine::RectTransform*> children;
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
        children.push_back(&tests::AddFixedChild(*m_Layout, "Item" + std::to_string(i), c.sizes[i]));
    m_Ui.Scene().Start();

    for (std::size_t i = 0; i < children.size(); ++i)
    {
        SCOPED_TRACE("child " + std::to_string(i));
        EXPECT_NEAR(Placed(*children[i]).x, c.centres[i].x, 1e-3f);
        EXPECT_NEAR(Placed(*children[i]).y, c.centres[i].y, 1e-3f);
        EXPECT_NEAR(tests::WorldBox(*children[i]).Size().x, c.sizes[i].x, 1e-3f) << "a child keeps its size";
    }
}

using Direction = zentu::GUITable::Direction;
// In TwoColumnsWithPadding the columns are 40 and 60 wide and the first row is 30 high. The second
// child's centre is 40 + 10 + 60 / 2 = 80 across; the third's is 30 + 5 + 10 / 2 = 40 down.
// Direction::Up mirrors the same distances above the top edge.
INSTANTIATE_TEST_SUITE_P(
    Cells, TablePlacementTest,
    ::testing::Values(
        // Three columns asked for, two children: two columns of one row.
        TableCase{"FewerChildrenThanColumns", Direction::Down, 3, {0, 0}, {{40, 20}, {60, 30}}, {{20, -15}, {70, -15}}},
        // No columns: each child in its own row, all centred on the widest child's column.
        TableCase{
            "OneColumnCentredOnTheWidest", Direction::Down, 0, {0, 0}, {{10, 10}, {30, 20}}, {{15, -5}, {15, -20}}},
        TableCase{"TwoColumnsWithPadding",
                  Direction::Down,
                  2,
                  {10, 5},
                  {{40, 20}, {60, 30}, {20, 10}},
                  {{20, -15}, {80, -15}, {20, -40}}},
        // Up: the first row stands on the top edge, later rows above it.
        TableCase{"UpStacksRowsAboveTheTopEdge",
                  Direction::Up,
                  2,
                  {10, 5},
                  {{40, 20}, {60, 30}, {20, 10}},
                  {{20, 15}, {80, 15}, {20, 40}}}),
    [](const ::testing::TestParamInfo<TableCase>& param) { return std::string(param.param.name); });

TEST_F(FastLayoutTest, ATableReadsTheChildrenSizesAtEachLayout)
{
    auto& table = AddLayout<zentu::GUITable>();
    const auto children = AddChildren(2, Vector2(10.0f, 10.0f));
    m_Ui.Scene().Start();
    EXPECT_NEAR(Placed(*children[1]).y, -15.0f, 1e-3f);

    // The first row grows from 10 to 50 high, so its centre moves to 25 down and the second
    // child's to 50 + 10 / 2 = 55. Sizes remembered from the first layout would leave both where
    // they were.
    children[0]->SetSizeDelta(Vector2(10.0f, 50.0f));
    table.repositionNow = true;
    m_Ui.Scene().Step();
    EXPECT_NEAR(Placed(*children[0]).y, -25.0f, 1e-3f);
    EXPECT_NEAR(Placed(*children[1]).y, -55.0f, 1e-3f);
}

// The fixed child makes the column 40 wide and the first row 20 high. The 30 wide row is therefore
// centred at 20 across and 20 + 20 / 2 = 30 down, and keeps the size its anchors give it.
TEST_F(FastLayoutTest, AStretchedTableChildFillsItsPlaceAcrossTheCell)
{
    AddLayout<zentu::GUITable>();
    AddChildren(1, Vector2(40.0f, 20.0f));
    auto& row = m_Layout->CreateChild("Row").AddComponent<engine::RectTransform>();
    row.SetAnchors(Vector2(0.0f, 0.0f), Vector2(0.05f, 0.05f)); // 30 x 20 of the 600 x 400 layout
    row.SetSizeDelta(Vector2(0.0f));
    m_Ui.Scene().Start();
    EXPECT_NEAR(Placed(row).x, 20.0f, 1e-3f) << "centred in the column of 40";
    EXPECT_NEAR(Placed(row).y, -30.0f, 1e-3f);
    EXPECT_NEAR(tests::WorldBox(row).Size().x, 30.0f, 1e-3f);
    EXPECT_NEAR(tests::WorldBox(row).Size().y, 20.0f, 1e-3f);
}

} // namespace
