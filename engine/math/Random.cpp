#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr float TwoToMinus24 = 1.0f / 16777216.0f;
constexpr double Max24Bits = 16777215.0;

} // namespace

Random::Random(std::uint64_t seed)
    : m_Seed(seed)
    , m_Engine(seed)
{
}

void Random::Reseed(std::uint64_t seed)
{
    m_Seed = seed;
    m_Engine.seed(seed);
}

std::uint32_t Random::Bits24()
{
    return static_cast<std::uint32_t>(m_Engine() >> 40);
}

float Random::SignedUnit()
{
    // Odd multiples of 2^-24 from -(1 - 2^-24) to 1 - 2^-24: every one exact in a float, mirrored about 0.
    const std::int32_t odd = static_cast<std::int32_t>(Bits24()) * 2 - 16777215;
    return static_cast<float>(odd) * TwoToMinus24;
}

std::uint64_t Random::Below(std::uint64_t bound)
{
    // Draws under 2^64 mod bound would make the low results more likely than the rest; draw again instead. With a
    // bound of at most 2^32 that happens less than once in four billion draws.
    const std::uint64_t rejectBelow = (std::uint64_t{0} - bound) % bound;
    while (true)
    {
        const std::uint64_t bits = m_Engine();
        if (bits >= rejectBelow)
            return bits % bound;
    }
}

float Random::Value()
{
    return static_cast<float>(Bits24()) * TwoToMinus24;
}

float Random::Range(float a, float b)
{
    // 2^24 evenly spaced steps that include both ends. Doubles keep b - a from overflowing for huge ranges, and the
    // clamp catches the last rounding to float.
    const double t = static_cast<double>(Bits24()) / Max24Bits;
    const float value = static_cast<float>(a + (static_cast<double>(b) - a) * t);
    return Clamp(value, std::min(a, b), std::max(a, b));
}

float Random::RangeExclusive(float a, float b)
{
    if (a == b)
        return a;
    const double t = static_cast<double>(Value());
    float value = static_cast<float>(a + (static_cast<double>(b) - a) * t);
    // Near the excluded end, rounding to float can land on it (1000 + 0.99999994 is 1001 in float): step back to the
    // float just inside.
    if (a < b)
    {
        if (value >= b)
            value = std::nextafter(b, a);
        return std::max(value, a);
    }
    if (value <= b)
        value = std::nextafter(b, a);
    return std::min(value, a);
}

int Random::RangeInt(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
        return minInclusive;
    const std::int64_t span = static_cast<std::int64_t>(maxExclusive) - minInclusive;
    const std::uint64_t offset = Below(static_cast<std::uint64_t>(span));
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(offset));
}

int Random::RangeIntInclusive(int a, int b)
{
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    const std::int64_t span = static_cast<std::int64_t>(high) - low + 1;
    const std::uint64_t offset = Below(static_cast<std::uint64_t>(span));
    return static_cast<int>(low + static_cast<std::int64_t>(offset));
}

int Random::Index(int count)
{
    return RangeInt(0, count);
}

bool Random::Chance(float probability)
{
    // Always draws, so whether a roll succeeds never shifts the draws that follow.
    return Value() < probability;
}

Vector3 Random::InsideUnitSphere()
{
    // Rejection from the enclosing cube keeps the density even; about half of the tries land inside. Each
    // coordinate is its own statement: the compiler may evaluate arguments in any order, which would reorder the draws.
    while (true)
    {
        const float x = SignedUnit();
        const float y = SignedUnit();
        const float z = SignedUnit();
        const Vector3 point(x, y, z);
        if (SqrMagnitude(point) <= 1.0f)
            return point;
    }
}

Vector3 Random::OnUnitSphere()
{
    // Marsaglia's construction: a uniform point (u, v) in the unit disc, with s = u^2 + v^2, maps to
    // (2u sqrt(1 - s), 2v sqrt(1 - s), 1 - 2s), uniform on the sphere. Needs only a square root.
    while (true)
    {
        const float u = SignedUnit();
        const float v = SignedUnit();
        const float s = u * u + v * v;
        if (s < 1.0f)
        {
            const float scale = 2.0f * std::sqrt(1.0f - s);
            return Vector3(u * scale, v * scale, 1.0f - 2.0f * s);
        }
    }
}

Vector2 Random::InsideUnitCircle()
{
    while (true)
    {
        const float x = SignedUnit();
        const float y = SignedUnit();
        const Vector2 point(x, y);
        if (SqrMagnitude(point) <= 1.0f)
            return point;
    }
}

Quaternion Random::UniformRotation()
{
    // A uniform point on the 4D unit sphere is a uniformly distributed rotation. Marsaglia's 4D construction: two
    // uniform points in the unit disc, (a, b) with s1 and (c, d) with s2, give (a, b, c k, d k) with
    // k = sqrt((1 - s1) / s2). SignedUnit is never 0, so s2 > 0.
    float a = 0.0f;
    float b = 0.0f;
    float s1 = 1.0f;
    while (s1 >= 1.0f)
    {
        a = SignedUnit();
        b = SignedUnit();
        s1 = a * a + b * b;
    }
    float c = 0.0f;
    float d = 0.0f;
    float s2 = 1.0f;
    while (s2 >= 1.0f)
    {
        c = SignedUnit();
        d = SignedUnit();
        s2 = c * c + d * d;
    }
    const float k = std::sqrt((1.0f - s1) / s2);
    return Normalize(Quaternion(a, b, c * k, d * k));
}

} // namespace engine
