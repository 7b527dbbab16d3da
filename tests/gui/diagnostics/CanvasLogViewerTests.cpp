/*
 * Builds a log viewer from live game objects and drives it with lines written through the engine
 * log. The constructor starts the log module and loads the row template; MakeViewer then wires the
 * objects together and returns a viewer that is still hidden, and Show switches it on or off.
 * Lines travel from the log into the module's entries, and from there into the toggles of the
 * filter grid and the rows of the pooled table, which the helpers read back. A change made to a
 * toggle or arriving from another thread needs a world step before the table reflects it, while
 * showing the viewer rebuilds it within the call.
 */
#include "gui/diagnostics/LogModule.h"
#include "gui/diagnostics/viewers/GUILogDisplay.h"
#include "gui/diagnostics/viewers/GUILogRecord.h"
#include "gui/diagnostics/viewers/LogFilterToggle.h"
#include "gui/layout/GUIGrid.h"
#include "gui/layout/GUIPooledTable.h"

#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/engine/content/ResourcesTestContent.h"

#include "engine/base/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateLoader.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::Vector2;

// A record row: the message above the stack trace, both as wide as the row.
constexpr const char* RecordTemplate = R"({
    "assetType": "Template",
    "root": {
        "name": "Record",
        "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                                 "sizeDelta": [900, 0]}},
            {"type": "GUILogRecord", "fields": {"m_Message": "message", "m_StackTrace": "trace"}}
        ],
        "children": [
            {"name": "Message", "id": "message", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                     "sizeDelta": [0, 0]}},
                {"type": "Label", "fields": {"fontSize": 20}}]},
            {"name": "Trace", "id": "trace", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                     "sizeDelta": [0, 0]}},
                {"type": "Label", "fields": {"fontSize": 10}}]}
        ]
    }
})";

// The canvas viewer as the system menu carries it, built over the core scene's log module on a 1000 x 600
// screen: a send button, the filter grid with its first toggle, the scrolling record area with its pooled table
// and its 20-wide scroll bar, and an off-screen parent for the measuring row.
class CanvasLogViewerTest : public ::testing::Test
{
protected:
    CanvasLogViewerTest()
    {
        // The world takes ownership of the interface system through the unique_ptr; m_Ui is only a
        // borrowed pointer to it.
        m_Ui = m_World->Test().GetWorld().SetSystem(std::make_unique<engine::UISystem>());
        m_Ui->GetScreen().Set(1000, 600, 160.0f);
        // The cap of 500 leaves room for the 300 lines of the burst test, which expects not one of
        // them to be pushed out by newer ones.
        tests::LoadCoreScene(*m_World, [](tests::CoreSceneParts& core) {
            core.AddGameModule<zentu::LogModule>("LogModule").m_MaxLogEntryCount = 500;
        });
        m_Module = m_World->TryResolveInCoreScene<zentu::LogModule>();
        if (m_Module == nullptr)
            throw std::logic_error("the module manager did not bind the log module");
        // The module begins to capture in its first frame, so this step has to come before a test
        // writes a line. Because it is done here, tests may log even before they make the viewer.
        m_World->Step();

        m_Content.Write("GUI/LogRecord.json", RecordTemplate);
        engine::RegisterUiComponents(m_Types);
        // The template names its components by type string, so the record type has to be
        // registered, along with the interface types, before Load reads the template further down.
        m_Types.Register<zentu::GUILogRecord>();
        m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
        // The loader gets both the world's scenes and the type registry; without this registration
        // Resources would have no way to build an engine::Template from the file.
        engine::RegisterTemplateType(*m_Resources, m_World->Test().GetWorld().Scenes(), m_Types);
        m_Record = m_Resources->Load<engine::Template>("GUI/LogRecord");
        if (!m_Record)
            throw std::logic_error("the record template did not load");
    }

    // Adds a rect whose size is the span of its anchors plus sizeDelta. Anchors (0, 0) to (1, 1)
    // with a delta of 0 therefore fill the parent, while equal anchors make the delta the size
    // itself. The pivot is left as it was; callers that need another one chain SetPivot on the
    // returned reference.
    static engine::RectTransform& Rect(engine::GameObject& object, Vector2 anchorMin, Vector2 anchorMax,
                                       Vector2 sizeDelta)
    {
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.SetAnchors(anchorMin, anchorMax);
        rect.SetSizeDelta(sizeDelta);
        return rect;
    }

