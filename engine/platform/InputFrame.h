#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine
{

template <typename T>
class FieldTable;

/// Where a finger is in its press, frame by frame: Began in the frame it lands, then Moved or Stationary, then
/// Ended in the frame after it lifts, or Canceled when the press is taken away (the window lost focus).
enum class TouchPhase : std::uint8_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

/// One finger on the screen in one frame, as the backends report it and the input layer hands it on (the one
/// definition for both; engine/input/Touch.h adds its names). On the desktop the mouse is finger 0: the left
/// button presses with pressure and maximum pressure 1; the right button, or the left one with Ctrl held, presses
/// hard, with pressure and maximum pressure 2.
struct Touch
{
    int fingerId = 0; // stays the same for the whole press; the lowest free id when it lands
    glm::vec2 position{0.0f}; // drawable pixels, origin at the bottom-left of the screen
    TouchPhase phase = TouchPhase::Began;
    float pressure = 1.0f;
    float maximumPossiblePressure = 1.0f;

    // As input scripts write it: {"finger": 0, "phase": "Began", "position": [640, 360], "pressure": 1,
    // "maximumPressure": 1}. Defined by the input layer.
    static void DeclareFields(FieldTable<Touch>& fields);

    [[nodiscard]] bool operator==(const Touch&) const = default;
};

// The mouse (or the primary pointer) as the interface's event system reads it.
struct PointerState
{
    glm::vec2 position{0.0f}; // drawable pixels, origin at the bottom-left
    std::uint8_t held = 0; // buttons held now: bit 0 left, bit 1 right, bit 2 middle
    std::uint8_t pressed = 0; // went down this frame
    std::uint8_t released = 0; // went up this frame
};

/// What the player did since the last frame, as the backend read it from the platform (or a script, headless).
/// Filled by the backend's event poll at the start of every frame; the input system reads it in its step, before the
/// time advance.
struct InputFrame
{
    // Key codes: lower-case ASCII for letters and digits ('r' is 114), 27 for Escape (the back key), 13 for Return.
    static constexpr int EscapeKey = 27;

    std::vector<Touch> touches; // in the order the platform reported them
    std::vector<int> keysDown; // went down this frame, in order; a held key does not repeat
    std::vector<int> keysUp;
    PointerState pointer;

    // Empties the lists and this frame's button edges; what is held stays.
    void BeginFrame()
    {
        touches.clear();
        keysDown.clear();
        keysUp.clear();
        pointer.pressed = 0;
        pointer.released = 0;
    }
};

} // namespace engine
