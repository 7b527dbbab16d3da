#include "engine/math/SmoothNoise.h"

#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// A well-mixed 64-bit hash (the finaliser of SplitMix64): neighbouring lattice points get unrelated values.
[[nodiscard]] std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The lattice value of one axis at a whole phase, in [-1, 1].
[[nodiscard]] float LatticeValue(std::uint64_t seed, int axis, std::int64_t point)
{
    const std::uint64_t bits =
        Mix(seed ^ Mix(static_cast<std::uint64_t>(point) * 3u + static_cast<std::uint64_t>(axis)));
    // 24 bits, evenly spaced over [0, 1], then stretched to [-1, 1].
    const float unit = static_cast<float>(bits >> 40) / static_cast<float>((1u << 24) - 1u);
    return unit * 2.0f - 1.0f;
}

// 6s^5 - 15s^4 + 10s^3: flat at both ends, so the wander has no corners where it passes a lattice point.
[[nodiscard]] float Ease(float s)
{
    return s * s * s * (s * (s * 6.0f - 15.0f) + 10.0f);
}

} // namespace

SmoothNoise::SmoothNoise(std::uint64_t seed)
    : m_Seed(seed)
{
    for (int axis = 0; axis < 3; ++axis)
        m_Value[axis] = Sample(axis, 0.0);
}

SmoothNoise::SmoothNoise(IRandom& random)
    : SmoothNoise(static_cast<std::uint64_t>(random.RangeInt(0, 0x7FFFFFFF)))
{
}

Vector3 SmoothNoise::Step(float deltaSeconds, float speed)
{
    const double advance = static_cast<double>(std::max(deltaSeconds, 0.0f)) * std::max(speed, 0.0f);
    if (std::isfinite(advance))
        m_Phase += advance;
    for (int axis = 0; axis < 3; ++axis)
        m_Value[axis] = Sample(axis, m_Phase);
    return m_Value;
}

float SmoothNoise::Sample(int axis, double phase) const
{
    const double whole = std::floor(phase);
    const auto point = static_cast<std::int64_t>(whole);
    const float s = Ease(static_cast<float>(phase - whole));
    return LerpUnclamped(LatticeValue(m_Seed, axis, point), LatticeValue(m_Seed, axis, point + 1), s);
}

} // namespace engine
