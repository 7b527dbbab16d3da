#pragma once

#include "engine/math/Math.h"

#include <algorithm>

namespace engine
{

/// An axis-aligned rectangle in a y-up plane (screen or UI space, origin at the bottom-left corner): x and y are
/// that corner, width and height extend right and up. A negative width or height extends left or down instead;
/// the edge queries always return the lower and upper edge.
struct Rect final
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    [[nodiscard]] static Rect FromMinMax(const Vector2& min, const Vector2& max)
    {
        return Rect{min.x, min.y, max.x - min.x, max.y - min.y};
    }

    [[nodiscard]] float XMin() const { return std::min(x, x + width); }
    [[nodiscard]] float XMax() const { return std::max(x, x + width); }
    [[nodiscard]] float YMin() const { return std::min(y, y + height); }
    [[nodiscard]] float YMax() const { return std::max(y, y + height); }
    [[nodiscard]] Vector2 Min() const { return Vector2(XMin(), YMin()); }
    [[nodiscard]] Vector2 Max() const { return Vector2(XMax(), YMax()); }
    [[nodiscard]] Vector2 Center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
    [[nodiscard]] Vector2 Size() const { return Vector2(width, height); }

    // The lower edges are inside and the upper edges are not, so rectangles that tile an area (grid cells,
    // side-by-side widgets) never both claim a point on their shared edge.
    [[nodiscard]] bool Contains(const Vector2& point) const
    {
        return point.x >= XMin() && point.x < XMax() && point.y >= YMin() && point.y < YMax();
    }
};

} // namespace engine
