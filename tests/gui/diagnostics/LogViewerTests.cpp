/*
 * Checks two log viewers in a headless world: a finger held in each bottom corner shows or hides a
 * viewer, and the immediate-mode viewer draws the log with type filters and a send button. The
 * gesture tests change the list in Fingers, which the backend reads each frame, so nothing happens
 * until the world steps. The drawing tests skip the gesture, set m_Showed themselves and read back
 * the GUI calls recorded in the last pass.
 */
#include "gui/diagnostics/LogModule.h"
#include "gui/diagnostics/viewers/GUILogDisplayBase.h"
#include "gui/diagnostics/viewers/GUILogDisplayOnGUI.h"

#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/base/Log.h"
#include "engine/input/InputState.h"
#include "engine/input/Touch.h"
#include "engine/loop/HeadlessBackend.h"
#include "engine/object/GameObject.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// The fingers on the screen, as the device reports them every frame.
class Fingers final : public engine::IInputSource
{
public:
    // The list is copied, not moved, so the same fingers are reported again frame after frame
    // until Hold or Lift changes them.
    void ReadFrame(engine::InputState& frame) override { frame.touches = touches; }

    void Hold(std::vector<Vector2> positions)
    {
        touches.clear();
        int finger = 0;
        for (const Vector2& position : positions)
        {
            engine::Touch touch;
            touch.fingerId = finger++;
            touch.position = position;
            touch.phase = engine::TouchPhase::Stationary;
            touches.push_back(touch);
        }
    }
    void Lift() { touches.clear(); }

    std::vector<engine::Touch> touches;
};

// The core scene with the log module, over a world with an interface on a 1000 x 600 screen and fingers of the
// test's own.
class LogViewerTest : public ::testing::Test
{
protected:
    LogViewerTest()
    {
        m_Ui = m_World->Test().GetWorld().SetSystem(std::make_unique<engine::UISystem>());
        m_Ui->GetScreen().Set(1000, 600, 160.0f);
        m_World->Test().Backend().SetInputSource(&m_Fingers);
        tests::LoadCoreScene(*m_World, [](tests::CoreSceneParts& core) {
            // Well above the 150 lines logged by the largest test, so there the viewer's own limit
            // decides what is drawn, not the module's.
            core.AddGameModule<zentu::LogModule>("LogModule").m_MaxLogEntryCount = 500;
        });
        // A fatal gtest assertion cannot be used in a constructor, so a missing module is reported
        // by throwing, before a test can dereference the null pointer.
        m_Module = m_World->TryResolveInCoreScene<zentu::LogModule>();
        if (m_Module == nullptr)
            throw std::logic_error("the module manager did not bind the log module");
        m_World->Step();
    }
    // m_Fingers is declared after m_World and so is destroyed before it; the backend must let go
    // of the pointer first.
    ~LogViewerTest() override { m_World->Test().Backend().SetInputSource(nullptr); }

    // Frames of 1/60 s for about this many seconds.
    void HoldFor(double seconds) { m_World->Test().Advance(seconds); }

    std::unique_ptr<tests::CoreTestWorld> m_World = std::make_unique<tests::CoreTestWorld>();
    engine::UISystem* m_Ui = nullptr;
    zentu::LogModule* m_Module = nullptr;
    Fingers m_Fingers;
};

// Both bottom corners of the 1000 x 600 screen: x below 150 or above 850, y below 90.
const Vector2 LeftCorner{20.0f, 20.0f};
const Vector2 RightCorner{980.0f, 20.0f};

// The viewer starts hidden, so toggles is also the value expected in m_Showed at the end. An even
// number of toggles would read as none.
struct GestureCase
{
    const char* name;
    std::vector<Vector2> fingers;
    double seconds;
    bool toggles;
};

class GestureTest : public LogViewerTest, public ::testing::WithParamInterface<GestureCase>
{
};

TEST_P(GestureTest, BothBottomCornersHeldOverHalfASecondToggleTheViewerOnce)
{
    const GestureCase& c = GetParam();
    auto& viewer = m_World->Test().Spawn("Viewer").AddComponent<zentu::GUILogDisplayBase>();
    m_World->Step();
    m_Fingers.Hold(c.fingers);
    HoldFor(c.seconds);
    EXPECT_EQ(viewer.m_Showed, c.toggles);
}

