#pragma once

#include "engine/math/Math.h"

namespace engine
{

/// An axis-aligned box in world space. It keeps its corners rather than centre and extents, so a point it was
/// grown to enclose is contained exactly, with no rounding from halving and re-adding.
/// A default Bounds is the single point at the origin; to box a set of points start from Bounds(first, Vector3(0))
/// rather than from the default, or the origin is boxed too.
class Bounds final
{
public:
    Bounds() = default;
    // size (world units) is the full edge lengths; negative ones count by their magnitude.
    Bounds(const Vector3& center, const Vector3& size)
        : m_Min(center - glm::abs(size) * 0.5f)
        , m_Max(center + glm::abs(size) * 0.5f)
    {
    }

    // min and max may come in either order per axis.
    [[nodiscard]] static Bounds FromMinMax(const Vector3& min, const Vector3& max)
    {
        Bounds bounds;
        bounds.SetMinMax(min, max);
        return bounds;
    }

    [[nodiscard]] Vector3 Min() const { return m_Min; }
    [[nodiscard]] Vector3 Max() const { return m_Max; }
    [[nodiscard]] Vector3 Center() const { return (m_Min + m_Max) * 0.5f; }
    [[nodiscard]] Vector3 Size() const { return m_Max - m_Min; }
    // Half the size: the distance from the centre to each face.
    [[nodiscard]] Vector3 Extents() const { return (m_Max - m_Min) * 0.5f; }

    void SetMinMax(const Vector3& min, const Vector3& max)
    {
        m_Min = glm::min(min, max);
        m_Max = glm::max(min, max);
    }

    // Grows the box just enough to hold point (or other); it never shrinks.
    void Encapsulate(const Vector3& point)
    {
        m_Min = glm::min(m_Min, point);
        m_Max = glm::max(m_Max, point);
    }
    void Encapsulate(const Bounds& other)
    {
        m_Min = glm::min(m_Min, other.m_Min);
        m_Max = glm::max(m_Max, other.m_Max);
    }

    // Points on the faces are inside.
    [[nodiscard]] bool Contains(const Vector3& point) const
    {
        return glm::all(glm::greaterThanEqual(point, m_Min)) && glm::all(glm::lessThanEqual(point, m_Max));
    }

    // Boxes that only touch count as intersecting.
    [[nodiscard]] bool Intersects(const Bounds& other) const
    {
        return glm::all(glm::lessThanEqual(m_Min, other.m_Max)) && glm::all(glm::lessThanEqual(other.m_Min, m_Max));
    }

    // The point of the box nearest to point: point itself when inside, otherwise on the surface.
    [[nodiscard]] Vector3 ClosestPoint(const Vector3& point) const { return glm::clamp(point, m_Min, m_Max); }

private:
    Vector3 m_Min{0.0f};
    Vector3 m_Max{0.0f};
};

} // namespace engine
