/*
 * Runs the pooled lists inside a 300 x 400 scroll view and compares what they rent, return and
 * place with figures worked out by hand or by RowsInView. Typically a test adds a list to the
 * content, sets its fields, calls Initialize with callbacks into RowPool, then scrolls by moving
 * the content and stepping the scene. RowPool records the traffic, and the assertions read it from
 * there. The view's lower-left corner is the origin, so its top edge is at y = 400 and a point d
 * below the top of unscrolled content is at 400 - d.
 */
#include "gui/layout/GUIPooledGrid.h"
#include "gui/layout/GUIPooledGridSlow.h"
#include "gui/layout/GUIPooledTable.h"

#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"

#include "tests/engine/ui/UiTestScene.h"
#include "tests/gui/layout/LayoutTestSupport.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// The item the screens rent for a slot: it shows one record.
class RecordRow final : public engine::Component
{
    ENGINE_TYPE(RecordRow)

public:
    // Written by RowPool::Rent at each binding and left in place on return, so a returned row
    // still names the record it last showed.
    int record = -1;
};

// A screen's pool of rows: rented rows come out of an off-screen parent, returned ones go back to it inactive.
// It notes every binding and every return, and what is out at any time.
class RowPool
{
public:
    explicit RowPool(engine::GameObject& parent)
        : m_Parent(&parent)
    {
    }

    // Idle rows are reused last in, first out, and a new one is created only when none is idle, so
    // created is the peak number of rows out at once. A reused row comes out inactive, as Return
    // left it: activating it is left to the list.
    engine::GameObject* Rent(int record)
    {
        engine::GameObject* row = nullptr;
        if (!m_Idle.empty())
        {
            row = m_Idle.back();
            m_Idle.pop_back();
        }
        else
        {
            row = &m_Parent->CreateChild("Row");
            row->AddComponent<engine::RectTransform>();
            row->AddComponent<RecordRow>();
            ++created;
        }
        row->GetComponent<RecordRow>()->record = record;
        binds.push_back(record);
        out.insert(row);
        return row;
    }

    // The record is noted before the row goes idle, since the next Rent overwrites it. The erase
    // doubles as a check: it removes nothing for a row returned twice or never rented, and the
    // test then fails.
    void Return(engine::GameObject& row)
    {
        returned.push_back(row.GetComponent<RecordRow>()->record);
        EXPECT_EQ(out.erase(&row), 1u) << "a row handed back that was not out";
        row.GetTransform().SetParent(&m_Parent->GetTransform(), false);
        row.SetActive(false);
        m_Idle.push_back(&row);
    }

    // The records shown now.
    [[nodiscard]] std::multiset<int> Shown() const
    {
        std::multiset<int> records;
        for (const engine::GameObject* row : out)
            records.insert(row->GetComponent<RecordRow>()->record);
        return records;
    }

    // The rows now rented and not yet returned. The scene owns the rows; the pool keeps plain
    // pointers to them.
    std::set<engine::GameObject*> out;
    std::vector<int> binds;
    std::vector<int> returned;
    int created = 0;

private:
    // The off-screen object that new rows are created under and returned rows are moved back to.
    engine::GameObject* m_Parent;
    std::vector<engine::GameObject*> m_Idle;
};

// A 300 x 400 scroll view on the screen's lower-left corner, clamped and without inertia, whose content carries
// the list.
class PooledListTest : public ::testing::Test
{
protected:
    PooledListTest()
    {
        engine::Canvas& canvas = m_Ui.MakeCanvas();
        engine::GameObject& view = tests::UiTestScene::MakeRect(canvas.Owner(), "Scroll", {0, 0}, {300, 400}).Owner();
        view.AddComponent<engine::RectMask>();
        m_Scroll = &view.AddComponent<engine::ScrollView>();
        m_Scroll->inertia = false;
        m_Scroll->movementType = engine::ScrollMovement::Clamped;
        m_Content = &view.CreateChild("Content").AddComponent<engine::RectTransform>();
        // The content spans the view's width and hangs from its top edge. With the pivot on the
        // top edge, a change of height extends the content downwards and leaves its top where it
        // is.
        m_Content->SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
        m_Content->SetPivot(Vector2(0.5f, 1.0f));
        m_Scroll->content = engine::Handle<engine::RectTransform>(*m_Content);
        m_Viewport = view.GetTransform().Rect();
        m_Pool = std::make_unique<RowPool>(m_Ui.Scene().Spawn("OffScreen"));
    }

