/*
 * Sends touches through the interface system to real buttons and checks two separate records of
 * them: the click history kept by the tracking module, and the log line written by a component
 * attached to a single button. Tap delivers a press and a release and then steps the world,
 * because the module looks at the released control during the frame; the history is read only
 * after that. Whether a button sits below a window decides if the module notes it, while the
 * component logs it either way.
 */
#include "gui/diagnostics/GUIEventButtonClick.h"
#include "gui/diagnostics/GUIEventTrackingModule.h"

#include "gui/GUIWindow.h"

#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/input/Touch.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// A window of a menu, as the mission map is one.
class MissionScreen final : public zentu::GUIWindow
{
    ENGINE_TYPE(MissionScreen)
};

// The core scene with the tracking module in its list, over a world with an interface: a canvas holding the
// mission screen with its play button, and a button outside any window.
class ClickTrackingTest : public ::testing::Test
{
protected:
    ClickTrackingTest()
    {
        m_Ui = m_World->Test().GetWorld().SetSystem(std::make_unique<engine::UISystem>());
        tests::LoadCoreScene(*m_World, [](tests::CoreSceneParts& core) {
            core.AddGameModule<zentu::GUIEventTrackingModule>("GUIEventTrackingModule");
        });
        m_Module = m_World->TryResolveInCoreScene<zentu::GUIEventTrackingModule>();
        if (m_Module == nullptr)
            throw std::logic_error("the module manager did not bind the tracking module");

        engine::GameObject& canvas = m_World->Test().Spawn("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        engine::GameObject& screen = AddRect(canvas, "MissionScreen", {0, 0}, {600, 600});
        screen.AddComponent<MissionScreen>();
        // Taps at x = 50, 250 and 750 with y = 50 land in the middle of the three buttons, and
        // (900, 500) lies outside them all. The last button hangs directly on the canvas, so a
        // search up its parents finds no window.
        m_Play = &AddButton(screen, "PlayButton", {0, 0}, {100, 100});
        m_Back = &AddButton(screen, "BackButton", {200, 0}, {300, 100});
        m_Loose = &AddButton(canvas, "LooseButton", {700, 0}, {800, 100});
        m_World->Step();
    }

    // Anchors and pivot at zero make min the position and max - min the size: {200, 0} to {300,
    // 100} becomes position (200, 0), size (100, 100). The mission screen itself starts at (0, 0),
    // so its buttons can be given in the canvas's coordinates.
    static engine::GameObject& AddRect(engine::GameObject& parent, std::string name, Vector2 min, Vector2 max)
    {
        engine::GameObject& object = parent.CreateChild(std::move(name));
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.SetAnchors(Vector2(0.0f), Vector2(0.0f));
        rect.SetPivot(Vector2(0.0f));
        rect.SetAnchoredPosition(min);
        rect.SetSizeDelta(max - min);
        return object;
    }

    static engine::Button& AddButton(engine::GameObject& parent, std::string name, Vector2 min, Vector2 max)
    {
        engine::GameObject& object = AddRect(parent, std::move(name), min, max);
        object.AddComponent<engine::Image>();
        return object.AddComponent<engine::Button>();
    }

    // One press and release of the first finger, then the frame in which the module looks.
    void Tap(Vector2 at)
    {
        // Both phases are processed with no world step in between, so the module meets a finished
        // click in a single frame.
        for (const engine::TouchPhase phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended})
        {
            // Only position and phase are set; both touches keep the same default finger, which
            // pairs the release with its press.
            engine::Touch touch;
            touch.position = at;
            touch.phase = phase;
            const std::vector<engine::Touch> frame{touch};
            m_Ui->ProcessPointers(frame);
        }
        m_World->Step();
    }

