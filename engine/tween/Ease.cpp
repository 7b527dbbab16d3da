/*
 * Maps a time fraction to an eased fraction with one formula for each ease, once both ends are
 * settled.
 */
#include "engine/tween/Ease.h"

#include "engine/math/Math.h"

#include <cmath>

namespace engine
{

// A NaN t fails the first comparison and gives 0.
float EaseValue(Ease ease, float t, float overshoot)
{
    // The ends are exact whatever rounding the formulas do on the way.
    if (!(t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    switch (ease)
    {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * Pi * 0.5f);
    case Ease::OutSine:
        return std::sin(t * Pi * 0.5f);
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::OutCubic:
    {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case Ease::OutBack:
    {
        // u runs from -1 to 0. At t = 0.5 with the default overshoot the result is 0.25 * 0.35079
        // + 1, about 1.088, already past the end.
        const float u = t - 1.0f;
        return u * u * ((overshoot + 1.0f) * u + overshoot) + 1.0f;
    }
    }
    return t;
}

} // namespace engine