    // Only the scroll view is wired here. Arrangement, sizes and paddings keep their defaults
    // until the test sets them, which it does before calling Initialize.
    template <typename List>
    List& AddList()
    {
        auto& list = m_Content->Owner().AddComponent<List>();
        list.m_Scrollview = engine::Handle<engine::ScrollView>(*m_Scroll);
        return list;
    }

    // The callback captures the fixture and looks up m_Pool at each call. The slot index serves as
    // the record, so slot 4 is expected to show record 4.
    zentu::GUIPooledLayout::PooledItem Rent()
    {
        return [this](int index) { return m_Pool->Rent(index); };
    }
    zentu::GUIPooledLayout::ReturnItem Return()
    {
        return [this](engine::GameObject& row) { m_Pool->Return(row); };
    }

    // Moves the content so that its top edge stands offset units above the view's top edge, and runs the frame
    // in which the scroll view reports it.
    void ScrollTo(float offset)
    {
        // The offset is absolute, not added to the last one: the shift is the wanted top edge less
        // the present one. After ScrollTo(100), ScrollTo(100.5) moves the content by 0.5.
        const float shift = 400.0f + offset - tests::WorldBox(*m_Content).max.y;
        m_Content->SetAnchoredPosition(m_Content->AnchoredPosition() + Vector2(0.0f, shift));
        m_Ui.Scene().Step();
    }
    // Moves the content distance units to the left.
    void ScrollRight(float distance)
    {
        m_Content->SetAnchoredPosition(m_Content->AnchoredPosition() - Vector2(distance, 0.0f));
        m_Ui.Scene().Step();
    }

    // The records of a vertical list of rows rowHeight high (perRow to a row, from the content's top edge) that
    // meet the view, touching edges included, with the content's top edge offset above the view's top.
    static std::multiset<int> RowsInView(int count, int perRow, float rowHeight, float offset)
    {
        std::multiset<int> records;
        for (int i = 0; i < count; ++i)
        {
            const float top = 400.0f + offset - rowHeight * static_cast<float>(i / perRow);
            const float bottom = top - rowHeight;
            if (bottom <= 400.0f && top >= 0.0f)
                records.insert(i);
        }
        return records;
    }

    tests::UiTestScene m_Ui;
    engine::ScrollView* m_Scroll = nullptr;
    engine::RectTransform* m_Content = nullptr;
    engine::RectTransform* m_Viewport = nullptr;
    std::unique_ptr<RowPool> m_Pool;
};

// Each slot bound once per appearance: between two bindings of a record the list handed its row back.
void ExpectEachAppearanceBoundOnce(const std::vector<int>& binds, const std::vector<int>& returned)
{
    std::map<int, int> bound;
    for (int record : binds)
        ++bound[record];
    std::map<int, int> handedBack;
    for (int record : returned)
        ++handedBack[record];
    for (const auto& [record, times] : bound)
    {
        // A record that was never handed back is absent from the map, and the lookup gives 0 for
        // it.
        const int back = handedBack[record];
        EXPECT_TRUE(times == back || times == back + 1)
            << "record " << record << " was bound " << times << " times and handed back " << back << " times";
    }
}