    // Owns the scene; the pointers below are borrowed from it.
    std::unique_ptr<tests::CoreTestWorld> m_World = std::make_unique<tests::CoreTestWorld>();
    engine::UISystem* m_Ui = nullptr;
    zentu::GUIEventTrackingModule* m_Module = nullptr;
    engine::Button* m_Play = nullptr;
    engine::Button* m_Back = nullptr;
    engine::Button* m_Loose = nullptr;
};

TEST_F(ClickTrackingTest, AReleaseOnAControlInAWindowIsNotedWithTheWindowAndNothingElseIs)
{
    EXPECT_EQ(m_Module->GetHistory(), "") << "no clicks, no text";

    Tap({50, 50});
    // Idle frames after the tap: the same release must not be noted a second time.
    m_World->Step(3);
    EXPECT_EQ(m_Module->GetHistory(), "1. PLAYBUTTON in MISSIONSCREEN\n") << "one release, one record";

    Tap({750, 50});
    EXPECT_EQ(m_Module->Clicks().Size(), 1u) << "a control outside any window adds nothing";
    Tap({900, 500});
    EXPECT_EQ(m_Module->Clicks().Size(), 1u) << "a release with nothing selected adds nothing";

    Tap({250, 50});
    EXPECT_EQ(m_Module->GetHistory(), "1. PLAYBUTTON in MISSIONSCREEN\n2. BACKBUTTON in MISSIONSCREEN\n");

    m_Module->ClearHistory();
    EXPECT_EQ(m_Module->GetHistory(), "");
}

TEST_F(ClickTrackingTest, TheHistoryKeepsTheMostRecentClicksOnly)
{
    for (int i = 0; i < 10; ++i)
        Tap({250, 50});
    // With the 10 clicks before it this loop makes ten more than the history holds, which is just
    // enough to push out each click on the back button.
    for (std::size_t i = 0; i < zentu::GUIEventTrackingModule::MaxClicks; ++i)
        Tap({50, 50});
    EXPECT_EQ(m_Module->Clicks().Size(), zentu::GUIEventTrackingModule::MaxClicks);
    const std::string history = m_Module->GetHistory();
    EXPECT_EQ(history.find("BACKBUTTON"), std::string::npos) << "the oldest clicks went first";
    // The numbers are places within the kept clicks, not a running total, so the last of 510
    // clicks is number 500. The expected line is 33 characters long, so finding it at size - 33
    // means the text ends with it.
    EXPECT_EQ(history.rfind("500. PLAYBUTTON in MISSIONSCREEN\n"), history.size() - 33);
}

TEST_F(ClickTrackingTest, ATrackedButtonLogsEachClickWithItsWindowsTypeAndLeavesOthersListenersBehind)
{
    tests::CapturedLog log;
    auto& tracked = m_Play->Owner().AddComponent<zentu::GUIEventButtonClick>();
    tracked.Construct(*m_Module);
    auto& loose = m_Loose->Owner().AddComponent<zentu::GUIEventButtonClick>();
    loose.Construct(*m_Module);
    int screenClicks = 0;
    m_Play->AddClickListener([&screenClicks] { ++screenClicks; });
    // The trackers were added and given their module by hand; this frame lets them start before
    // the first tap.
    m_World->Step();

    Tap({50, 50});
    Tap({750, 50});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Log, "Button \"PlayButton\" from \"MissionScreen\" was clicked"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Log, "Button \"LooseButton\" from \"no gui parent\" was clicked"));
    // The one record is the module's own note of the tap on the play button. The other button has
    // no window and adds none.
    EXPECT_EQ(m_Module->Clicks().Size(), 1u) << "logging a click leaves the history alone";

    // Only the tracking component is destroyed; the button stays, and the step completes the
    // removal.
    tracked.Destroy();
    m_World->Step();
    // Clears the lines of the earlier taps, which would otherwise match the search for PlayButton
    // at the end.
    log.Clear();
    Tap({50, 50});
    // One click came from before the removal and one from after it.
    EXPECT_EQ(screenClicks, 2) << "the screen's own listener stays when the tracker goes";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Log, "PlayButton"));
}

} // namespace
