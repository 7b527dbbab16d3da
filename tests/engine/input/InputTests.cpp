/*
 * Drives the input system from two kinds of source, live device events and recorded scripts, and
 * checks the state that each frame shows. Events gather in the source until ReadFrame turns them
 * into one frame of touches, keys, mouse and wheel, so the point at which a test reads decides
 * what it sees. Scripts are recorded from live frames or written as JSON, parsed and played back
 * through the same Input class. Malformed scripts must be refused with an error that names the
 * place. The last test plays a script to a component in a headless world.
 */
#include "engine/input/DeviceInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::KeyCode;
using engine::MouseButton;
using engine::TouchPhase;

// Connects a device source to an input, so tests can feed raw events in and read frames out.
class DeviceInputTest : public ::testing::Test
{
protected:
    // The input is given the device's address. The device is declared first, so it is destroyed
    // after the input that refers to it.
    DeviceInputTest() { m_Input.SetSource(&m_Device); }

    // The next frame's touches as (finger, phase) pairs.
    std::vector<std::pair<int, TouchPhase>> NextFrame()
    {
        // Each call uses up one frame, so two calls in a row with no event between them show what
        // a held finger looks like.
        m_Input.ReadFrame();
        std::vector<std::pair<int, TouchPhase>> seen;
        for (const engine::Touch& touch : m_Input.Touches())
            seen.emplace_back(touch.fingerId, touch.phase);
        return seen;
    }

    using Seen = std::vector<std::pair<int, TouchPhase>>;

    engine::DeviceInput m_Device;
    engine::Input m_Input;
};

TEST_F(DeviceInputTest, APressIsBeganThenStationaryOrMovedThenEnded)
{
    // The device's own finger number, 77, does not reach the frame. The touch is reported under
    // the lowest free id, 0.
    m_Device.FingerDown(77, {100.0f, 200.0f}, 0.5f);
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Began}}));
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Stationary}})) << "a finger held still";
    m_Device.FingerMoved(77, {110.0f, 200.0f}, 0.6f);
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Moved}}));
    EXPECT_FLOAT_EQ(m_Input.GetTouch(0).position.x, 110.0f);
    EXPECT_FLOAT_EQ(m_Input.GetTouch(0).pressure, 0.6f);
    EXPECT_FLOAT_EQ(m_Input.GetTouch(0).maximumPossiblePressure, 1.0f);
    // Moved lasts for one frame only. Without another event the finger is Stationary again.
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Stationary}}));
    m_Device.FingerUp(77, {120.0f, 210.0f});
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Ended}}));
    EXPECT_FLOAT_EQ(m_Input.GetTouch(0).position.y, 210.0f) << "the end is where the finger lifted";
    EXPECT_TRUE(m_Input.PrimaryPointerReleased());
    // An ended touch is reported in one frame and then dropped, and the release flag goes with it.
    EXPECT_EQ(NextFrame(), Seen{});
    EXPECT_FALSE(m_Input.PrimaryPointerReleased());
}

TEST_F(DeviceInputTest, ATapBetweenTwoFramesIsStillSeenAsBeganThenEnded)
{
    m_Device.FingerDown(5, {10.0f, 10.0f}, 1.0f);
    // Both events arrive before any frame is read. The end is held back for a second frame, since
    // reporting both at once would hide the press from code that looks for Began.
    m_Device.FingerUp(5, {10.0f, 10.0f});
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Began}}));
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Ended}}));
    EXPECT_EQ(NextFrame(), Seen{});
}