TEST_F(PooledListTest, AGridOfAThousandScrolledEndToEndHoldsOnlyTheRecordsInView)
{
    auto& grid = AddList<zentu::GUIPooledGrid>();
    grid.m_Arrangement = zentu::GUIGrid::Arrangement::Vertical;
    grid.m_MaxGroupedItems = 3;
    grid.m_ItemHeight = 100.0f;
    m_Ui.Scene().Step();
    grid.Initialize(1000, Rent(), Return());

    EXPECT_NEAR(m_Content->Size().y, 33400.0f, 1e-2f) << "334 rows of 100";
    // The view holds four rows; the fifth touches its bottom edge and counts.
    EXPECT_EQ(m_Pool->Shown(), RowsInView(1000, 3, 100.0f, 0.0f));
    EXPECT_EQ(m_Pool->Shown().size(), 15u);

    std::set<int> everShown;
    // Steps of 70 are shorter than a row, so the offsets fall at many points within a row and also
    // exactly on row edges, as at 700. The last one is 32970, so the end at 33000 is visited
    // separately after the loop.
    for (float offset = 0.0f; offset <= 33000.0f; offset += 70.0f)
    {
        ScrollTo(offset);
        SCOPED_TRACE("scrolled " + std::to_string(offset));
        const std::multiset<int> shown = m_Pool->Shown();
        ASSERT_EQ(shown, RowsInView(1000, 3, 100.0f, offset));
        everShown.insert(shown.begin(), shown.end());
        // Probing each of the 1000 slots at each step would be slow, so every 97th is taken. As 97
        // leaves 1 when divided by 3, successive probes fall in different columns.
        for (int slot = 0; slot < 1000; slot += 97)
        {
            engine::GameObject* item = grid.GetItemOnIndex(slot);
            if (shown.count(slot) == 0)
            {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetComponent<RecordRow>()->record, slot) << "the slot holds its own record";
        }
    }
    ScrollTo(33000.0f);
    const std::multiset<int> atTheEnd = m_Pool->Shown();
    everShown.insert(atTheEnd.begin(), atTheEnd.end());
    EXPECT_EQ(everShown.size(), 1000u) << "every record came into view on the way down";
    // Six rows of three is the most that can meet the view, when one row touches its top edge and
    // another its bottom edge. Creating more would mean that returned rows were not being reused.
    EXPECT_LE(m_Pool->created, 18) << "rows are reused through the pool";
    ExpectEachAppearanceBoundOnce(m_Pool->binds, m_Pool->returned);
}

TEST_F(PooledListTest, HeldItemsArePlacedOnTheirCellsAndActive)
{
    auto& grid = AddList<zentu::GUIPooledGrid>();
    grid.m_Arrangement = zentu::GUIGrid::Arrangement::Vertical;
    grid.m_MaxGroupedItems = 3;
    grid.m_TopLeftOffset = 20.0f;
    grid.m_BottomRightOffset = 30.0f;
    m_Ui.Scene().Step();
    // Seven items at three to a row need three rows, the last holding one. With the default height
    // of 200 that gives 20 + 600 + 30 = 650.
    grid.Initialize(7, Rent(), Return());

    EXPECT_NEAR(m_Content->Size().y, 650.0f, 1e-3f) << "three rows of 200 between the two offsets";
    // Slot 4 is row 1, column 1. Its row starts 20 + 200 = 220 below the top, and its column is
    // the second 100 of the 300 wide content.
    engine::GameObject* fifth = grid.GetItemOnIndex(4);
    ASSERT_NE(fifth, nullptr);
    EXPECT_TRUE(fifth->ActiveSelf());
    EXPECT_EQ(fifth->GetTransform().Parent(), &m_Content->GetTransform());
    const tests::Box box = tests::WorldBox(*fifth->GetTransform().Rect());
    EXPECT_NEAR(box.min.x, 100.0f, 1e-3f) << "the middle third of the width";
    EXPECT_NEAR(box.max.x, 200.0f, 1e-3f);
    EXPECT_NEAR(box.max.y, 400.0f - 220.0f, 1e-3f);
    EXPECT_NEAR(box.min.y, 400.0f - 420.0f, 1e-3f);
    EXPECT_EQ(grid.GetItemOnIndex(6), nullptr) << "the third row starts at 420 below the top, out of view";
    // One past the last slot and a negative index both give null instead of failing.
    EXPECT_EQ(grid.GetItemOnIndex(7), nullptr);
    EXPECT_EQ(grid.GetItemOnIndex(-1), nullptr);
}

