#pragma once

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Math.h"

#include <bitset>
#include <cstdint>
#include <vector>

namespace engine
{

enum class MouseButton : std::uint8_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};

/// Everything input says about one frame, as an input source gives it. Reused frame after frame: Clear keeps the
/// touch list's room, so a frame of input allocates nothing once the list has grown to the most fingers seen.
struct InputState
{
    // In the engine's order: the finger that landed first comes first.
    std::vector<Touch> touches;
    std::bitset<KeyCodeCount> keysDown; // went down in this frame
    std::bitset<KeyCodeCount> keysHeld; // down in this frame (those that went down included)
    Vector2 mousePosition{0.0f}; // pixels, origin at the bottom-left
    std::uint8_t mouseButtonsHeld = 0; // bit per MouseButton
    std::uint8_t mouseButtonsDown = 0; // went down in this frame
    std::uint8_t mouseButtonsUp = 0; // went up in this frame
    Vector2 wheel{0.0f}; // scrolled in this frame; +y away from the user

    void Clear();

    [[nodiscard]] static constexpr std::uint8_t Bit(MouseButton button)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(button));
    }
    [[nodiscard]] static constexpr std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
};

/// Where a frame's input comes from: the window's devices (DeviceInput, fed by the SDL backend) or a script
/// (ScriptedInput, for headless runs and tests).
class IInputSource
{
public:
    virtual ~IInputSource() = default;

    // Fills the cleared frame with the input of the frame that begins.
    virtual void ReadFrame(InputState& frame) = 0;
};

} // namespace engine