TEST_F(DeviceInputTest, LosingFocusCancelsEveryPressAndLetsGoOfKeys)
{
    m_Device.FingerDown(1, {10.0f, 10.0f}, 1.0f);
    // The held mouse button counts as a touch too. It lands after finger 1 and so gets id 1.
    m_Device.MouseButtonChanged(MouseButton::Left, true, {300.0f, 300.0f}, false);
    m_Device.KeyChanged(KeyCode::A, true);
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Began}, {1, TouchPhase::Began}}));
    m_Device.FingerDown(2, {20.0f, 20.0f}, 1.0f); // lands and is called off before any frame saw it

    m_Device.FocusLost();
    // The two presses that a frame had already shown are reported as Canceled. Finger 2 never
    // appeared in a frame, so it has nothing to cancel and is left out.
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Canceled}, {1, TouchPhase::Canceled}}));
    EXPECT_FALSE(m_Input.PrimaryPointerReleased()) << "a cancelled press is no release";
    EXPECT_FALSE(m_Input.GetKey(KeyCode::A));
    EXPECT_FALSE(m_Input.GetMouseButton(MouseButton::Left));
    EXPECT_EQ(NextFrame(), Seen{});

    // The loss of focus cleared the held state, so this down event starts a new press. Id 0 is
    // free again by now.
    m_Device.MouseButtonChanged(MouseButton::Left, true, {300.0f, 300.0f}, false);
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Began}})) << "the mouse did not press again after the focus came back";
}

TEST_F(DeviceInputTest, FingersKeepTheirIdsAndTheirLandingOrder)
{
    m_Device.FingerDown(900, {0.0f, 0.0f}, 1.0f);
    m_Device.FingerDown(901, {50.0f, 0.0f}, 1.0f);
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Began}, {1, TouchPhase::Began}}));
    m_Device.FingerUp(900, {0.0f, 0.0f});
    // The lifted finger keeps id 0 for the frame that reports its end, and the id becomes free
    // after that.
    EXPECT_EQ(NextFrame(), (Seen{{0, TouchPhase::Ended}, {1, TouchPhase::Stationary}}));
    m_Device.FingerDown(902, {80.0f, 0.0f}, 1.0f);
    // The list follows landing order, not id order: id 1 was already down, so it comes before the
    // new finger with id 0.
    EXPECT_EQ(NextFrame(), (Seen{{1, TouchPhase::Stationary}, {0, TouchPhase::Began}}))
        << "a new finger takes the lowest free id and comes after those already down";
}

// One mouse press and the touch it should give.
struct PressCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    MouseButton button;
    bool control;
    bool touches;
    // Expected as both the pressure and the maximum of the touch. It is not checked when the
    // button gives no touch.
    float pressure;
};

// Joins the device fixture with googletest's parameter interface, so each case starts with a fresh
// device and input.
class MousePressTest : public DeviceInputTest, public ::testing::WithParamInterface<PressCase>
{
};