TEST_F(PooledListTest, AHorizontalGridPutsColumnsSideBySide)
{
    auto& grid = AddList<zentu::GUIPooledGrid>();
    grid.m_Arrangement = zentu::GUIGrid::Arrangement::Horizontal;
    grid.m_MaxGroupedItems = 2;
    grid.m_ItemWidth = 120.0f;
    grid.m_TopLeftOffset = 10.0f;
    m_Ui.Scene().Step();
    // Here the group limit is the number of cells in a column, filled from the top down: slots 0
    // and 1 are the first column, 2 and 3 the second. Nine items need five columns, the last half
    // full.
    grid.Initialize(9, Rent(), Return());

    EXPECT_NEAR(m_Content->Size().x, 10.0f + 5 * 120.0f, 1e-3f);
    // Columns at 10..130, 130..250, 250..370: the third runs past the view's right edge at 300, the fourth not.
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{0, 1, 2, 3, 4, 5}));
    const tests::Box second = tests::WorldBox(*grid.GetItemOnIndex(1)->GetTransform().Rect());
    EXPECT_NEAR(second.min.y, 0.0f, 1e-3f) << "the second cell of a column is its lower half";
    EXPECT_NEAR(second.max.y, 200.0f, 1e-3f);
    EXPECT_NEAR(second.min.x, 10.0f, 1e-3f);
}

TEST_F(PooledListTest, ATableStacksItemsOfTheirOwnSizesBetweenItsPaddings)
{
    auto& table = AddList<zentu::GUIPooledTable>();
    table.m_ItemPadding = Vector2(0.0f, 5.0f);
    table.m_TablePadding = Vector2(0.0f, 10.0f);
    m_Ui.Scene().Step();
    const std::vector<Vector2> sizes{{200, 40}, {100, 60}};
    // Item padding applies on both sides of an item and table padding at both ends of the list: 10
    // + (5 + 40 + 5) + (5 + 60 + 5) + 10 = 140. The first item therefore starts at 15, and the
    // second at 55 + 5 + 5 = 65.
    table.Initialize(2, Rent(), Return(), [&sizes](int index) { return sizes[static_cast<std::size_t>(index)]; });

    EXPECT_NEAR(m_Content->Size().y, 140.0f, 1e-3f);
    const tests::Box first = tests::WorldBox(*table.GetItemOnIndex(0)->GetTransform().Rect());
    const tests::Box second = tests::WorldBox(*table.GetItemOnIndex(1)->GetTransform().Rect());
    EXPECT_NEAR(first.max.y, 400.0f - 15.0f, 1e-3f);
    EXPECT_NEAR(first.min.y, 400.0f - 55.0f, 1e-3f);
    EXPECT_NEAR(second.max.y, 400.0f - 65.0f, 1e-3f);
    EXPECT_NEAR(second.min.y, 400.0f - 125.0f, 1e-3f);
    EXPECT_NEAR(first.Centre().x, 150.0f, 1e-3f) << "centred across the list";
    EXPECT_NEAR(second.Size().x, 100.0f, 1e-3f) << "the item takes the size the callback gave";
}

TEST_F(PooledListTest, ARowTableScrollsSideways)
{
    auto& table = AddList<zentu::GUIPooledTable>();
    table.m_Direction = zentu::GUIPooledTable::Direction::Right;
    table.m_ItemPadding = Vector2(10.0f, 0.0f);
    m_Ui.Scene().Step();
    // Along this direction each item takes 10 + 80 + 10 = 100, so item i starts at 100 * i + 10.
    table.Initialize(50, Rent(), Return(), [](int) { return Vector2(80.0f, 50.0f); });

    EXPECT_NEAR(m_Content->Size().x, 50 * 100.0f, 1e-3f);
    // Items at 10..90, 110..190, 210..290, 310..390: three in the 300 wide view.
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{0, 1, 2}));
    const tests::Box third = tests::WorldBox(*table.GetItemOnIndex(2)->GetTransform().Rect());
    EXPECT_NEAR(third.min.x, 210.0f, 1e-3f);
    EXPECT_NEAR(third.Centre().y, 200.0f, 1e-3f) << "centred on the content's height";

    // The jump is longer than the view, so no item stays in view: 0 to 2 must all go back and 10
    // to 12 be bound in the same frame.
    ScrollRight(1000.0f);
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{10, 11, 12})) << "items 1010..1290 are in view";
    ExpectEachAppearanceBoundOnce(m_Pool->binds, m_Pool->returned);
}

