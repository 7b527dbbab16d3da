/*
 * Checks reading a keyframe curve at a given time: the Hermite blend between keys, the wrapping
 * before the first and after the last key, and empty, single, duplicate and NaN input. Two tables
 * of cases feed one parameterised test, which builds a curve from a case's keys and wrap modes and
 * compares one value. The key lists are shared between cases, so changing one of them changes
 * several expected values.
 */
#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace engine
{
namespace
{

struct CurveCase
{
    const char* name;
    std::vector<Keyframe> keys;
    CurveWrapMode preWrap;
    CurveWrapMode postWrap;
    float time;
    float expected; // worked out by hand from the Hermite basis
};

// GoogleTest finds this overload through the argument's namespace and prints the name in a failure
// instead of the struct's bytes.
void PrintTo(const CurveCase& curveCase, std::ostream* out)
{
    *out << curveCase.name;
}

class AnimationCurveValueTest : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(AnimationCurveValueTest, GivesTheHermiteValue)
{
    const CurveCase& c = GetParam();
    const AnimationCurve curve(c.keys, c.preWrap, c.postWrap);
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f);
}

constexpr CurveWrapMode Clamp = CurveWrapMode::Clamp;
constexpr CurveWrapMode Loop = CurveWrapMode::Loop;

// Flat tangents at both ends: the ease in and out of a fade.
const std::vector<Keyframe> EaseInOut{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
// Keys two time units apart, with tangents that must be scaled by the span.
const std::vector<Keyframe> Wide{{2.0f, 10.0f, 0.0f, 4.0f}, {4.0f, 2.0f, -2.0f, 0.0f}};
// A straight line of slope 2 from (1, 0) to (3, 4): Hermite with matching tangents reproduces it exactly.
const std::vector<Keyframe> Line{{1.0f, 0.0f, 2.0f, 2.0f}, {3.0f, 4.0f, 2.0f, 2.0f}};
// Three keys given out of order.
const std::vector<Keyframe> Shuffled{{2.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};

// Shuffled at 1.5 lies half way from (1, 1) to (2, 0) once the keys are sorted, which gives 0.5.
// EaseQuarterWay is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
INSTANTIATE_TEST_SUITE_P(Keys, AnimationCurveValueTest,
                         ::testing::Values(CurveCase{"AtTheFirstKey", Wide, Clamp, Clamp, 2.0f, 10.0f},
                                           CurveCase{"AtTheLastKey", Wide, Clamp, Clamp, 4.0f, 2.0f},
                                           CurveCase{"EaseHalfWay", EaseInOut, Clamp, Clamp, 0.5f, 0.5f},
                                           CurveCase{"EaseQuarterWay", EaseInOut, Clamp, Clamp, 0.25f, 0.15625f},
                                           // s = 0.5: 0.5 * 10 + 0.125 * 2 * 4 + 0.5 * 2 - 0.125 * 2 * (-2)
                                           CurveCase{"TangentsScaledBySpan", Wide, Clamp, Clamp, 3.0f, 7.5f},
                                           CurveCase{"MatchingTangentsGiveALine", Line, Clamp, Clamp, 1.6f, 1.2f},
                                           CurveCase{"KeysSortedByTime", Shuffled, Clamp, Clamp, 1.5f, 0.5f},
                                           CurveCase{"MiddleKeyOfThree", Shuffled, Clamp, Clamp, 1.0f, 1.0f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Line has a period of 3 - 1 = 2. Time 7.5 is 6.5 past the first key, 6.5 modulo 2 is 0.5, so it
// reads at 1.5 and gives 1. Time 0 wraps forward to 2 and gives 2. Time 5 lands on the first key
// and gives 0, yet time 3 itself still reads the last key's 4.
INSTANTIATE_TEST_SUITE_P(WrapModes, AnimationCurveValueTest,
                         ::testing::Values(CurveCase{"ClampBeforeHoldsTheFirstValue", Line, Clamp, Clamp, -5.0f, 0.0f},
                                           CurveCase{"ClampAfterHoldsTheLastValue", Line, Clamp, Clamp, 9.0f, 4.0f},
                                           CurveCase{"LoopAfterRepeatsThePeriod", Line, Clamp, Loop, 4.0f, 2.0f},
                                           CurveCase{"LoopAfterSeveralPeriods", Line, Clamp, Loop, 7.5f, 1.0f},
                                           CurveCase{"LoopAfterAtAPeriodEndStartsAgain", Line, Clamp, Loop, 5.0f, 0.0f},
                                           CurveCase{"LoopBeforeRepeatsThePeriod", Line, Loop, Clamp, 0.0f, 2.0f},
                                           CurveCase{"LoopBeforeDoesNotWrapAfter", Line, Loop, Clamp, 9.0f, 4.0f},
                                           CurveCase{"LoopAfterDoesNotWrapBefore", Line, Clamp, Loop, -1.0f, 0.0f},
                                           CurveCase{"LastKeyItselfIsNotWrapped", Line, Loop, Loop, 3.0f, 4.0f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(AnimationCurve, EmptyCurveIsZeroAndOneKeyIsConstant)
{
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
    // One key spans no time, so looping has no period to divide by; the slope of 3 must not show
    // either.
    const AnimationCurve single({{0.5f, 7.0f, 3.0f, 3.0f}}, Loop, Loop);
    for (const float time : {-10.0f, 0.5f, 42.0f})
        EXPECT_EQ(single.Evaluate(time), 7.0f) << "at " << time;
}

TEST(AnimationCurve, KeysAtOneTimeKeepTheLastAuthored)
{
    // Of the two keys at time 1 the later in the list, value 1, replaces the 5. Half way then
    // reads 0.5; with the 5 kept it would be 2.5.
    const AnimationCurve curve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    ASSERT_EQ(curve.Keys().size(), 2u);
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
}

TEST(AnimationCurve, NanTimeReadsAsTheStart)
{
    // Ordered comparisons with NaN are false, so range checks alone would not catch it; the first
    // key's 10 is expected even with looping on both sides.
    const AnimationCurve curve(Wide, Loop, Loop);
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10.0f);
}

} // namespace
} // namespace engine