    // Builds the canvas and everything below it, fills in the viewer's handles and runs one frame.
    // A width of 0 means the full screen. The call overwrites the fixture's pointers to the
    // canvas, button, grid, record area and table, so the helpers look at the viewer made last.
    zentu::GUILogDisplay& MakeViewer(float width = 0.0f)
    {
        engine::GameObject& canvas = m_World->Test().Spawn("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        m_Canvas = &canvas;

        engine::GameObject& root = canvas.CreateChild("LogDisplay");
        // The whole screen, or a strip of the given width at its left.
        if (width > 0.0f)
            Rect(root, Vector2(0.0f), Vector2(0.0f, 1.0f), Vector2(width, 0.0f)).SetPivot(Vector2(0.0f, 0.5f));
        else
            Rect(root, Vector2(0.0f), Vector2(1.0f), Vector2(0.0f));
        auto& group = root.AddComponent<engine::CanvasGroup>();
        auto& viewer = root.AddComponent<zentu::GUILogDisplay>();
        viewer.m_CanvasGroup = engine::Handle<engine::CanvasGroup>(group);

        engine::GameObject& send = root.CreateChild("Send");
        Rect(send, Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f), Vector2(200.0f, 80.0f)).SetPivot(Vector2(0.0f, 1.0f));
        send.AddComponent<engine::Image>();
        m_Send = &send.AddComponent<engine::Button>();
        engine::GameObject& sendText = send.CreateChild("Text");
        Rect(sendText, Vector2(0.0f), Vector2(1.0f), Vector2(0.0f));
        viewer.m_SendLogsButton = engine::Handle<engine::Button>(*m_Send);
        viewer.m_SendLogsText = engine::Handle<engine::Label>(sendText.AddComponent<engine::Label>());

        engine::GameObject& filters = root.CreateChild("Filters");
        Rect(filters, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(0.0f, 300.0f)).SetPivot(Vector2(0.0f, 1.0f));
        m_Grid = &filters.AddComponent<zentu::GUIGrid>();
        viewer.m_FilterGrid = engine::Handle<zentu::GUIGrid>(*m_Grid);
        engine::GameObject& filter = filters.CreateChild("Filter");
        auto& filterRect = Rect(filter, Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f), Vector2(100.0f, 100.0f));
        filter.AddComponent<engine::Image>();
        // This is the one toggle that exists until the viewer is first shown. Afterwards the
        // number of toggles equals the number of log types, so it must not remain as an extra one.
        auto& toggle = filter.AddComponent<zentu::LogFilterToggle>();
        toggle.toggle = engine::Handle<engine::Toggle>(filter.AddComponent<engine::Toggle>());
        toggle.m_Item = engine::Handle<engine::RectTransform>(filterRect);
        engine::GameObject& filterText = filter.CreateChild("Text");
        Rect(filterText, Vector2(0.0f), Vector2(1.0f), Vector2(0.0f));
        toggle.m_Text = engine::Handle<engine::Label>(filterText.AddComponent<engine::Label>());
        viewer.m_FilterToggle = engine::Handle<zentu::LogFilterToggle>(toggle);

        engine::GameObject& records = root.CreateChild("Records");
        m_Records = &Rect(records, Vector2(0.0f), Vector2(1.0f), Vector2(0.0f));
        records.AddComponent<engine::Image>();
        records.AddComponent<engine::RectMask>();
        auto& scroll = records.AddComponent<engine::ScrollView>();
        // With no inertia and with clamped movement the content stays at the position a test
        // scrolls it to, instead of coasting on during the steps that follow.
        scroll.inertia = false;
        scroll.movementType = engine::ScrollMovement::Clamped;
        engine::GameObject& content = records.CreateChild("Content");
        auto& contentRect = content.AddComponent<engine::RectTransform>();
        scroll.content = engine::Handle<engine::RectTransform>(contentRect);
        m_Table = &content.AddComponent<zentu::GUIPooledTable>();
        m_Table->m_Scrollview = engine::Handle<engine::ScrollView>(scroll);
        viewer.m_PooledTable = engine::Handle<zentu::GUIPooledTable>(*m_Table);
        viewer.m_ScrollViewParent = engine::Handle<engine::RectTransform>(*m_Records);
        engine::GameObject& bar = records.CreateChild("Bar");
        // Anchored to the right edge over the full height, the bar is 20 wide. The viewer takes
        // that width off the rows: 1000 - 20 = 980.
        viewer.m_ScrollWidthTransform =
            engine::Handle<engine::RectTransform>(Rect(bar, Vector2(1.0f, 0.0f), Vector2(1.0f), Vector2(20.0f, 0.0f)));