TEST_F(PooledListTest, ASlotTouchingTheViewportsEdgeKeepsOrGetsItsItem)
{
    auto& table = AddList<zentu::GUIPooledTable>();
    m_Ui.Scene().Step();
    table.Initialize(20, Rent(), Return(), [](int) { return Vector2(100.0f, 100.0f); });
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{0, 1, 2, 3, 4})) << "item 4's top edge is the view's bottom edge";

    // Exactly at 100 both edges are touched, by item 0 above and item 5 below, so six items are
    // held in a view four items high. Half a unit further only item 0 is let go.
    ScrollTo(100.0f);
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{0, 1, 2, 3, 4, 5})) << "item 0's bottom edge is the view's top";
    ScrollTo(100.5f);
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{1, 2, 3, 4, 5}));
}

TEST_F(PooledListTest, ListDataThatShrinksWhileScrolledHandsEverythingBackFirst)
{
    auto& table = AddList<zentu::GUIPooledTable>();
    m_Ui.Scene().Step();
    int oldReturns = 0;
    table.Initialize(
        100, Rent(),
        [this, &oldReturns](engine::GameObject& row) {
            ++oldReturns;
            m_Pool->Return(row);
        },
        [](int) { return Vector2(300.0f, 50.0f); });
    // Rows 39 to 48 meet the view here, ten in all, and none of these indices exists in the
    // shorter list set next.
    ScrollTo(2000.0f);
    ASSERT_EQ(m_Pool->Shown(), RowsInView(100, 1, 50.0f, 2000.0f));
    const std::size_t heldBefore = m_Pool->out.size();
    // Cleared so that the count covers only the returns made by the second Initialize, not those
    // of the scrolling before it.
    oldReturns = 0;

    std::vector<int> asked;
    table.Initialize(
        10,
        [this, &asked](int index) {
            asked.push_back(index);
            return m_Pool->Rent(index);
        },
        Return(), [](int) { return Vector2(300.0f, 50.0f); });

    EXPECT_EQ(static_cast<std::size_t>(oldReturns), heldBefore) << "every held row went back through the old callback";
    EXPECT_NEAR(m_Content->Size().y, 500.0f, 1e-3f);
    EXPECT_EQ(m_Pool->Shown(), RowsInView(10, 1, 50.0f, 0.0f)) << "the shorter list is shown from its top";
    // Exactly the rows in view from the top, once each and in order. Row 8 starts at 400 and
    // touches the bottom edge; row 9 is not asked for. An index outside this list would mean that
    // the old scroll offset was still in use while renting.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(table.GetItemOnIndex(10), nullptr);

    // Later frames must change nothing: the content has just shrunk from 5000 to 500 under a
    // scrolled view, and a late scroll report must not swap rows or reach the old callback.
    m_Ui.Scene().Step(3);
    EXPECT_EQ(m_Pool->Shown(), RowsInView(10, 1, 50.0f, 0.0f));
    EXPECT_EQ(oldReturns, static_cast<int>(heldBefore)) << "the old callback is not called again";
}

TEST_F(PooledListTest, AnEmptyListShrinksToItsPaddingsAndCallsNothing)
{
    auto& table = AddList<zentu::GUIPooledTable>();
    table.m_TablePadding = Vector2(0.0f, 12.0f);
    m_Ui.Scene().Step();
    // One counter serves the rent, return and size callbacks, so a call to any of them shows up.
    int calls = 0;
    const auto rent = [&calls](int) -> engine::GameObject* {
        ++calls;
        return nullptr;
    };
    table.Initialize(
        0, rent, [&calls](engine::GameObject&) { ++calls; },
        [&calls](int) {
            ++calls;
            return Vector2(10.0f);
        });
    m_Ui.Scene().Step(2);
    EXPECT_NEAR(m_Content->Size().y, 24.0f, 1e-3f);
    EXPECT_EQ(calls, 0);

    // The grid goes on the same content as the table and sets its height anew, from 24 to 20 + 30
    // = 50. Its return callback may be empty because there is nothing to hand back.
    auto& grid = AddList<zentu::GUIPooledGrid>();
    grid.m_Arrangement = zentu::GUIGrid::Arrangement::Vertical;
    grid.m_TopLeftOffset = 20.0f;
    grid.m_BottomRightOffset = 30.0f;
    grid.Initialize(0, rent, {});
    EXPECT_NEAR(m_Content->Size().y, 50.0f, 1e-3f);
    EXPECT_EQ(calls, 0);
}

