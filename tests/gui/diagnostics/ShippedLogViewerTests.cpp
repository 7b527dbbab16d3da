/*
 * Runs the shipped system-menu scene without a window and checks that its two log viewers work as
 * authored. The fixture copies the content, starts the GUI world, loads the scene and finds the
 * viewers; if the module, the scene or a viewer is missing it throws, so the tests use those
 * pointers unchecked. The tests log some lines, play the corner gesture as an input script and
 * then compare what the viewers show with the log, and the positions of their parts with each
 * other.
 */
#include "gui/diagnostics/LogModule.h"
#include "gui/diagnostics/viewers/GUILogDisplay.h"
#include "gui/diagnostics/viewers/GUILogDisplayOnGUI.h"
#include "gui/diagnostics/viewers/GUILogRecord.h"
#include "gui/diagnostics/viewers/LogFilterToggle.h"
#include "gui/layout/GUIGrid.h"
#include "gui/layout/GUIPooledTable.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/base/Log.h"
#include "engine/input/InputScript.h"
#include "engine/loop/HeadlessBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// The shipped system-menu scene, its templates and texts, over a core scene with the log and GUI modules, on the
// headless 1280 x 720 screen.
class ShippedLogViewerTest : public ::testing::Test
{
protected:
    ShippedLogViewerTest()
    {
        // The files have to be in place before Start and LoadNow, so that the content can be
        // found.
        m_Gui.CopyShipped("GUI");
        m_Gui.CopyShipped("GUIReferences");
        m_Gui.CopyShipped("Localizations/en.txt");
        m_Gui.CopyShipped("Scenes/zentuSystemMenuScene.json");
        m_Gui.Start();
        m_Module = m_Gui.World().TryResolveInCoreScene<zentu::LogModule>();
        m_Scene = m_Gui.World().Scenes().LoadNow("zentuSystemMenuScene");
        if (m_Module == nullptr || m_Scene == nullptr)
            throw std::logic_error("the log module or the shipped system-menu scene is missing");
        m_Gui.Step();
        m_Gui.StepUntilIdle();
        m_Viewer = Find<zentu::GUILogDisplay>();
        m_Immediate = Find<zentu::GUILogDisplayOnGUI>();
        if (m_Viewer == nullptr || m_Immediate == nullptr)
            throw std::logic_error("the shipped system-menu scene carries no log viewers");
    }

    // Returns the component only if the scene holds exactly one, so a second viewer stops the
    // fixture just as a missing one does. Inactive objects are searched too: the immediate-mode
    // viewer sits on one.
    template <typename T>
    [[nodiscard]] T* Find() const
    {
        std::vector<T*> found;
        m_Scene->FindComponents(found, true);
        return found.size() == 1 ? found.front() : nullptr;
    }

    [[nodiscard]] engine::UISystem& Ui() const { return *m_Gui.World().Test().GetWorld().System<engine::UISystem>(); }

    // One finger in each bottom corner of the screen for 0.7 s, then both lifted.
    void HoldBothBottomCorners()
    {
        const Vector2 screen = Ui().GetScreen().Size();
        // 42 frames of 1/60 s make the 0.7 s, past the half second that the gesture needs. Frame 0
        // is Began, 1 to 41 are Stationary and 42 is Ended, so the script has 43 frames.
        constexpr int Frames = 42;
        engine::InputScript script;
        for (int frame = 0; frame <= Frames; ++frame)
        {
            const engine::TouchPhase phase = frame == 0        ? engine::TouchPhase::Began
                                             : frame == Frames ? engine::TouchPhase::Ended
                                                               : engine::TouchPhase::Stationary;
            std::vector<engine::Touch> touches;
            for (const Vector2& at : {Vector2(20.0f, 20.0f), Vector2(screen.x - 20.0f, 20.0f)})
            {
                engine::Touch touch;
                // The list's size before the push gives 0 for the left finger and 1 for the right
                // one in each frame, so a finger keeps its id from press to release.
                touch.fingerId = static_cast<int>(touches.size());
                touch.position = at;
                touch.phase = phase;
                touches.push_back(touch);
            }
            script.frames.push_back({frame, touches, {}});
        }
        m_Gui.World().Test().Backend().PlayInput(script);
        // One frame more than the script's 43, so the fingers are off the screen when this returns
        // and a second call counts as a new hold.
        m_Gui.Step(Frames + 2);
    }

    [[nodiscard]] std::vector<zentu::LogFilterToggle*> Filters() const
    {
        std::vector<zentu::LogFilterToggle*> filters;
        m_Viewer->m_FilterGrid.Get()->Owner().GetComponentsInChildren(filters, true);
        return filters;
    }

