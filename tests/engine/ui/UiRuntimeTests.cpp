/*
 * Checks the interface as part of a running scene rather than alone: which components can be
 * named, how the screen size reaches a root canvas, and how scripted touches become clicks. Two
 * tests play a tap through input scripts. One reads an input object by hand and gives it to a UI
 * system of its own, and the other hands the script to the headless backend and leaves the rest to
 * the scene. In both, the frame in which the touch ends is the one that clicks.
 */
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace
{

// Asks the scene's own registry, so it covers the runtime's setup and not just the registration
// function.
TEST(RuntimeInterface, TheUiSystemIsInItsSlotAndItsComponentsAreNamed)
{
    tests::TestScene scene;
    for (const char* component : {"RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "RectMask", "Image",
                                  "Label", "Button", "Toggle", "Slider", "ScrollView"})
    {
        SCOPED_TRACE(component);
        EXPECT_NE(scene.GetRuntime().Components().Find(std::string_view(component)), nullptr)
            << "a template naming it would lose it";
    }
    EXPECT_NE(scene.GetWorld().System<engine::UISystem>(), nullptr);
}

// The new screen is set on the backend and reaches the UI system and the canvas during the Step.
// The safe area starts at x = 100 and is 2200 wide, which leaves 100 free on each side of the
// 2400.
TEST(RuntimeInterface, TheScreenFollowsTheBackendAndACanvasRefitsToIt)
{
    tests::TestScene scene;
    engine::GameObject& object = scene.Spawn("Canvas");
    object.AddComponent<engine::RectTransform>();
    object.AddComponent<engine::Canvas>();
    auto* ui = scene.GetWorld().System<engine::UISystem>();
    ASSERT_NE(ui, nullptr);

    engine::ScreenFacts screen = scene.Backend().Screen();
    screen.display.width = 2400;
    screen.display.height = 1080;
    screen.safeArea = engine::Rect{100.0f, 0.0f, 2200.0f, 1080.0f};
    scene.Backend().SetScreen(screen);
    scene.Step();

    EXPECT_EQ(ui->GetScreen().Size(), (engine::Vector2{2400, 1080}));
    const engine::Rect safe = ui->GetScreen().SafeArea();
    EXPECT_EQ(safe.Min(), (engine::Vector2{100, 0}));
    EXPECT_EQ(safe.Size(), (engine::Vector2{2200, 1080}));
    EXPECT_EQ(object.GetTransform().Rect()->Size(), (engine::Vector2{2400, 1080}))
        << "the root canvas covers the screen it is shown on";
}

// The press comes in frame 1 and the release in frame 3, at a point slightly off the press but
// still on the button. The loop starts at frame 0, for which the script has no entry.
TEST(RuntimeInterface, APressScriptedThroughTheInputLayerClicksOnItsRelease)
{
    const auto script = engine::ParseInputScript(R"({"frames": [
        {"frame": 1, "touches": [{"finger": 0, "phase": "Began", "position": [50, 50]}]},
        {"frame": 2, "touches": [{"finger": 0, "phase": "Stationary", "position": [50, 50]}]},
        {"frame": 3, "touches": [{"finger": 0, "phase": "Ended", "position": [52, 48]}]}]})",
                                                 "tap");
    ASSERT_TRUE(script);
    engine::ScriptedInput source(*script);
    // Source and input are declared before the scene so that they outlive it, as the UI system
    // inside the scene is given a pointer to this input.
    engine::Input input;
    input.SetSource(&source);
    tests::TestScene scene;
    // Set before the canvas is spawned, so the canvas and its button live under the system that
    // reads this input.
    auto* ui = scene.GetWorld().SetSystem(std::make_unique<engine::UISystem>(nullptr, &input));
    engine::GameObject& canvas = scene.Spawn("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& play = canvas.CreateChild("Play");
    auto& rect = play.AddComponent<engine::RectTransform>();
    // Both anchors and the pivot at the lower-left corner make the button cover 0 to 100 each way,
    // which contains the points (50, 50) and (52, 48).
    rect.SetAnchors(engine::Vector2(0.0f), engine::Vector2(0.0f));
    rect.SetPivot(engine::Vector2(0.0f));
    rect.SetSizeDelta(engine::Vector2(100.0f));
    play.AddComponent<engine::Image>();
    int clicks = 0;
    play.AddComponent<engine::Button>().AddClickListener([&clicks] { ++clicks; });

    std::vector<bool> released;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Read before the Step, so that the scene's frame sees the touches of the same script
        // frame. The other way round, the click would come a frame late.
        input.ReadFrame();
        scene.Step();
        released.push_back(input.PrimaryPointerReleased());
        EXPECT_EQ(clicks, frame < 3 ? 0 : 1) << "frame " << frame;
    }
    EXPECT_EQ(released, (std::vector<bool>{false, false, false, true}));
    // The press also leaves the button selected, which outlasts the release.
    EXPECT_EQ(ui->Events().Selected(), &play);
}

// No input object appears here: the script goes to the backend, and the click proves that the
// scene's own UI system is connected to it.
TEST(RuntimeInterface, ATapThatTheHeadlessBackendPlaysClicksAButtonOfTheRun)
{
    const auto script = engine::ParseInputScript(R"({"frames": [
        {"frame": 1, "touches": [{"finger": 0, "phase": "Began", "position": [50, 50]}]},
        {"frame": 2, "touches": [{"finger": 0, "phase": "Ended", "position": [50, 50]}]}]})",
                                                 "tap");
    ASSERT_TRUE(script);
    tests::TestScene scene;
    engine::GameObject& canvas = scene.Spawn("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& play = canvas.CreateChild("Play");
    auto& rect = play.AddComponent<engine::RectTransform>();
    rect.SetAnchors(engine::Vector2(0.0f), engine::Vector2(0.0f));
    rect.SetPivot(engine::Vector2(0.0f));
    rect.SetSizeDelta(engine::Vector2(100.0f));
    play.AddComponent<engine::Image>();
    int clicks = 0;
    play.AddComponent<engine::Button>().AddClickListener([&clicks] { ++clicks; });
    scene.Backend().PlayInput(*script);

    // Covers script frames 0 and 1, so the touch is down but not yet lifted. The next Step plays
    // frame 2, which ends it.
    scene.Step(2);
    EXPECT_EQ(clicks, 0) << "clicked before the release";
    scene.Step();
    EXPECT_EQ(clicks, 1) << "the run's interface did not hear the backend's input";
}

} // namespace
