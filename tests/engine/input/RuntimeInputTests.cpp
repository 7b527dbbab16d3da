#include "engine/input/DeviceInput.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::KeyCode;
using engine::MouseButton;

// What the run's input showed in a frame: R down and held, the left button, the primary pointer's release, touches.
std::string Seen(const engine::Input& input)
{
    std::string seen;
    seen += input.GetKeyDown(KeyCode::R) ? "R down," : "";
    seen += input.GetKey(KeyCode::R) ? "R held," : "";
    seen += input.GetMouseButton(MouseButton::Left) ? "left held," : "";
    seen += input.PrimaryPointerReleased() ? "released," : "";
    return seen + std::to_string(input.TouchCount()) + " touches";
}

TEST(RuntimeInput, TheDevicesEventsReachTheRunsInputFrameByFrame)
{
    tests::TestScene scene;
    engine::DeviceInput device;
    scene.Backend().SetInputSource(&device);
    auto* input = scene.GetWorld().System<engine::Input>();
    ASSERT_NE(input, nullptr) << "the runtime puts the input in its slot";

    std::vector<std::string> seen;
    const auto frame = [&] {
        scene.Step();
        seen.push_back(Seen(*input));
    };
    frame();
    device.KeyChanged(KeyCode::R, true);
    device.MouseButtonChanged(MouseButton::Left, true, {10.0f, 10.0f}, false);
    frame();
    frame();
    device.KeyChanged(KeyCode::R, false);
    device.MouseButtonChanged(MouseButton::Left, false, {10.0f, 10.0f}, false);
    frame();
    // Down and up between two frames: down (and so held) in that frame, held in no other. Codes the input knows
    // no key for (a key beyond its codes, none at all) change nothing.
    device.KeyChanged(KeyCode::R, true);
    device.KeyChanged(KeyCode::R, false);
    device.KeyChanged(static_cast<KeyCode>(200), true);
    device.KeyChanged(KeyCode::None, true);
    frame();
    frame();

    EXPECT_EQ(seen, (std::vector<std::string>{"0 touches", "R down,R held,left held,1 touches",
                                              "R held,left held,1 touches", "released,1 touches",
                                              "R down,R held,0 touches", "0 touches"}));
    EXPECT_FALSE(input->GetKey(KeyCode::None));
}

} // namespace
