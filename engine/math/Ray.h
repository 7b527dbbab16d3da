#pragma once

#include "engine/math/Math.h"

namespace engine
{

/// A half-line from origin along direction, in world space: a camera's ray through a screen point, a ray cast.
/// The direction is unit length (Make normalises it); a zero direction has no line and gives a zero direction.
struct Ray final
{
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};

    [[nodiscard]] static Ray Make(const Vector3& origin, const Vector3& direction)
    {
        return Ray{origin, Normalize(direction)};
    }

    // The point distance world units along the ray.
    [[nodiscard]] Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