TEST_F(PooledListTest, ASlotWhoseItemIsRefusedIsAskedAgainAtTheNextPass)
{
    auto& table = AddList<zentu::GUIPooledTable>();
    m_Ui.Scene().Step();
    // Captured by reference, so clearing it later changes the answer of the callback the list
    // already holds.
    bool refuse = true;
    std::vector<int> asked;
    table.Initialize(
        3,
        [this, &refuse, &asked](int index) -> engine::GameObject* {
            asked.push_back(index);
            return refuse ? nullptr : m_Pool->Rent(index);
        },
        Return(), [](int) { return Vector2(100.0f, 50.0f); });
    // A refusal leaves its slot empty and does not end the pass: the slots after it are still
    // asked.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(table.GetItemOnIndex(0), nullptr);

    refuse = false;
    // A one unit scroll keeps all three slots in view. They are asked again because they hold
    // nothing, not because they have just appeared.
    ScrollTo(1.0f);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_NE(table.GetItemOnIndex(0), nullptr);
}

TEST_F(PooledListTest, ATableWithoutASizeCallbackSaysSoAndShowsItemsOfNoSize)
{
    tests::CapturedLog log;
    auto& table = AddList<zentu::GUIPooledTable>();
    m_Ui.Scene().Step();
    table.Initialize(3, Rent(), Return(), {});
    EXPECT_TRUE(log.ContainsError("no size callback"));
    EXPECT_NEAR(m_Content->Size().y, 0.0f, 1e-3f);
    // All three lie at y = 400 with no height, and touching edges count as in view, so the missing
    // sizes do not keep the items from being rented.
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{0, 1, 2})) << "items of no size at the view's top edge touch it";
}

TEST_F(PooledListTest, MakeEmptyHandsBackTheItemsWithoutDeactivatingThem)
{
    auto& grid = AddList<zentu::GUIPooledGrid>();
    m_Ui.Scene().Step();
    std::vector<engine::GameObject*> handedBack;
    // This callback only notes the row and bypasses RowPool::Return, which would deactivate it.
    // The active state checked below is therefore the one the list left.
    grid.Initialize(4, Rent(), [&handedBack](engine::GameObject& row) { handedBack.push_back(&row); });
    ASSERT_EQ(m_Pool->out.size(), 2u) << "two columns of 200 meet the 300 wide view";
    grid.MakeEmpty();
    ASSERT_EQ(handedBack.size(), 2u);
    for (const engine::GameObject* row : handedBack)
        EXPECT_TRUE(row->ActiveSelf()) << "the pool takes the row as it is";
    EXPECT_EQ(grid.GetItemOnIndex(0), nullptr);
    EXPECT_EQ(grid.NumberOfItems(), 0);

    // Moving the content would make a list that still listens run another pass. The unchanged
    // count shows that nothing more is handed back.
    ScrollTo(-10.0f);
    EXPECT_EQ(handedBack.size(), 2u) << "an empty list hears the scroll view no more";
}

TEST_F(PooledListTest, AListWithoutAScrollViewSaysSo)
{
    tests::CapturedLog log;
    // Added directly instead of through AddList, which would have set the scroll view. Initialize
    // then logs the error and rents nothing.
    auto& grid = m_Content->Owner().AddComponent<zentu::GUIPooledGrid>();
    grid.Initialize(5, Rent(), Return());
    EXPECT_TRUE(log.ContainsError("no scroll view"));
    EXPECT_TRUE(m_Pool->out.empty());
}

