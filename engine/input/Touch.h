#pragma once

#include "engine/math/Math.h"
#include "engine/serial/EnumNames.h"

#include <cstdint>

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

/// One finger on the screen in one frame, as the input sources report it. On the desktop the mouse is finger 0:
/// the left button presses with pressure and maximum pressure 1; the right button, or the left one with Ctrl held,
/// presses hard, with pressure and maximum pressure 2.
struct Touch
{
    int fingerId = 0; // stays the same for the whole press; the lowest free id when it lands
    Vector2 position{0.0f}; // drawable pixels, origin at the bottom-left of the screen
    TouchPhase phase = TouchPhase::Began;
    float pressure = 1.0f;
    float maximumPossiblePressure = 1.0f;

    // As input scripts write it: {"finger": 0, "phase": "Began", "position": [640, 360], "pressure": 1,
    // "maximumPressure": 1}.
    static void DeclareFields(FieldTable<Touch>& fields);

    [[nodiscard]] bool operator==(const Touch&) const = default;
};

// The desktop's pressures: an ordinary click and a hard press.
inline constexpr float ClickPressure = 1.0f;
inline constexpr float HardPressPressure = 2.0f;

} // namespace engine

template <>
struct engine::EnumNames<engine::TouchPhase>
{
    static constexpr engine::EnumName<engine::TouchPhase> entries[] = {
        {engine::TouchPhase::Began, "Began"},   {engine::TouchPhase::Moved, "Moved"},
        {engine::TouchPhase::Stationary, "Stationary"}, {engine::TouchPhase::Ended, "Ended"},
        {engine::TouchPhase::Canceled, "Canceled"},
    };
};
