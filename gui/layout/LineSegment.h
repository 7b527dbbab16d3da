#pragma once

#include "engine/math/Math.h"

namespace zentu
{

// Two points in the world: an edge the navigation-mesh display draws.
struct LineSegment
{
    engine::Vector3 start{0.0f};
    engine::Vector3 end{0.0f};

    LineSegment() = default;
    LineSegment(const engine::Vector3& segmentStart, const engine::Vector3& segmentEnd)
        : start(segmentStart)
        , end(segmentEnd)
    {
    }
};

} // namespace zentu
