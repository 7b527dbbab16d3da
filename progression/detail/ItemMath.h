#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zentu::detail
{

// Progress towards a need as a fill of 0..1. A need of exactly 0 asks for nothing: the fill is full, never 0/0.
[[nodiscard]] inline float ProgressTowards(std::int64_t have, std::int64_t need)
{
    if (need == 0)
        return 1.0f;
    return std::clamp(static_cast<float>(have) / static_cast<float>(need), 0.0f, 1.0f);
}

// Rounds to the nearest whole number in single precision, halves to the even neighbour (62.5 gives 62, 73.5 gives
// 74), as an int; a value that is not finite gives 0 and one beyond the int range its end.
[[nodiscard]] inline std::int32_t RoundHalfEvenToInt(float value)
{
    const float rounded = std::nearbyint(value);
    if (!std::isfinite(rounded))
        return 0;
    if (rounded >= static_cast<float>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= static_cast<float>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

// Shots a second to one decimal, 10 / cadence rounded halves to even and then divided by 10, all in single precision
// (cadence 0.15 gives 6.7; 0.16 gives 6.2, since 62.5 rounds to 62). A cadence of 0 or below fires no shots: 0
// rather than an infinite rate.
[[nodiscard]] inline float RateOfFire(float cadence)
{
    if (!(cadence > 0.0f))
        return 0.0f;
    const float tenths = std::nearbyint(10.0f / cadence);
    return std::isfinite(tenths) ? tenths / 10.0f : 0.0f;
}

// A fraction as a whole percentage, halves to the even neighbour in single precision (0.725 gives 72, 0.735 74).
[[nodiscard]] inline std::int32_t Percent(float fraction)
{
    return RoundHalfEvenToInt(fraction * 100.0f);
}

} // namespace zentu::detail