        engine::GameObject& outOfScreen = canvas.CreateChild("OutOfScreen");
        Rect(outOfScreen, Vector2(0.0f), Vector2(0.0f), Vector2(100.0f)).SetAnchoredPosition(Vector2(-5000.0f));
        viewer.m_OutOfScreen = engine::Handle<engine::GameObject>(outOfScreen);
        viewer.m_GUILogRecordPrefab = m_Record;

        // The module is passed in by hand, after the handles are set and before the viewer's first
        // frame, so that this frame finds everything it needs in place.
        viewer.Construct(*m_Module);
        m_World->Step();
        return viewer;
    }

    // ShowHide takes no argument and acts on m_Showed, so the flag has to be set first.
    static void Show(zentu::GUILogDisplay& viewer, bool shown)
    {
        viewer.m_Showed = shown;
        viewer.ShowHide();
    }

    // The filter toggles under the grid, by their labels.
    [[nodiscard]] std::vector<zentu::LogFilterToggle*> Filters() const
    {
        std::vector<zentu::LogFilterToggle*> filters;
        m_Grid->Owner().GetComponentsInChildren(filters, true);
        return filters;
    }
    // Finds a toggle by its label and gives null when there is none, which the tests use to tell
    // that a type has no toggle yet. Toggles without a label are skipped.
    [[nodiscard]] zentu::LogFilterToggle* Filter(const std::string& type) const
    {
        for (zentu::LogFilterToggle* filter : Filters())
        {
            if (const engine::Label* label = filter->m_Text.Get(); label != nullptr && label->Text() == type)
                return filter;
        }
        return nullptr;
    }
    // The messages of the rows the table holds now.
    [[nodiscard]] std::multiset<std::string> RowMessages() const
    {
        // A multiset keeps equal messages apart, since the same line can be logged more than once.
        std::multiset<std::string> messages;
        for (int i = 0; i < m_Table->NumberOfItems(); ++i)
        {
            // The table is pooled, so an item that is scrolled out of view may have no row and
            // comes back as null. The result can therefore hold fewer messages than NumberOfItems
            // reports.
            if (engine::GameObject* row = m_Table->GetItemOnIndex(i))
                messages.insert(row->GetComponent<zentu::GUILogRecord>()->m_Message.Get()->Text());
        }
        return messages;
    }
    // Counts in the module's entries and not in the rows, so a line lost during capture can be
    // told from one that the table failed to show.
    [[nodiscard]] int EntriesOfType(const std::string& type) const
    {
        int count = 0;
        for (const auto& entry : m_Module->logEntries())
            count += entry->type() == type ? 1 : 0;
        return count;
    }

    // Declared first and so destroyed last: the resources below were registered with this world's
    // scenes, and the loaded template goes before either of them.
    std::unique_ptr<tests::CoreTestWorld> m_World = std::make_unique<tests::CoreTestWorld>();
    engine::UISystem* m_Ui = nullptr;
    zentu::LogModule* m_Module = nullptr;
    tests::ResourcesTestContent m_Content;
    // Handed to the template loader of m_Resources, and declared before it so that it outlives it.
    engine::ComponentRegistry m_Types;
    std::unique_ptr<engine::Resources> m_Resources;
    std::shared_ptr<engine::Template> m_Record;
    // This pointer and those below are borrowed from objects the world owns, and are null until
    // MakeViewer has run.
    engine::GameObject* m_Canvas = nullptr;
    engine::Button* m_Send = nullptr;
    zentu::GUIGrid* m_Grid = nullptr;
    engine::RectTransform* m_Records = nullptr;
    zentu::GUIPooledTable* m_Table = nullptr;
};