TEST_P(MousePressTest, TheMouseIsFingerZeroAndAModifierClickPressesHard)
{
    const PressCase& c = GetParam();
    m_Device.MouseButtonChanged(c.button, true, {640.0f, 360.0f}, c.control);
    m_Input.ReadFrame();
    ASSERT_EQ(m_Input.TouchCount(), c.touches ? 1u : 0u);
    // Buttons that give no touch end here, because the checks below read touch 0.
    if (!c.touches)
        return;
    const engine::Touch& touch = m_Input.GetTouch(0);
    EXPECT_EQ(touch.fingerId, 0);
    EXPECT_FLOAT_EQ(touch.pressure, c.pressure);
    EXPECT_FLOAT_EQ(touch.maximumPossiblePressure, c.pressure);
    // The game's rule for a hard press: a maximum above 1 and a pressure of at least three quarters of it.
    const bool hard = touch.maximumPossiblePressure > 1.0 &&
                      static_cast<double>(touch.pressure) >= 0.75 * static_cast<double>(touch.maximumPossiblePressure);
    // With 2 the maximum is above 1 and 2 is at least 1.5, so the press is hard. With 1 the
    // maximum is not above 1, so even full pressure is not.
    EXPECT_EQ(hard, c.pressure > 1.0f);

    m_Device.MouseMoved({650.0f, 365.0f});
    m_Input.ReadFrame();
    EXPECT_EQ(m_Input.GetTouch(0).phase, TouchPhase::Moved);
    // The release is sent without the modifier, even for the control click. The press must still
    // end, since the modifier matters when the button goes down.
    m_Device.MouseButtonChanged(c.button, false, {650.0f, 365.0f}, false);
    m_Input.ReadFrame();
    EXPECT_EQ(m_Input.GetTouch(0).phase, TouchPhase::Ended);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MousePressTest,
                         ::testing::Values(PressCase{"LeftClick", MouseButton::Left, false, true, 1.0f},
                                           PressCase{"CtrlClick", MouseButton::Left, true, true, 2.0f},
                                           PressCase{"RightClick", MouseButton::Right, false, true, 2.0f},
                                           PressCase{"MiddleClickIsNoTouch", MouseButton::Middle, false, false, 0.0f}),
                         [](const ::testing::TestParamInfo<PressCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(DeviceInputTest, KeysGoDownOnceAndStayHeldMouseAndWheelAreThere)
{
    m_Device.KeyChanged(KeyCode::Escape, true);
    m_Device.MouseButtonChanged(MouseButton::Left, true, {10.0f, 20.0f}, false);
    // Scrolls within one frame add up: 1 and 2 are read as 3.
    m_Device.WheelScrolled({0.0f, 1.0f});
    m_Device.WheelScrolled({0.0f, 2.0f});
    m_Input.ReadFrame();
    EXPECT_TRUE(m_Input.GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(static_cast<int>(KeyCode::Escape), 27) << "the back key";
    EXPECT_TRUE(m_Input.GetMouseButtonDown(MouseButton::Left));
    EXPECT_FLOAT_EQ(m_Input.MouseWheel().y, 3.0f);

    m_Device.KeyChanged(KeyCode::Escape, true); // held: no second press
    m_Input.ReadFrame();
    EXPECT_FALSE(m_Input.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(m_Input.GetKey(KeyCode::Escape));
    EXPECT_FALSE(m_Input.GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(m_Input.GetMouseButton(MouseButton::Left));
    // The wheel holds the movement of a single frame and falls back to zero without new events,
    // while the mouse position stays where it was last reported.
    EXPECT_FLOAT_EQ(m_Input.MouseWheel().y, 0.0f);
    EXPECT_FLOAT_EQ(m_Input.MousePosition().y, 20.0f);

    m_Device.KeyChanged(KeyCode::Escape, false);
    m_Device.KeyChanged(KeyCode::R, true);
    m_Device.KeyChanged(KeyCode::R, false); // pressed and let go between two frames
    m_Device.MouseButtonChanged(MouseButton::Left, false, {12.0f, 20.0f}, false);
    m_Input.ReadFrame();
    EXPECT_FALSE(m_Input.GetKey(KeyCode::Escape));
    // The key is already up when the frame is read, yet the press is still reported, much like a
    // tap between two frames.
    EXPECT_TRUE(m_Input.GetKeyDown(KeyCode::R)) << "a quick press was lost";
    EXPECT_TRUE(m_Input.GetMouseButtonUp(MouseButton::Left));
    // Letting go of the left mouse button counts as a pointer release, the same as lifting a
    // finger.
    EXPECT_TRUE(m_Input.PrimaryPointerReleased());
}

TEST(ScriptedInput, ARecordedSessionPlaysBackFrameByFrame)
{
    engine::DeviceInput device;
    engine::Input live;
    live.SetSource(&device);
    engine::InputScript recorded;
    // Copies of the live frames, kept as the reference for the playback at the end.
    std::vector<engine::InputState> seen;
    // A drag with a hard press on the way, a second finger, the back key, then nothing for a while.
    const auto frame = [&](int number) {
        // One read supplies both the reference copy and the recording, so the two cannot drift
        // apart.
        live.ReadFrame();
        seen.push_back(live.Frame());
        recorded.Record(number, live.Frame());
    };
    device.FingerDown(11, {100.0f, 100.0f}, 0.4f);
    frame(0);
    device.FingerMoved(11, {120.0f, 100.0f}, 0.9f);
    device.FingerDown(12, {500.0f, 40.0f}, 1.0f);
    frame(1);
    // No event comes before this frame, so it records two fingers held still.
    frame(2);
    device.FingerUp(11, {125.0f, 101.0f});
    device.KeyChanged(KeyCode::Escape, true);
    frame(3);
    frame(4);
    device.FingerUp(12, {500.0f, 40.0f});
    frame(5);
    // Both fingers are up by now. The quiet frames at the end check that playback stays empty
    // after the last touch.
    frame(6);
    frame(7);

    tests::TempDir folder;
    folder.WriteFile("drag.json", engine::WriteInputScript(recorded));
    const std::optional<engine::InputScript> loaded = engine::LoadInputScript(folder.File("drag.json"));
    ASSERT_TRUE(loaded.has_value());
    // Compares the scripts before playing, so a fault in writing or reading is not mistaken for
    // one in playback.
    EXPECT_EQ(*loaded, recorded) << "the script did not read back as written";

    engine::ScriptedInput script(*loaded);
    engine::Input played;
    played.SetSource(&script);
    // Plays one frame for each recorded one, in step from frame 0 to 7. The escape press belongs
    // to frame 3 and must come back there.
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        played.ReadFrame();
        EXPECT_EQ(std::vector<engine::Touch>(played.Touches().begin(), played.Touches().end()), seen[i].touches);
        EXPECT_EQ(played.Frame().keysDown, seen[i].keysDown);
    }
    // The reads match the recorded frames in number, so the script must have nothing left to play.
    EXPECT_TRUE(script.Finished());
}

// A script holds touches and keys but no mouse events, so the mouse state has to be derived from
// finger 0: Began presses the left button, Moved carries the position and Ended lets go.
TEST(ScriptedInput, TheMouseFollowsFingerZero)
{
    engine::InputScript script;
    // The braces give the frame number, then the touches, then the keys. A touch starts with its
    // finger id, position and phase.
    script.frames.push_back({0, {{0, {5.0f, 6.0f}, TouchPhase::Began, 1.0f, 1.0f}}, {}});
    script.frames.push_back({1, {{0, {7.0f, 6.0f}, TouchPhase::Moved, 1.0f, 1.0f}}, {}});
    script.frames.push_back({2, {{0, {7.0f, 6.0f}, TouchPhase::Ended, 1.0f, 1.0f}}, {KeyCode::S}});
    engine::ScriptedInput source(script);
    engine::Input input;
    input.SetSource(&source);

    input.ReadFrame();
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
    input.ReadFrame();
    EXPECT_TRUE(input.GetMouseButton(MouseButton::Left));
    EXPECT_FLOAT_EQ(input.MousePosition().x, 7.0f);
    input.ReadFrame();
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
    EXPECT_TRUE(input.PrimaryPointerReleased());
    EXPECT_TRUE(input.GetKeyDown(KeyCode::S));
    // Reads one frame past the end of the script, which must give empty input rather than repeat
    // the last frame.
    input.ReadFrame();
    EXPECT_EQ(input.TouchCount(), 0u);
    EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
}

// A faulty script and the text its error has to contain.
struct BadScriptCase
{
    const char* name;
    const char* text;
    const char* named; // what the refusal must name
};

class BadInputScriptTest : public ::testing::TestWithParam<BadScriptCase>
{
};

// Each script has one fault and must give exactly one error, holding both the given file name and
// the place of the fault.
TEST_P(BadInputScriptTest, IsRefusedNamingTheLineOrTheMember)
{
    const BadScriptCase& c = GetParam();
    // Set up before parsing, so that it catches the error the parser logs.
    tests::CapturedLog log;
    EXPECT_FALSE(engine::ParseInputScript(c.text, "Scripts/tap.json").has_value());
    const auto errors = log.Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Scripts/tap.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
}

// Places are given as member paths counted from zero: in UnknownKey, "Escape" is accepted as
// keys[0] and "Esc" is refused as keys[1]. Text that is not valid JSON has no members to name, so
// BrokenJson expects a line instead, and its doubled comma stands after the first line break. A
// frame number lower than the one before it, a finger repeated within a frame and an unknown
// member are all refused rather than ignored.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadInputScriptTest,
    ::testing::Values(
        BadScriptCase{"BrokenJson", "{\"frames\": [\n  {\"frame\": 0,,}\n]}", "line 2"},
        BadScriptCase{"NoFrames", "{}", "frames: required value is missing"},
        BadScriptCase{"UnknownPhase",
                      R"({"frames": [{"frame": 0}, {"frame": 1, "touches": [
                          {"finger": 0, "phase": "Begun", "position": [1, 2]}]}]})",
                      "frames[1].touches[0].phase"},
        BadScriptCase{"MissingPosition", R"({"frames": [{"frame": 0, "touches": [{"finger": 0, "phase": "Began"}]}]})",
                      "frames[0].touches[0].position"},
        BadScriptCase{"UnknownKey", R"({"frames": [{"frame": 3, "keys": ["Escape", "Esc"]}]})", "frames[0].keys[1]"},
        BadScriptCase{"NegativePressure",
                      R"({"frames": [{"frame": 0, "touches": [
                          {"finger": 0, "phase": "Began", "position": [1, 2], "pressure": -1}]}]})",
                      "frames[0].touches[0].pressure"},
        BadScriptCase{"FramesOutOfOrder", R"({"frames": [{"frame": 4}, {"frame": 2}]})", "frames[1].frame"},
        BadScriptCase{"FingerTwiceInAFrame",
                      R"({"frames": [{"frame": 0, "touches": [{"finger": 1, "phase": "Began", "position": [1, 2]},
                          {"finger": 1, "phase": "Began", "position": [3, 4]}]}]})",
                      "frames[0].touches[1].finger"},
        BadScriptCase{"UnknownMember", R"({"frames": [{"frame": 0, "mouse": [1, 2]}]})", "frames[0].mouse"}),
    [](const ::testing::TestParamInfo<BadScriptCase>& testInfo) { return std::string(testInfo.param.name); });

