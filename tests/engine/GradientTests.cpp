/*
 * Checks a gradient whose colour stops and alpha stops are blended apart from each other and
 * joined into one colour. A table of times is read from one shared gradient, and single tests
 * cover stops inside the range, hard edges, sorting, clamping and missing stops.
 */
#include "engine/math/Gradient.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace engine
{
namespace
{

// Returns an AssertionResult and not a bool, so that EXPECT_TRUE prints both colours on a failure.
// The tolerance holds per channel, and a NaN channel fails because its comparison is false.
testing::AssertionResult ColorNear(const Color& actual, const Color& expected)
{
    const float tolerance = 1e-5f;
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                       << actual.a << "), expected (" << expected.r << ", " << expected.g << ", "
                                       << expected.b << ", " << expected.a << ")";
}

constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color Green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color Blue{0.0f, 0.0f, 1.0f, 1.0f};

// A bullet tracer: red at the head fading to transparent blue at the tail, the alpha stops not where the colour
// stops are.
const Gradient Tracer({{Red, 0.0f}, {Blue, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 0.5f}, {0.0f, 1.0f}});

struct GradientCase
{
    const char* name;
    float time;
    Color expected;
};

void PrintTo(const GradientCase& gradientCase, std::ostream* out)
{
    *out << gradientCase.name;
}

class GradientValueTest : public ::testing::TestWithParam<GradientCase>
{
};

TEST_P(GradientValueTest, BlendsColourAndAlphaStopsApart)
{
    EXPECT_TRUE(ColorNear(Tracer.Evaluate(GetParam().time), GetParam().expected));
}

// ThreeQuarters takes a quarter of red and three quarters of blue, while its alpha is half way
// from 1 at 0.5 to 0 at 1, so 0.5.
INSTANTIATE_TEST_SUITE_P(Stops, GradientValueTest,
                         ::testing::Values(GradientCase{"AtTheHead", 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}},
                                           GradientCase{"AtTheTail", 1.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
                                           GradientCase{"QuarterWay", 0.25f, {0.75f, 0.0f, 0.25f, 1.0f}},
                                           GradientCase{"AtTheMiddleAlphaStop", 0.5f, {0.5f, 0.0f, 0.5f, 1.0f}},
                                           GradientCase{"ThreeQuarters", 0.75f, {0.25f, 0.0f, 0.75f, 0.5f}},
                                           GradientCase{"BeforeZeroClamps", -2.0f, {1.0f, 0.0f, 0.0f, 1.0f}},
                                           GradientCase{"PastOneClamps", 3.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
                                           GradientCase{"NanReadsAsZero",
                                                        std::numeric_limits<float>::quiet_NaN(),
                                                        {1.0f, 0.0f, 0.0f, 1.0f}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Gradient, StopsInsideTheRangeHoldTheirValuesOutsideThem)
{
    // Time 0.6 is half way from 0.4 to 0.8, so green and red mix evenly. The lone alpha stop gives
    // its 0.5 before, at and after its own time.
    const Gradient gradient({{Green, 0.4f}, {Red, 0.8f}}, {{0.5f, 0.6f}});
    EXPECT_TRUE(ColorNear(gradient.Evaluate(0.1f), {0.0f, 1.0f, 0.0f, 0.5f}));
    EXPECT_TRUE(ColorNear(gradient.Evaluate(0.6f), {0.5f, 0.5f, 0.0f, 0.5f}));
    EXPECT_TRUE(ColorNear(gradient.Evaluate(0.95f), {1.0f, 0.0f, 0.0f, 0.5f}));
}

TEST(Gradient, TwoStopsAtOneTimeMakeAHardEdge)
{
    const Gradient gradient({{Red, 0.0f}, {Red, 0.5f}, {Green, 0.5f}, {Green, 1.0f}}, {});
    EXPECT_TRUE(ColorNear(gradient.Evaluate(0.49f), Red));
    // Of the two stops at 0.5 the later one in the list wins at that exact time.
    EXPECT_TRUE(ColorNear(gradient.Evaluate(0.5f), Green));
}

TEST(Gradient, StopsAreSortedAndTheirTimesClamped)
{
    // The times become 1 and 0, and the sort puts red first. Without the clamp, 0.5 would lie 1.5
    // / 8 of the way along and give only 0.1875 blue.
    const Gradient gradient({{Blue, 7.0f}, {Red, -1.0f}}, {});
    EXPECT_TRUE(ColorNear(gradient.Evaluate(0.5f), {0.5f, 0.0f, 0.5f, 1.0f}));
}

TEST(Gradient, WithoutStopsIsOpaqueWhiteAndColourAlphaIsNotRead)
{
    EXPECT_TRUE(ColorNear(Gradient().Evaluate(0.3f), Color::White()));
    // The alpha of 0 inside the colour stop is ignored; with no alpha stops the result is opaque.
    const Gradient colourOnly({{Color{0.2f, 0.4f, 0.6f, 0.0f}, 0.0f}}, {});
    EXPECT_TRUE(ColorNear(colourOnly.Evaluate(0.7f), {0.2f, 0.4f, 0.6f, 1.0f}));
}

} // namespace
} // namespace engine