// 0.4 s and 0.6 s lie on either side of the half second. If the timer simply started over, the 3 s
// hold would toggle about six times and end hidden. The limits are exclusive: x = 150 is not below
// 150 and y = 90 is not below 90, so both miss the corner. Corners count rather than fingers, so
// two fingers in one corner do nothing and a third finger elsewhere does not disturb the hold.
INSTANTIATE_TEST_SUITE_P(
    Holds, GestureTest,
    ::testing::Values(GestureCase{"TooShort", {LeftCorner, RightCorner}, 0.4, false},
                      GestureCase{"LongEnough", {LeftCorner, RightCorner}, 0.6, true},
                      GestureCase{"HeldOnAndOnTogglesOnce", {LeftCorner, RightCorner}, 3.0, true},
                      GestureCase{"OneCornerOnly", {LeftCorner}, 1.0, false},
                      GestureCase{"TwoFingersInOneCorner", {LeftCorner, {40.0f, 40.0f}}, 1.0, false},
                      GestureCase{"ExactlyAtTheCornersEdge", {{150.0f, 20.0f}, RightCorner}, 1.0, false},
                      GestureCase{"TooHigh", {{20.0f, 90.0f}, RightCorner}, 1.0, false},
                      GestureCase{
                          "ThreeFingersWithBothCorners", {LeftCorner, {500.0f, 300.0f}, RightCorner}, 0.6, true}),
    [](const ::testing::TestParamInfo<GestureCase>& param) { return std::string(param.param.name); });

TEST_F(LogViewerTest, EachNewHoldLogsOnceAndTheFingersMustBeLiftedToToggleBack)
{
    tests::CapturedLog log;
    auto& viewer = m_World->Test().Spawn("Viewer").AddComponent<zentu::GUILogDisplayBase>();
    m_World->Step();
    const auto pressed = [&log] {
        int count = 0;
        for (const std::string& message : log.Messages(engine::LogLevel::Log))
            count += message == "Pressed LOG" ? 1 : 0;
        return count;
    };

    m_Fingers.Hold({LeftCorner, RightCorner});
    HoldFor(1.0);
    EXPECT_TRUE(viewer.m_Showed);
    EXPECT_EQ(pressed(), 1);
    HoldFor(1.0);
    EXPECT_TRUE(viewer.m_Showed) << "one hold toggles once";

    m_Fingers.Lift();
    // The backend has to report a frame without touches. Without this step the next Hold would
    // refill the list before it was read, and both holds would look like one.
    m_World->Step();
    m_Fingers.Hold({LeftCorner, RightCorner});
    HoldFor(0.6);
    EXPECT_FALSE(viewer.m_Showed);
    EXPECT_EQ(pressed(), 2);
}

// The immediate-mode viewer, shown, over the module's entries.
class ImmediateViewerTest : public LogViewerTest
{
protected:
    // Hands the module over by calling Construct directly, and sets m_Showed instead of making the
    // gesture. The step comes last so that a first pass is recorded when the caller gets the
    // viewer.
    zentu::GUILogDisplayOnGUI& MakeViewer()
    {
        auto& viewer = m_World->Test().Spawn("Viewer").AddComponent<zentu::GUILogDisplayOnGUI>();
        viewer.Construct(*m_Module);
        viewer.m_Showed = true;
        m_World->Step();
        return viewer;
    }

    // The calls of the last pass of one kind, in order.
    [[nodiscard]] std::vector<const engine::GuiCall*> Calls(engine::GuiCallKind kind) const
    {
        std::vector<const engine::GuiCall*> calls;
        // The pointers lead into the UI's own list of calls, so the tests look an element up again
        // after a step instead of keeping it.
        for (const engine::GuiCall& call : m_Ui->Immediate().Calls())
        {
            if (call.kind == kind)
                calls.push_back(&call);
        }
        return calls;
    }
    // The messages drawn (the labels in bold), in order.
    [[nodiscard]] std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const engine::GuiCall* call : Calls(engine::GuiCallKind::Label))
        {
            if (call->style.bold)
                messages.push_back(call->text);
        }
        return messages;
    }
    // A tap in the middle of the element, and the frame in which the viewer reads it.
    void Tap(const engine::GuiCall& call)
    {
        const Vector2 at(call.rect.x + call.rect.width * 0.5f, call.rect.y + call.rect.height * 0.5f);
        // Press and release arrive at the same point with no frame between them, so the viewer
        // meets a complete tap in its next pass.
        for (const engine::TouchPhase phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended})
        {
            engine::Touch touch;
            touch.position = at;
            touch.phase = phase;
            const std::vector<engine::Touch> frame{touch};
            m_Ui->ProcessPointers(frame);
        }
        // A click has taken effect when this returns, but this pass may already have drawn the old
        // text or value, so the tests step once more before they read those.
        m_World->Step();
    }
};

