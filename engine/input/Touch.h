#pragma once

#include "engine/math/Math.h"
#include "engine/platform/InputFrame.h"
#include "engine/serial/EnumNames.h"

namespace engine
{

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
