#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace engine
{

/// How a tween's value moves from its start to its end over its duration: the eased fraction of the way at each
/// fraction of the time. Every ease is 0 at the start and 1 at the end; OutBack passes the end and comes back.
enum class Ease : std::uint8_t
{
    Linear,
    InSine,
    OutSine, // the sine ease-out
    OutQuad,
    OutCubic,
    OutBack, // overshoots by the tween's overshoot, then settles on the end
};

// The ease of a tween that is given none: a quadratic ease-out, quick at first and gentle at the end.
inline constexpr Ease DefaultEase = Ease::OutQuad;
// OutBack's overshoot unless the tween gives another: it passes the end by about 10 % of the way.
inline constexpr float DefaultOvershoot = 1.70158f;

// The eased fraction at time fraction t (0..1; values outside are clamped).
[[nodiscard]] float EaseValue(Ease ease, float t, float overshoot = DefaultOvershoot);

} // namespace engine

template <>
struct engine::EnumNames<engine::Ease>
{
    static constexpr engine::EnumName<engine::Ease> entries[] = {
        {engine::Ease::Linear, "Linear"},   {engine::Ease::InSine, "InSine"},     {engine::Ease::OutSine, "OutSine"},
        {engine::Ease::OutQuad, "OutQuad"}, {engine::Ease::OutCubic, "OutCubic"}, {engine::Ease::OutBack, "OutBack"},
    };
};
