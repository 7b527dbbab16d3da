#pragma once

#include "engine/math/Math.h"

namespace zentu
{

// Copies of engine vectors with one or two components added, replaced or scaled, for interface layouts and
// effects that nudge a position along one axis. Every function returns a new value and leaves its argument alone.
// Only the vector kinds the game uses have an overload of each operation.
struct VectorEx final
{
    VectorEx() = delete;

    [[nodiscard]] static constexpr engine::Vector2 AddX(const engine::Vector2& lhs, float val)
    {
        return {lhs.x + val, lhs.y};
    }
    [[nodiscard]] static constexpr engine::Vector2 AddY(const engine::Vector2& lhs, float val)
    {
        return {lhs.x, lhs.y + val};
    }
    [[nodiscard]] static constexpr engine::Vector2 ReplaceX(const engine::Vector2& lhs, float val)
    {
        return {val, lhs.y};
    }
    [[nodiscard]] static constexpr engine::Vector2 ReplaceY(const engine::Vector2& lhs, float val)
    {
        return {lhs.x, val};
    }
    [[nodiscard]] static constexpr engine::Vector2 MultiplyXY(const engine::Vector2& lhs, float multiplier)
    {
        return {lhs.x * multiplier, lhs.y * multiplier};
    }

    [[nodiscard]] static constexpr engine::Vector3 ReplaceX(const engine::Vector3& lhs, float val)
    {
        return {val, lhs.y, lhs.z};
    }
    [[nodiscard]] static constexpr engine::Vector3 ReplaceY(const engine::Vector3& lhs, float val)
    {
        return {lhs.x, val, lhs.z};
    }
    [[nodiscard]] static constexpr engine::Vector3 ReplaceZ(const engine::Vector3& lhs, float val)
    {
        return {lhs.x, lhs.y, val};
    }
    [[nodiscard]] static constexpr engine::Vector3 ReplaceXY(const engine::Vector3& lhs, float x, float y)
    {
        return {x, y, lhs.z};
    }
    [[nodiscard]] static constexpr engine::Vector3 ReplaceYZ(const engine::Vector3& lhs, float y, float z)
    {
        return {lhs.x, y, z};
    }
    [[nodiscard]] static constexpr engine::Vector3 AddX(const engine::Vector3& lhs, float val)
    {
        return {lhs.x + val, lhs.y, lhs.z};
    }
    [[nodiscard]] static constexpr engine::Vector3 AddY(const engine::Vector3& lhs, float val)
    {
        return {lhs.x, lhs.y + val, lhs.z};
    }
    [[nodiscard]] static constexpr engine::Vector3 AddZ(const engine::Vector3& lhs, float val)
    {
        return {lhs.x, lhs.y, lhs.z + val};
    }
    // z is kept: interface scale animations grow a widget in the screen plane only.
    [[nodiscard]] static constexpr engine::Vector3 MultiplyXY(const engine::Vector3& lhs, float multiplier)
    {
        return {lhs.x * multiplier, lhs.y * multiplier, lhs.z};
    }

    [[nodiscard]] static constexpr engine::Vector4 ReplaceX(const engine::Vector4& lhs, float val)
    {
        return {val, lhs.y, lhs.z, lhs.w};
    }
    [[nodiscard]] static constexpr engine::Vector4 ReplaceZ(const engine::Vector4& lhs, float val)
    {
        return {lhs.x, lhs.y, val, lhs.w};
    }
    [[nodiscard]] static constexpr engine::Vector4 ReplaceW(const engine::Vector4& lhs, float val)
    {
        return {lhs.x, lhs.y, lhs.z, val};
    }
    [[nodiscard]] static constexpr engine::Vector4 ReplaceXZ(const engine::Vector4& lhs, float x, float z)
    {
        return {x, lhs.y, z, lhs.w};
    }
    [[nodiscard]] static constexpr engine::Vector4 ReplaceYW(const engine::Vector4& lhs, float y, float w)
    {
        return {lhs.x, y, lhs.z, w};
    }

    // Distances in the ground plane (x and z, world units); height is ignored.
    [[nodiscard]] static float PlanarDistance(const engine::Vector3& lhs, const engine::Vector3& vec);
    // The square of PlanarDistance, for range checks that need no square root.
    [[nodiscard]] static constexpr float PlanarDistanceSqr(const engine::Vector3& lhs, const engine::Vector3& vec)
    {
        return (lhs.x - vec.x) * (lhs.x - vec.x) + (lhs.z - vec.z) * (lhs.z - vec.z);
    }

    // Brings vector's length into [minLength, maxLength] (lengths, 0 or more) keeping its direction; maxLength is
    // checked first, so it wins when the two cross. A vector too short to have a direction (under 1e-5) gives zero,
    // never NaN.
    [[nodiscard]] static engine::Vector3 ClampMagnitude(const engine::Vector3& vector, float minLength,
                                                        float maxLength);
};

} // namespace zentu
