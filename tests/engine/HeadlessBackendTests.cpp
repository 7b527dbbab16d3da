/*
 * Drives the headless backend a counted number of frames through a TestScene and checks what
 * reaches the world: input from a script or a replacement source, the render device's begin and
 * present counts, and new screen facts. Recording systems are put into the world before stepping;
 * they run inside the frame and keep what they saw in public members, which the test reads
 * afterwards through the pointer SetSystem returned. A new input source or screen takes effect
 * with the next stepped frame, so the order of setting, stepping and expecting matters.
 */
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/loop/HeadlessBackend.h"
#include "engine/loop/MainLoop.h"
#include "engine/object/World.h"
#include "engine/object/WorldSystem.h"
#include "engine/platform/IDeviceInfo.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Notes the fingers of each frame's input as the input step sees them, and the frame count the clock shows then.
// In a slot after the input system's, so it runs in the same step just after it.
class FingerNotes final : public engine::WorldSystem
{
public:
    static constexpr engine::SystemSlot Slot = engine::SystemSlot::UI;

    [[nodiscard]] engine::SystemSteps Steps() const override { return engine::StepBit(engine::SystemStep::Input); }
    // Builds one line per frame: the clock's count, then the touches, then "back" if Escape went
    // down. A frame without input still leaves its bare "frame N:", so a missed step shows as a
    // missing line. The input system is dereferenced unchecked, so the world must have one.
    void RunStep(engine::SystemStep, engine::World& world) override
    {
        const engine::Input& input = *world.System<engine::Input>();
        std::string line = "frame " + std::to_string(world.GetTime().FrameCount()) + ":";
        for (const engine::Touch& touch : input.Touches())
            line += " finger " + std::to_string(touch.fingerId) + " phase " + std::to_string(int(touch.phase));
        if (input.GetKeyDown(engine::KeyCode::Escape))
            line += " back";
        notes.push_back(line);
    }

    std::vector<std::string> notes;
};

// Five steps show the counts 0 to 4 while the script covers 1 to 3, so the first and last lines
// carry no input. The Escape press and the lifted finger of frame 3 must not linger into frame 4.
TEST(HeadlessBackend, ScriptedInputReachesTheInputStepOfItsFrameBeforeTheTimeAdvances)
{
    tests::TestScene scene;
    engine::InputScript script;
    script.frames.push_back({1, {{0, {100.0f, 50.0f}, engine::TouchPhase::Began}}, {}});
    script.frames.push_back({2, {{0, {120.0f, 50.0f}, engine::TouchPhase::Moved}}, {}});
    script.frames.push_back({3, {{0, {120.0f, 50.0f}, engine::TouchPhase::Ended}}, {engine::KeyCode::Escape}});
    scene.Backend().PlayInput(script);
    auto* notes = scene.GetWorld().SetSystem(std::make_unique<FingerNotes>());

    scene.Step(5);

    EXPECT_EQ(notes->notes,
              (std::vector<std::string>{"frame 0:", "frame 1: finger 0 phase 0", "frame 2: finger 0 phase 1",
                                        "frame 3: finger 0 phase 3 back", "frame 4:"}))
        << "each frame's input is its own, and the input step comes before the frame's time advance";
    EXPECT_TRUE(scene.Backend().GetScriptedInput().Finished());
}

// A source of the test's own, which says how often it was read.
class CountingSource final : public engine::IInputSource
{
public:
    // Presses X on every read, so the key is down in a frame that used this source and stays up in
    // one that did not.
    void ReadFrame(engine::InputState& frame) override
    {
        ++reads;
        frame.keysDown.set(engine::InputState::Index(engine::KeyCode::X));
    }
    int reads = 0;
};

TEST(HeadlessBackend, AGivenInputSourceStandsInForTheScriptAndIsReadOncePerFrame)
{
    tests::TestScene scene;
    CountingSource source;
    scene.Backend().SetInputSource(&source);
    scene.Step(3);
    EXPECT_EQ(source.reads, 3);
    EXPECT_TRUE(scene.GetWorld().System<engine::Input>()->GetKeyDown(engine::KeyCode::X));

    // Null puts the script back in charge: the count stays at 3 because the source is no longer
    // asked.
    scene.Backend().SetInputSource(nullptr);
    scene.Step();
    EXPECT_EQ(source.reads, 3);
    EXPECT_FALSE(scene.GetWorld().System<engine::Input>()->GetKeyDown(engine::KeyCode::X))
        << "back on the empty script, the frame has no input";
}

// Checks at the render step that the device began the frame's drawing and has not presented it yet.
class DrawingOrderProbe final : public engine::WorldSystem
{
public:
    static constexpr engine::SystemSlot Slot = engine::SystemSlot::Render;

    explicit DrawingOrderProbe(engine::HeadlessRenderDevice& device)
        : m_Device(&device)
    {
    }
    [[nodiscard]] engine::SystemSteps Steps() const override { return engine::StepBit(engine::SystemStep::Render); }
    void RunStep(engine::SystemStep, engine::World&) override
    {
        begunAtRender.push_back(m_Device->BegunFrames());
        presentedAtRender.push_back(m_Device->PresentedFrames());
    }

    std::vector<std::int64_t> begunAtRender;
    std::vector<std::int64_t> presentedAtRender;

private:
    engine::HeadlessRenderDevice* m_Device;
};

// In the second frame, for example, the render step sees 2 begun and 1 presented; the difference
// is the frame being drawn. The last present happens after the last probe, hence the separate
// check for 3.
TEST(HeadlessBackend, EachFrameIsBegunBeforeTheRenderStepAndPresentedAfterIt)
{
    tests::TestScene scene;
    engine::HeadlessRenderDevice& device = scene.Backend().GetRenderDevice();
    auto* probe = scene.GetWorld().SetSystem(std::make_unique<DrawingOrderProbe>(device));

    scene.Step(3);

    EXPECT_EQ(probe->begunAtRender, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(probe->presentedAtRender, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(device.PresentedFrames(), 3);
}

TEST(HeadlessBackend, AScreenSetByATestReachesTheProjectsDeviceFactsAtTheNextFrame)
{
    tests::TestScene scene;
    // Resolved once and kept: the later expectations read this same object, so the new screen must
    // arrive in it and not in a replacement.
    const engine::IDeviceInfo& device = scene.GetRuntime().Project().Resolve<engine::IDeviceInfo>();
    EXPECT_EQ(device.ScreenWidth(), 1280) << "the backend's screen is handed over at once";

    engine::ScreenFacts phone;
    phone.display.width = 1080;
    phone.display.height = 2340;
    phone.display.dpi = 440.0f;
    // 80 units stay free at either end of the height: 80 + 2180 + 80 = 2340.
    phone.safeArea = engine::Rect{0.0f, 80.0f, 1080.0f, 2180.0f};
    phone.rotation = engine::ScreenRotation::Portrait;
    scene.Backend().SetScreen(phone);
    EXPECT_EQ(device.ScreenWidth(), 1280) << "not before the next frame's poll";
    scene.Step();

    EXPECT_EQ(device.ScreenWidth(), 1080);
    EXPECT_EQ(device.ScreenHeight(), 2340);
    EXPECT_FLOAT_EQ(device.Dpi(), 440.0f);
    EXPECT_EQ(device.Orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_FLOAT_EQ(device.SafeArea().y, 80.0f);
    EXPECT_FLOAT_EQ(device.SafeArea().height, 2180.0f);
    EXPECT_EQ(scene.Backend().RenderDevice().DrawableSize(), glm::ivec2(1080, 2340));
}

} // namespace
