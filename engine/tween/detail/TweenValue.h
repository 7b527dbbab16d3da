#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <cmath>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine::detail
{

// What one tween animates: it reads its start value when the tween starts and writes the value at each eased
// fraction of the way.
class TweenValue
{
public:
    virtual ~TweenValue() = default;

    virtual void Begin() = 0;
    // eased: 0 at the start value, 1 at the end value, beyond them for an overshooting ease.
    virtual void Apply(float eased) = 0;
};

// The value types a tween can animate.
template <typename V>
concept Tweenable = std::same_as<V, float> || std::same_as<V, int> || std::same_as<V, Vector2> ||
    std::same_as<V, Vector3> || std::same_as<V, Vector4> || std::same_as<V, Color>;

// The value that fraction t of the way from a to b stands for, t unclamped.
template <Tweenable V>
[[nodiscard]] V TweenLerp(const V& a, const V& b, float t)
{
    if constexpr (std::same_as<V, int>)
    {
        // Rounded to the nearest whole number, ties to even, in double so large counts stay exact.
        const double value = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * t;
        return static_cast<int>(std::nearbyint(value));
    }
    else if constexpr (std::same_as<V, Color>)
    {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    else
    {
        return a + (b - a) * t;
    }
}

// Angles in degrees take the shorter way round: the end is moved by whole turns to within half a turn of the start.
[[nodiscard]] inline float NearestAngle(float start, float end)
{
    return start + DeltaAngle(start, end);
}
[[nodiscard]] inline Vector3 NearestAngle(const Vector3& start, const Vector3& end)
{
    return Vector3(NearestAngle(start.x, end.x), NearestAngle(start.y, end.y), NearestAngle(start.z, end.z));
}

template <Tweenable V>
class ValueTween final : public TweenValue
{
public:
    // With get, the start is read when the tween starts; without, start is used.
    ValueTween(std::function<V()> get, std::function<void(V)> set, V start, V end, bool angles)
        : m_Get(std::move(get))
        , m_Set(std::move(set))
        , m_Start(start)
        , m_End(end)
        , m_Angles(angles)
    {
    }

    void Begin() override
    {
        if (m_Get)
            m_Start = m_Get();
        if constexpr (std::same_as<V, float> || std::same_as<V, Vector3>)
        {
            if (m_Angles)
                m_End = NearestAngle(m_Start, m_End);
        }
    }

    void Apply(float eased) override { m_Set(TweenLerp(m_Start, m_End, eased)); }

private:
    std::function<V()> m_Get;
    std::function<void(V)> m_Set;
    V m_Start;
    V m_End;
    bool m_Angles;
};

} // namespace engine::detail