// A file that cannot be loaded gives an empty result and a logged error, just as a malformed
// script does, so callers have one outcome to check.
TEST(InputScriptFile, AMissingFileIsRefusedNamingIt)
{
    tests::CapturedLog log;
    tests::TempDir folder;
    EXPECT_FALSE(engine::LoadInputScript(folder.File("none.json")).has_value());
    EXPECT_TRUE(log.ContainsError("none.json"));
}

// Notes, in its update, what the frame's input says of finger 0 and the back key.
class TouchWatcher final : public engine::Component
{
public:
    // Builds one line per update: each touch adds its phase name and then either " hard " or a
    // single space, and the escape key adds "back" at the end.
    void OnUpdate(float) override
    {
        const engine::Input* input = engine::InputOf(*this);
        // On failure this leaves OnUpdate early, so no line is added for that update.
        ASSERT_NE(input, nullptr) << "the run has no input system";
        std::string line;
        for (const engine::Touch& touch : input->Touches())
            line +=
                std::string(engine::EnumToName(touch.phase).value_or("?")) + (touch.pressure > 1.0f ? " hard " : " ");
        if (input->GetKeyDown(KeyCode::Escape))
            line += "back";
        // Added even when empty, so the position in the list matches the number of the frame.
        seen.push_back(line);
    }