TEST_F(CanvasLogViewerTest, ItStartsHiddenAndShowsAToggleForEachTypeAndARowForEachEntry)
{
    // Both lines are written before the viewer exists, so their rows can only come from the
    // entries the module has stored, not from an announcement heard later.
    ENGINE_LOG("#Wave# the first wave");
    ENGINE_LOG_WARNING("a warning");
    auto& viewer = MakeViewer();
    EXPECT_FLOAT_EQ(viewer.m_CanvasGroup.Get()->alpha, 0.0f);
    EXPECT_FALSE(viewer.m_CanvasGroup.Get()->blocksRaycasts);
    EXPECT_EQ(Filters().size(), 1u) << "no toggles before it is first shown";
    EXPECT_EQ(m_Table->NumberOfItems(), 0);

    Show(viewer, true);
    EXPECT_FLOAT_EQ(viewer.m_CanvasGroup.Get()->alpha, 1.0f);
    ASSERT_NE(Filter("Wave"), nullptr);
    ASSERT_NE(Filter("Warning"), nullptr);
    EXPECT_EQ(Filters().size(), m_Module->logTypes().size());
    EXPECT_TRUE(Filter("Wave")->isOn());
    EXPECT_EQ(m_Table->NumberOfItems(), static_cast<int>(m_Module->logEntries().size()));
    // Nothing has been scrolled yet, so the first item must have a live row; its parent has to be
    // the table's own transform for the scroll view to move it.
    EXPECT_EQ(m_Table->GetItemOnIndex(0)->GetTransform().Parent(), &m_Table->GetTransform());

    // Five columns of 200 across the 1000-wide viewer; the records start below the filter rows.
    EXPECT_EQ(m_Grid->maxGroupedItems(), 5);
    // Rounds up to whole rows of five: 5 toggles give (5 + 4) / 5 = 1 and 6 give (6 + 4) / 5 = 2.
    // The top of the record area then lies at -200 or -300, measured down from the top of the
    // viewer.
    const auto rows = static_cast<float>((Filters().size() + 4) / 5);
    EXPECT_FLOAT_EQ(m_Records->OffsetMax().y, -(100.0f * rows + 100.0f));
}

TEST_F(CanvasLogViewerTest, ARowShowsItsLineAsWrittenAndIsAsTallAsItsTexts)
{
    ENGINE_LOG("#Wave# <b>not bold</b>");
    auto& viewer = MakeViewer();
    Show(viewer, true);
    // Gives the layout a frame before any size is read.
    m_World->Step();
    const int last = m_Table->NumberOfItems() - 1;
    engine::GameObject* row = m_Table->GetItemOnIndex(last);
    if (row == nullptr)
    {
        // The newest line is at the table's end: scroll there.
        m_Table->m_Scrollview.Get()->SetVerticalNormalizedPosition(0.0f);
        // Setting the scroll position alone does not hand out a row; the table needs a frame to
        // fill the part that has come into view.
        m_World->Step();
        row = m_Table->GetItemOnIndex(last);
    }
    ASSERT_NE(row, nullptr);
    const auto* record = row->GetComponent<zentu::GUILogRecord>();
    engine::Label& message = *record->m_Message.Get();
    EXPECT_EQ(message.Text(), engine::EscapeRichText("#Wave# <b>not bold</b>")) << "log lines are outside text";
    const float messageHeight = message.Rect()->Size().y;
    // The template gives both texts a height of 0, so a greater value shows that the text was
    // measured.
    EXPECT_GT(messageHeight, 0.0f);
    EXPECT_NEAR(row->GetTransform().Rect()->Size().y, messageHeight + record->m_StackTrace.Get()->Rect()->Size().y,
                1e-3f);
    // The template's own width is 900, so 980 can only come from fitting the row to the viewer.
    EXPECT_NEAR(row->GetTransform().Rect()->Size().x, 980.0f, 1e-3f) << "the viewer's width less the scroll bar";
}

TEST_F(CanvasLogViewerTest, ABurstFromAnotherThreadIsShownWithoutALineLost)
{
    auto& viewer = MakeViewer();
    Show(viewer, true);
    std::thread burst([] {
        for (int i = 0; i < 300; ++i)
            ENGINE_LOG("#Burst# line ", i);
    });
    // Joining first puts all 300 lines into the module before the main thread goes on, which makes
    // the counts below exact.
    burst.join();
    // Lines from another thread are announced on the main thread during a step. Without one the
    // viewer would not yet know of them.
    m_World->Step(3);
    EXPECT_EQ(EntriesOfType("Burst"), 300);
    EXPECT_EQ(m_Table->NumberOfItems(), static_cast<int>(m_Module->logEntries().size()));
    ASSERT_NE(Filter("Burst"), nullptr) << "a type first met while shown gets its toggle";
    EXPECT_TRUE(Filter("Burst")->isOn());
}

