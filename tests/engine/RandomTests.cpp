#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace engine
{
namespace
{

// A mix of every kind of draw, so a divergence in any one of them shows.
std::vector<float> DrawMix(IRandom& random, int rounds)
{
    std::vector<float> draws;
    for (int round = 0; round < rounds; ++round)
    {
        draws.push_back(random.Value());
        draws.push_back(random.Range(-5.0f, 5.0f));
        draws.push_back(static_cast<float>(random.RangeInt(0, 1000)));
        const Vector3 direction = random.OnUnitSphere();
        draws.push_back(direction.x);
        const Quaternion rotation = random.UniformRotation();
        draws.push_back(rotation.w);
    }
    return draws;
}

TEST(Random, SameSeedGivesTheSameSequence)
{
    Random first(42);
    Random second(42);
    EXPECT_EQ(DrawMix(first, 200), DrawMix(second, 200));
}

TEST(Random, ReseedRestartsTheSequence)
{
    Random random(7);
    const std::vector<float> fromStart = DrawMix(random, 50);
    random.Reseed(7);
    EXPECT_EQ(DrawMix(random, 50), fromStart);
}

TEST(Random, DifferentSeedsDiverge)
{
    Random first(1);
    Random second(2);
    EXPECT_NE(DrawMix(first, 10), DrawMix(second, 10));
}

TEST(Random, SequenceIsTheSameEverywhere)
{
    // Recorded once. The draws rest only on mt19937_64, whose output the standard fixes, and on exact integer and
    // float steps, so these hold for every compiler and standard library. If they change, everything reproduced
    // from a logged seed plays out differently.
    Random random(2024);
    const std::array<int, 6> expectedInts = {974, 969, 181, 714, 12, 877};
    for (const int expected : expectedInts)
        EXPECT_EQ(random.RangeInt(0, 1000), expected);
    EXPECT_EQ(random.Value(), 0.93645072f);
    EXPECT_EQ(random.Range(-1.0f, 1.0f), 0.133639768f);
}

// Ranges

struct FloatRangeCase
{
    const char* name;
    std::function<float(IRandom&)> draw;
    float low;
    float high;
    bool lowIncluded;
    bool highIncluded;
};

TEST(RandomRanges, FloatDrawsStayInsideTheirEnds)
{
    const FloatRangeCase cases[] = {
        {"Value", [](IRandom& random) { return random.Value(); }, 0.0f, 1.0f, true, false},
        {"Range", [](IRandom& random) { return random.Range(2.0f, 5.0f); }, 2.0f, 5.0f, true, true},
        {"Range reversed", [](IRandom& random) { return random.Range(5.0f, 2.0f); }, 2.0f, 5.0f, true, true},
        {"Range spanning all floats", [](IRandom& random) { return random.Range(-3e38f, 3e38f); }, -3e38f, 3e38f, true,
         true},
        // Float spacing at 1000 is coarse enough that a plain a + (b - a) * t lands on 1001 now and then.
        {"RangeExclusive", [](IRandom& random) { return random.RangeExclusive(1000.0f, 1001.0f); }, 1000.0f, 1001.0f,
         true, false},
        {"RangeExclusive reversed", [](IRandom& random) { return random.RangeExclusive(1001.0f, 1000.0f); }, 1000.0f,
         1001.0f, false, true},
    };
    Random random(99);
    for (const FloatRangeCase& rangeCase : cases)
    {
        SCOPED_TRACE(rangeCase.name);
        float lowest = rangeCase.high;
        float highest = rangeCase.low;
        for (int draw = 0; draw < 200000; ++draw)
        {
            const float value = rangeCase.draw(random);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        EXPECT_TRUE(rangeCase.lowIncluded ? lowest >= rangeCase.low : lowest > rangeCase.low) << lowest;
        EXPECT_TRUE(rangeCase.highIncluded ? highest <= rangeCase.high : highest < rangeCase.high) << highest;
        // And the draws reach out to both ends rather than bunching.
        const double span = static_cast<double>(rangeCase.high) - rangeCase.low;
        EXPECT_LT(static_cast<double>(lowest) - rangeCase.low, span * 1e-3);
        EXPECT_LT(static_cast<double>(rangeCase.high) - highest, span * 1e-3);
    }
    EXPECT_EQ(random.RangeExclusive(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
}

struct IntRangeCase
{
    const char* name;
    std::function<int(IRandom&)> draw;
    int low;
    int high;
};

TEST(RandomRanges, IntDrawsHitEveryValueInRangeAndNoOther)
{
    const IntRangeCase cases[] = {
        {"RangeInt excludes max", [](IRandom& random) { return random.RangeInt(3, 7); }, 3, 6},
        {"RangeInt across zero", [](IRandom& random) { return random.RangeInt(-2, 1); }, -2, 0},
        {"RangeInt empty", [](IRandom& random) { return random.RangeInt(5, 5); }, 5, 5},
        {"RangeInt reversed is empty", [](IRandom& random) { return random.RangeInt(7, 3); }, 7, 7},
        {"RangeIntInclusive includes max", [](IRandom& random) { return random.RangeIntInclusive(3, 7); }, 3, 7},
        {"RangeIntInclusive reversed", [](IRandom& random) { return random.RangeIntInclusive(7, 3); }, 3, 7},
        {"Index", [](IRandom& random) { return random.Index(4); }, 0, 3},
        {"Index of nothing", [](IRandom& random) { return random.Index(0); }, 0, 0},
        {"Index of negative count", [](IRandom& random) { return random.Index(-3); }, 0, 0},
    };
    Random random(5);
    for (const IntRangeCase& rangeCase : cases)
    {
        SCOPED_TRACE(rangeCase.name);
        std::set<int> seen;
        for (int draw = 0; draw < 1000; ++draw)
            seen.insert(rangeCase.draw(random));
        EXPECT_EQ(*seen.begin(), rangeCase.low);
        EXPECT_EQ(*seen.rbegin(), rangeCase.high);
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(rangeCase.high - rangeCase.low + 1));
    }
}

TEST(RandomRanges, WholeIntRangeDoesNotOverflow)
{
    Random random(11);
    bool sawNegative = false;
    bool sawPositive = false;
    for (int draw = 0; draw < 100; ++draw)
    {
        const int value = random.RangeIntInclusive(INT_MIN, INT_MAX);
        sawNegative = sawNegative || value < 0;
        sawPositive = sawPositive || value > 0;
        EXPECT_LT(random.RangeInt(INT_MIN, INT_MAX), INT_MAX);
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(RandomRanges, RangeIntIsRoughlyUniform)
{
    Random random(2718);
    std::array<int, 6> counts{};
    for (int draw = 0; draw < 60000; ++draw)
        ++counts[static_cast<std::size_t>(random.RangeInt(0, 6))];
    // 10000 expected per face with a standard deviation near 91; 500 either way is far outside chance.
    for (std::size_t face = 0; face < counts.size(); ++face)
    {
        EXPECT_GT(counts[face], 9500) << "face " << face;
        EXPECT_LT(counts[face], 10500) << "face " << face;
    }
}

TEST(RandomRanges, ChanceMatchesItsProbability)
{
    Random random(31);
    int hits = 0;
    for (int draw = 0; draw < 40000; ++draw)
    {
        EXPECT_FALSE(random.Chance(0.0f));
        EXPECT_TRUE(random.Chance(1.0f));
        hits += random.Chance(0.25f) ? 1 : 0;
    }
    EXPECT_NEAR(hits / 40000.0, 0.25, 0.01);
}

// Shapes and rotations

constexpr int ShapeDraws = 20000;

TEST(RandomShapes, InsideUnitSphereFillsTheBallEvenly)
{
    Random random(3);
    int innerHalf = 0;
    Vector3 sum(0.0f);
    for (int draw = 0; draw < ShapeDraws; ++draw)
    {
        const Vector3 point = random.InsideUnitSphere();
        ASSERT_LE(Magnitude(point), 1.0f);
        innerHalf += Magnitude(point) <= 0.5f ? 1 : 0;
        sum += point;
    }
    // Half the radius holds an eighth of the volume.
    EXPECT_NEAR(innerHalf / static_cast<double>(ShapeDraws), 0.125, 0.015);
    EXPECT_LT(Magnitude(sum / static_cast<float>(ShapeDraws)), 0.02f);
}

TEST(RandomShapes, OnUnitSphereCoversTheSurfaceEvenly)
{
    Random random(4);
    int equatorBand = 0;
    Vector3 sum(0.0f);
    for (int draw = 0; draw < ShapeDraws; ++draw)
    {
        const Vector3 direction = random.OnUnitSphere();
        ASSERT_NEAR(Magnitude(direction), 1.0f, 1e-5f);
        equatorBand += std::fabs(direction.z) < 0.5f ? 1 : 0;
        sum += direction;
    }
    // On a sphere each coordinate is uniform over [-1, 1], so |z| < 0.5 holds half the surface.
    EXPECT_NEAR(equatorBand / static_cast<double>(ShapeDraws), 0.5, 0.02);
    EXPECT_LT(Magnitude(sum / static_cast<float>(ShapeDraws)), 0.02f);
}

TEST(RandomShapes, InsideUnitCircleFillsTheDiscEvenly)
{
    Random random(6);
    int innerHalf = 0;
    for (int draw = 0; draw < ShapeDraws; ++draw)
    {
        const Vector2 point = random.InsideUnitCircle();
        ASSERT_LE(Magnitude(point), 1.0f);
        innerHalf += Magnitude(point) <= 0.5f ? 1 : 0;
    }
    // Half the radius holds a quarter of the area.
    EXPECT_NEAR(innerHalf / static_cast<double>(ShapeDraws), 0.25, 0.02);
}

TEST(RandomShapes, UniformRotationCoversAllOrientations)
{
    Random random(8);
    int equatorBand = 0;
    int withinQuarterTurn = 0;
    for (int draw = 0; draw < ShapeDraws; ++draw)
    {
        const Quaternion rotation = random.UniformRotation();
        ASSERT_NEAR(std::sqrt(glm::dot(rotation, rotation)), 1.0f, 1e-5f);
        equatorBand += std::fabs((rotation * Forward()).z) < 0.5f ? 1 : 0;
        withinQuarterTurn += Angle(Identity(), rotation) < 90.0f ? 1 : 0;
    }
    // A uniform rotation sends forward to a uniform direction; and its turn angle has density (1 - cos a) / pi,
    // which puts (pi / 2 - 1) / pi of the rotations within a quarter turn of any given one.
    EXPECT_NEAR(equatorBand / static_cast<double>(ShapeDraws), 0.5, 0.02);
    EXPECT_NEAR(withinQuarterTurn / static_cast<double>(ShapeDraws), 0.5 - 1.0 / 3.14159265358979, 0.015);
}

} // namespace
} // namespace engine