    std::vector<std::string> seen;
};

TEST(ScriptedInput, AHeadlessRunPlaysAScriptFileToTheComponentsFrameByFrame)
{
    tests::TempDir folder;
    // The script starts at frame 1, which leaves frame 0 without input. A pressure of 2 is above
    // 1, so each touch is noted as hard.
    folder.WriteFile("press.json", R"({"frames": [
        {"frame": 1, "touches": [{"finger": 0, "phase": "Began", "position": [640, 360], "pressure": 2,
                                  "maximumPressure": 2}]},
        {"frame": 2, "touches": [{"finger": 0, "phase": "Stationary", "position": [640, 360], "pressure": 2,
                                  "maximumPressure": 2}]},
        {"frame": 3, "touches": [{"finger": 0, "phase": "Ended", "position": [640, 360], "pressure": 2,
                                  "maximumPressure": 2}], "keys": ["Escape"]}]})");
    const std::optional<engine::InputScript> script = engine::LoadInputScript(folder.File("press.json"));
    ASSERT_TRUE(script.has_value());
    tests::TestScene scene;
    // The watcher is in place before the first step, so its first line belongs to frame 0.
    auto& watcher = scene.Spawn("Watcher").AddComponent<TouchWatcher>();
    scene.Backend().PlayInput(*script);

    // Five steps cover frames 0 to 4: one before the press, the three in the script and one after
    // it.
    scene.Step(5);

    // The outer lines are empty because those frames have no input. The space before "back" comes
    // from the touch's " hard ".
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"", "Began hard ", "Stationary hard ", "Ended hard back", ""}));
}

} // namespace