TEST_F(CanvasLogViewerTest, ATypeSwitchedOffLeavesTheTable)
{
    for (int i = 0; i < 5; ++i)
        ENGINE_LOG("#Noise# ", i);
    ENGINE_LOG("#Keep# kept");
    auto& viewer = MakeViewer();
    Show(viewer, true);
    // Starting the scene may have logged lines of its own, so the checks compare with this count
    // and not with a fixed number.
    const int all = m_Table->NumberOfItems();

    Filter("Noise")->isOn(false);
    // The table follows a switched toggle in the next frame, not inside isOn.
    m_World->Step();
    EXPECT_EQ(m_Table->NumberOfItems(), all - 5);
    // This looks only at items that have a row at the moment; the count above covers those out of
    // view.
    for (const std::string& message : RowMessages())
        EXPECT_EQ(message.find("#Noise#"), std::string::npos);

    // Switching off filters the display and leaves the module's entries alone, so switching on
    // again brings back the same five lines.
    Filter("Noise")->isOn(true);
    m_World->Step();
    EXPECT_EQ(m_Table->NumberOfItems(), all);
}

TEST_F(CanvasLogViewerTest, AHiddenViewerDoesNotRebuild)
{
    auto& viewer = MakeViewer();
    Show(viewer, true);
    Show(viewer, false);
    // Taken after hiding: the table keeps the rows it had, and the count must stay the same while
    // lines arrive.
    const int shown = m_Table->NumberOfItems();
    ENGINE_LOG("#Later# while hidden");
    m_World->Step(2);
    EXPECT_EQ(m_Table->NumberOfItems(), shown);
    EXPECT_EQ(Filter("Later"), nullptr);

    Show(viewer, true);
    // There is no step between Show and this check, so showing must itself catch up with what was
    // logged in the meantime.
    EXPECT_NE(Filter("Later"), nullptr);
    EXPECT_EQ(m_Table->NumberOfItems(), shown + 1);
}

TEST_F(CanvasLogViewerTest, ANarrowViewerKeepsOneFilterColumn)
{
    MakeViewer(150.0f);
    // The strip is narrower than the 200-wide columns seen on the full screen. The column count
    // stops at 1 instead of falling to 0, and the single item is narrowed to 150 / 1 = 150. The
    // viewer is not shown here, so the grid is laid out while hidden too.
    EXPECT_EQ(m_Grid->maxGroupedItems(), 1);
    EXPECT_FLOAT_EQ(m_Grid->m_ItemWidth, 150.0f);
}

TEST_F(CanvasLogViewerTest, SendingSaysUnderWhichIdTheLogsWent)
{
    auto& viewer = MakeViewer();
    int sent = 0;
    m_Module->sendLogsAction = [&sent] { ++sent; };
    // The hook above only counts, so the id the label should name is set beforehand.
    m_Module->logId = "log-7";
    Show(viewer, true);
    const engine::Label& label = *viewer.m_SendLogsText.Get();
    EXPECT_EQ(label.Text(), "Send logs to database");

    // Click calls the button directly, with no pointer input and no step, so the label has to
    // change within the call.
    m_Send->Click();
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(viewer.logsSent());
    EXPECT_EQ(label.Text(), "Logs sent: log-7");

    Show(viewer, false);
    Show(viewer, true);
    // Hiding and showing again clears the sent state, which makes another send possible, but not
    // the text that tells the user the id.
    EXPECT_FALSE(viewer.logsSent());
    EXPECT_EQ(label.Text(), "Logs sent: log-7") << "the label stays until the next send";
}

TEST_F(CanvasLogViewerTest, ItPutsItselfAboveASiblingAddedAfterIt)
{
    auto& viewer = MakeViewer();
    // A new child goes to the end of the sibling list and so lies over the viewer until the viewer
    // moves itself.
    engine::GameObject& dialog = m_Canvas->CreateChild("Dialog");
    dialog.AddComponent<engine::RectTransform>();
    m_World->Step();
    EXPECT_NE(viewer.GetTransform().SiblingIndex() + 1, m_Canvas->ChildCount()) << "not at once";
    m_World->Step(3);
    // Being last means that index + 1 equals the child count: with LogDisplay, OutOfScreen and
    // Dialog under the canvas, the viewer ends at index 2, and 2 + 1 = 3.
    EXPECT_EQ(viewer.GetTransform().SiblingIndex() + 1, m_Canvas->ChildCount());
}

} // namespace