// Adds a slow grid to the same view: two items to a row, rows 150 high, with separate rects for
// the space above and below them.
class SlowGridTest : public PooledListTest
{
protected:
    zentu::GUIPooledGridSlow& AddSlowGrid()
    {
        auto& grid = m_Content->Owner().AddComponent<zentu::GUIPooledGridSlow>();
        grid.m_Scrollview = engine::Handle<engine::ScrollView>(*m_Scroll);
        grid.m_Arrangement = zentu::GUIGrid::Arrangement::Vertical;
        grid.m_MaxGroupedItems = 2;
        grid.m_ItemHeight = 150.0f;
        grid.m_TopLeftOffset = 20.0f;
        grid.m_BottomRightOffset = 30.0f;
        // The padding rects are children of the content itself. The grid is expected to size and
        // place them from its two offsets: 20 high at the top, and 30 high below the last row.
        m_Top = &m_Content->Owner().CreateChild("Top").AddComponent<engine::RectTransform>();
        m_Bottom = &m_Content->Owner().CreateChild("Bottom").AddComponent<engine::RectTransform>();
        grid.m_TopLeftPadding = engine::Handle<engine::RectTransform>(*m_Top);
        grid.m_BottomRightPadding = engine::Handle<engine::RectTransform>(*m_Bottom);
        return grid;
    }

    engine::RectTransform* m_Top = nullptr;
    engine::RectTransform* m_Bottom = nullptr;
};

TEST_F(SlowGridTest, EachSlotHasAHolderAndItemsGoIntoTheHoldersInView)
{
    auto& grid = AddSlowGrid();
    // Set before Initialize, which is when items are put into their holders.
    grid.m_ItemStretch = true;
    m_Ui.Scene().Step();
    // Five items at two to a row make three rows, so the bottom padding starts at 20 + 450 = 470
    // and ends at 500.
    grid.Initialize(5, Rent(), Return());

    // Three rows of 150 (the last one partial) between the two paddings.
    EXPECT_NEAR(m_Content->Size().y, 20.0f + 450.0f + 30.0f, 1e-3f);
    EXPECT_NEAR(tests::WorldBox(*m_Bottom).max.y, 400.0f - 470.0f, 1e-3f);
    EXPECT_NEAR(tests::WorldBox(*m_Bottom).min.y, 400.0f - 500.0f, 1e-3f);
    EXPECT_NEAR(tests::WorldBox(*m_Top).min.y, 380.0f, 1e-3f);

    // Rows at 20..170, 170..320 and 320..470 below the top: the third runs past the view's bottom at 400.
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{0, 1, 2, 3, 4}));
    engine::GameObject* third = grid.GetItemOnIndex(2);
    ASSERT_NE(third, nullptr);
    const engine::Transform* holder = third->GetTransform().Parent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Owner().Name(), "Item 02");
    const tests::Box cell = tests::WorldBox(*holder->Rect());
    const tests::Box box = tests::WorldBox(*third->GetTransform().Rect());
    EXPECT_NEAR(box.min.x, cell.min.x, 1e-3f) << "a stretched item fills its holder";
    EXPECT_NEAR(box.max.y, cell.max.y, 1e-3f);

    grid.MakeEmpty();
    EXPECT_TRUE(m_Pool->out.empty());
    // Destruction is deferred, so the holder can still be read here as long as no frame runs after
    // MakeEmpty. The content's height must already leave the holders out.
    EXPECT_TRUE(holder->Owner().IsPendingDestroy());
    EXPECT_NEAR(m_Content->Size().y, 50.0f, 1e-3f) << "no slots: the paddings alone";
}

TEST_F(SlowGridTest, AnUnstretchedItemSitsOneUnitFromItsAnchorsAndScrollingSwapsItems)
{
    auto& grid = AddSlowGrid();
    m_Ui.Scene().Step();
    // Forty items make twenty rows, so the content is long enough to scroll by 1000. Slots 0 to 5
    // are in view at first, and none of them is left after the jump.
    grid.Initialize(40, Rent(), Return());
    engine::GameObject* first = grid.GetItemOnIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTransform().Rect()->AnchoredPosition(), Vector2(1.0f));

    ScrollTo(1000.0f);
    // Rows of 150 from 20 below the top: rows 6..9 meet the view from 1000 to 1400 below it.
    EXPECT_EQ(m_Pool->Shown(), (std::multiset<int>{12, 13, 14, 15, 16, 17, 18, 19}));
    ExpectEachAppearanceBoundOnce(m_Pool->binds, m_Pool->returned);
}

} // namespace