    // The rect's left, bottom, right and top in world units.
    struct Edges
    {
        float left, bottom, right, top;
    };
    [[nodiscard]] static Edges EdgesOf(const engine::GameObject& object)
    {
        // Corner 0 is the bottom left and corner 2 the top right, which is enough for a rect that
        // is not rotated. y grows upwards, so a part lies below another when its top is at most
        // the other's bottom. The object must have a RectTransform.
        const auto corners = object.GetComponent<engine::RectTransform>()->WorldCorners();
        return {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
    }

    // Declared before m_Gui, so it is already capturing while the constructor loads the content;
    // the check for clean reading depends on that.
    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
    zentu::LogModule* m_Module = nullptr;
    engine::Scene* m_Scene = nullptr;
    zentu::GUILogDisplay* m_Viewer = nullptr;
    zentu::GUILogDisplayOnGUI* m_Immediate = nullptr;
};

TEST_F(ShippedLogViewerTest, TheSceneReadsCleanlyAndTheViewerStartsHiddenAboveEverything)
{
    EXPECT_FALSE(m_Log.HasProblems());
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Warning), std::vector<std::string>{}) << "the content reads cleanly";

    // The viewer is hidden by its canvas group and not by switching it off, since it has to keep
    // running to notice the gesture.
    EXPECT_TRUE(m_Viewer->IsActiveAndEnabled());
    EXPECT_FALSE(m_Viewer->m_Showed);
    const engine::CanvasGroup& group = *m_Viewer->m_CanvasGroup.Get();
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    EXPECT_FALSE(group.blocksRaycasts) << "hidden, it takes no touch from the game";
    EXPECT_EQ(Filters().size(), 1u) << "only the authored filter until it is first shown";
    EXPECT_EQ(m_Viewer->m_PooledTable.Get()->NumberOfItems(), 0);

    // Its own canvas, drawn over the system menu's windows (the dialog and the overlays included).
    const auto* canvas = m_Viewer->Owner().GetComponentInParent<engine::Canvas>(true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Owner().GetTransform().Parent(), nullptr) << "outside the system menu's window stack";
    std::vector<engine::Canvas*> canvases;
    m_Scene->FindComponents(canvases, true);
    // Keeps the loop below from passing merely because few canvases were found.
    EXPECT_GE(canvases.size(), 5u);
    for (const engine::Canvas* other : canvases)
    {
        // The comparison is strict, so the viewer's canvas would fail against itself.
        if (other != canvas)
        {
            EXPECT_LT(other->EffectiveSortOrder(), canvas->EffectiveSortOrder()) << other->Owner().Name();
        }
    }
}