TEST_F(ImmediateViewerTest, OnlyTheNewestEntriesAreConsideredOldestFirst)
{
    auto& viewer = MakeViewer();
    viewer.m_MaxLogEntryRenderedCount = 100;
    for (int i = 0; i < 150; ++i)
        ENGINE_LOG("#Wave# line ", i);
    m_World->Step();

    const std::vector<std::string> messages = Messages();
    ASSERT_GE(messages.size(), 100u);
    std::vector<std::string> waves;
    for (const std::string& message : messages)
    {
        if (message.rfind("#Wave#", 0) == 0)
            waves.push_back(message);
    }
    ASSERT_EQ(waves.size(), 100u) << "the 100 newest entries are all wave lines";
    EXPECT_EQ(waves.front(), "#Wave# line 50");
    EXPECT_EQ(waves.back(), "#Wave# line 149");
    EXPECT_EQ(messages.size(), 100u) << "nothing older than the newest 100 is drawn";
}

TEST_F(ImmediateViewerTest, ATypeSwitchedOffStaysHiddenAfterOtherTypesLeaveTheHistory)
{
    auto& viewer = MakeViewer();
    ENGINE_LOG("#Alpha# first");
    ENGINE_LOG("#Beta# second");
    m_World->Step();
    const auto toggle = [this](const std::string& label) -> const engine::GuiCall* {
        for (const engine::GuiCall* call : Calls(engine::GuiCallKind::Toggle))
        {
            if (call->text == label)
                return call;
        }
        return nullptr;
    };
    ASSERT_NE(toggle("Alphas"), nullptr) << "a toggle per type, its label the type and an s";
    ASSERT_NE(toggle("Betas"), nullptr);

    Tap(*toggle("Betas"));
    m_World->Step();
    EXPECT_FALSE(toggle("Betas")->value);
    for (const std::string& message : Messages())
        EXPECT_NE(message, "#Beta# second");

    ENGINE_LOG("#Beta# third");
    ENGINE_LOG("#Gamma# fourth");
    viewer.m_MaxLogEntryRenderedCount = 2;
    m_World->Step(2);
    // The limit is applied before the filter: the newest two entries are Beta and Gamma, Beta is
    // hidden, and its place is not given to the older Alpha line.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"#Gamma# fourth"})) << "the Beta line stays hidden";
    EXPECT_FALSE(toggle("Betas")->value);
}

TEST_F(ImmediateViewerTest, TheSendButtonSendsOncePerShowing)
{
    auto& viewer = MakeViewer();
    int sent = 0;
    m_Module->sendLogsAction = [&sent] { ++sent; };
    m_Module->logId = "42";
    m_World->Step();
    const auto button = [this] { return Calls(engine::GuiCallKind::Button).at(0); };
    EXPECT_EQ(button()->text, "Send logs to database");

    Tap(*button());
    m_World->Step();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(button()->text, "LOGS SENT: 42");
    Tap(*button());
    EXPECT_EQ(sent, 1) << "one send per showing";

    viewer.m_Showed = false;
    // ShowHide applies the value already in m_Showed and does not flip it, so the field is set
    // first. Hiding and showing again is what makes the button ready for a second send.
    viewer.ShowHide();
    viewer.m_Showed = true;
    viewer.ShowHide();
    m_World->Step();
    EXPECT_EQ(button()->text, "Send logs to database");
    Tap(*button());
    EXPECT_EQ(sent, 2);
}

TEST_F(ImmediateViewerTest, AHiddenViewerDrawsNothing)
{
    auto& viewer = MakeViewer();
    m_World->Step();
    EXPECT_FALSE(m_Ui->Immediate().Calls().empty());
    viewer.m_Showed = false;
    viewer.ShowHide();
    m_World->Step();
    EXPECT_TRUE(m_Ui->Immediate().Calls().empty());
}

} // namespace