TEST_F(ShippedLogViewerTest, TheGestureShowsAFilterPerTypeAndTheLinesAsWritten)
{
    // With the Wave line these make eight types, enough to need more than one row of filters.
    for (const char* line : {"#Squad# ready", "#Alien# spotted", "#Drone# up", "#Medic# here", "#Radio# on",
                             "#Vtol# inbound", "#Sniper# set"})
        ENGINE_LOG(line);
    ENGINE_LOG("#Wave# <b>not bold</b>");
    HoldBothBottomCorners();
    m_Gui.Step();

    ASSERT_TRUE(m_Viewer->m_Showed);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Pressed LOG"));
    EXPECT_FLOAT_EQ(m_Viewer->m_CanvasGroup.Get()->alpha, 1.0f);

    // One filter per type, switched on, inside the viewer, below the send button and above the records.
    const std::vector<std::string> types = m_Module->logTypes();
    std::set<std::string> labels;
    const Edges viewer = EdgesOf(m_Viewer->Owner());
    const Edges records = EdgesOf(m_Viewer->m_ScrollViewParent.Get()->Owner());
    // Each extreme starts at the opposite edge of the viewer, so the first filter replaces it.
    float lowestFilter = viewer.top;
    float highestFilter = viewer.bottom;
    float leftmost = viewer.right;
    float rightmost = viewer.left;
    for (const zentu::LogFilterToggle* filter : Filters())
    {
        labels.insert(filter->m_Text.Get()->Text());
        EXPECT_TRUE(filter->isOn());
        const Edges edges = EdgesOf(filter->Owner());
        EXPECT_GE(edges.left, viewer.left - 0.5f) << filter->m_Text.Get()->Text();
        EXPECT_LE(edges.right, viewer.right + 0.5f) << filter->m_Text.Get()->Text();
        lowestFilter = std::min(lowestFilter, edges.bottom);
        highestFilter = std::max(highestFilter, edges.top);
        leftmost = std::min(leftmost, edges.left);
        rightmost = std::max(rightmost, edges.right);
    }
    EXPECT_EQ(labels, std::set<std::string>(types.begin(), types.end()));
    EXPECT_TRUE(labels.contains("Wave") && labels.contains("Sniper"));
    // More types than fit in a row: the rows fill the viewer's width from its left edge.
    ASSERT_GT(labels.size(), static_cast<std::size_t>(m_Viewer->m_FilterGrid.Get()->maxGroupedItems()));
    EXPECT_NEAR(leftmost, viewer.left, 0.5f);
    // The widest row may stop short of the right edge by less than an eighth of the width: in a
    // viewer from 0 to 800 it has to pass 700.
    EXPECT_GT(rightmost, viewer.right - (viewer.right - viewer.left) / 8.0f);
    EXPECT_LE(records.top, lowestFilter + 0.5f) << "the records start below the filters";
    EXPECT_GT(records.top, records.bottom);
    const Edges send = EdgesOf(m_Viewer->m_SendLogsButton.Get()->Owner());
    EXPECT_GE(send.bottom, highestFilter - 0.5f) << "the send button is above the filters";
    EXPECT_LE(send.top, viewer.top + 0.5f);
    EXPECT_EQ(m_Viewer->m_SendLogsText.Get()->Text(), "Send logs to database");

    // A row for every line; the newest are at the table's end.
    zentu::GUIPooledTable& table = *m_Viewer->m_PooledTable.Get();
    EXPECT_EQ(table.NumberOfItems(), static_cast<int>(m_Module->logEntries().size()));
    // 0 is the bottom of the list, where the newest lines are. The table need not have a row
    // object for each item, and the loop below skips an index that gives null, so the wanted row
    // has to be scrolled into view first; the two steps let the table bring it up.
    table.m_Scrollview.Get()->SetVerticalNormalizedPosition(0.0f);
    m_Gui.Step(2);
    const zentu::GUILogRecord* wave = nullptr;
    for (int i = 0; i < table.NumberOfItems(); ++i)
    {
        const engine::GameObject* row = table.GetItemOnIndex(i);
        const auto* record = row != nullptr ? row->GetComponent<zentu::GUILogRecord>() : nullptr;
        // The label holds the escaped form, so the tags appear as plain characters instead of
        // making the text bold.
        if (record != nullptr && record->m_Message.Get()->Text() == engine::EscapeRichText("#Wave# <b>not bold</b>"))
            wave = record;
    }
    ASSERT_NE(wave, nullptr) << "the line is shown as written, its markup escaped";
    const Edges row = EdgesOf(wave->Owner());
    EXPECT_GT(row.top - row.bottom, 0.0f);
    EXPECT_GE(row.left, records.left - 0.5f);
    EXPECT_LE(row.right, EdgesOf(m_Viewer->m_ScrollWidthTransform.Get()->Owner()).left + 0.5f)
        << "the rows leave the scroll bar free";
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ShippedLogViewerTest, TheImmediateModeViewerIsOffUntilSwitchedOnAndThenDrawsOverTheWholeScreen)
{
    ENGINE_LOG("#Wave# first");
    EXPECT_FALSE(m_Immediate->Owner().ActiveInHierarchy()) << "one viewer answers the gesture";
    EXPECT_FALSE(m_Immediate->m_Showed);
    HoldBothBottomCorners();
    EXPECT_TRUE(Ui().Immediate().Calls().empty());

    // Switched on for a development run; the next hold shows it (and hides the canvas viewer again).
    m_Immediate->Owner().SetActive(true);
    // A frame for the component to start before the next hold. Both viewers answer that hold, each
    // flipping its own m_Showed: this one from false to true, the canvas viewer from true to
    // false.
    m_Gui.Step();
    HoldBothBottomCorners();
    ASSERT_TRUE(m_Immediate->m_Showed);
    EXPECT_FALSE(m_Viewer->m_Showed);
    // A view of the UI's own list, so no frame may run while it is in use.
    const std::span<const engine::GuiCall> calls = Ui().Immediate().Calls();
    const auto first = [&calls](engine::GuiCallKind kind, const std::string& text) -> const engine::GuiCall* {
        for (const engine::GuiCall& call : calls)
        {
            // An empty text accepts the first call of that kind, as for the box below.
            if (call.kind == kind && (text.empty() || call.text == text))
                return &call;
        }
        return nullptr;
    };
    const Vector2 screen = Ui().GetScreen().Size();
    const engine::GuiCall* box = first(engine::GuiCallKind::Box, "");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->rect.width, screen.x);
    EXPECT_FLOAT_EQ(box->rect.height, screen.y);
    const engine::GuiCall* send = first(engine::GuiCallKind::Button, "Send logs to database");
    ASSERT_NE(send, nullptr);
    // 60 units on a reference height of 1080 become 40 on the 720-high screen.
    EXPECT_NEAR(send->rect.height, 60.0f * screen.y / 1080.0f, 0.5f) << "scaled from the diagnostics canvas";
    // This viewer adds an s to the type; the canvas viewer's filters carry the type alone.
    EXPECT_NE(first(engine::GuiCallKind::Toggle, "Waves"), nullptr);
    EXPECT_NE(first(engine::GuiCallKind::Label, "#Wave# first"), nullptr);
}

} // namespace
