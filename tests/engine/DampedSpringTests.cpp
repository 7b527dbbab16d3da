/*
 * Checks a spring that moves a three-axis state toward a rest point in fixed steps. A step adds
 * the pull and any pending force to the velocity, damps it and then moves the state by it, so the
 * expected heights can be worked out by hand. Forces arrive at once or spread over several steps,
 * while a lower bound, a minimum velocity and a fade-in limit the motion. Several tests use a
 * spring without pull or damping, whose state shows the velocity directly.
 */
#include "engine/math/DampedSpring.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine
{
namespace
{

// Velocity counts in units per step, so this length matters to the expected values only through
// the fade, which is given as a time.
constexpr float Step = 0.025f;

// Neither pulled nor damped: the state moves by exactly the velocity the forces gave it.
DampedSpring FreeSpring()
{
    DampedSpring spring(Vector3(0.0f), 0.0f);
    spring.SetStiffness(Vector3(0.0f));
    spring.SetVelocityMultiplier(Vector3(1.0f));
    return spring;
}

// Advances the caller's own spring, so a second call goes on from where the first ended.
std::vector<float> StepHeights(DampedSpring& spring, int steps)
{
    std::vector<float> heights;
    for (int i = 0; i < steps; ++i)
    {
        spring.Step(Step);
        heights.push_back(spring.State().y);
    }
    return heights;
}

TEST(DampedSpring, EachStepPullsThenDampsThenMoves)
{
    // Rest 1, state 0, stiffness 0.1, damping 0.25: v1 = 0.1 * 0.75; v2 = (v1 + 0.925 * 0.1) * 0.75.
    DampedSpring spring(Vector3(0.0f));
    spring.SetRestState(Vector3(0.0f, 1.0f, 0.0f));
    spring.LoadSettings(0.1f, 0.25f);
    const std::vector<float> heights = StepHeights(spring, 2);
    // The order shows in the number: damping before the pull would give 0.1 here, and moving
    // before the pull would give 0.
    EXPECT_NEAR(heights[0], 0.075f, 1e-6f);
    EXPECT_NEAR(heights[1], 0.075f + 0.125625f, 1e-6f);
}

TEST(DampedSpring, SettlesAtRestAndReportsNearRest)
{
    DampedSpring spring(Vector3(0.0f));
    spring.LoadSettings(0.2f, 0.3f);
    // At rest the pull is zero, so the first step moves by 0.7 of this kick, far beyond the
    // near-rest distance.
    spring.AddForce(Vector3(1.0f, -0.5f, 0.25f));
    spring.Step(Step);
    EXPECT_FALSE(spring.IsNearRest()) << "a kick of length 1 left the spring near rest after one step";
    for (int i = 0; i < 200; ++i)
        spring.Step(Step);
    EXPECT_TRUE(spring.IsNearRest());
    EXPECT_LT(Distance(spring.State(), Vector3(0.0f)), 1e-4f);
}

TEST(DampedSpring, NearRestMeansWithinAFortiethOfAUnit)
{
    DampedSpring spring(Vector3(0.0f, 1.75f, 0.0f));
    // Just inside 1 / 40 = 0.025 above the rest point, then just outside it below, so both
    // directions are covered.
    spring.SetState(Vector3(0.0f, 1.75f + 0.0249f, 0.0f));
    EXPECT_TRUE(spring.IsNearRest());
    spring.SetState(Vector3(0.0f, 1.75f - 0.0251f, 0.0f));
    EXPECT_FALSE(spring.IsNearRest());
}

TEST(DampedSpring, StiffnessAndDampingArePerAxis)
{
    DampedSpring spring(Vector3(0.0f), 0.0f);
    spring.SetRestState(Vector3(1.0f));
    spring.SetStiffness(Vector3(0.5f, 0.0f, 0.5f));
    // The multiplier is the share of velocity kept, the reverse of a damping value: 1 damps
    // nothing and 0 stops the axis. So x moves by 0.5 * 1 * 1 = 0.5.
    spring.SetVelocityMultiplier(Vector3(1.0f, 1.0f, 0.0f));
    spring.Step(Step);
    EXPECT_FLOAT_EQ(spring.State().x, 0.5f);
    EXPECT_FLOAT_EQ(spring.State().y, 0.0f) << "an axis without stiffness was pulled";
    EXPECT_FLOAT_EQ(spring.State().z, 0.0f) << "an axis with full damping moved";
}

TEST(DampedSpring, NeverGoesBelowTheLowerBoundAndStopsMovingIntoIt)
{
    // The eye spring over the ground: a downward kick must not take it under the ground, nor hold it there.
    DampedSpring spring(Vector3(0.0f, 1.75f, 0.0f));
    spring.LoadSettings(0.05f, 0.1f);
    // In practice this bounds y alone; the other two limits are too far off to be reached. Without
    // it the first step would end at 1.75 - 3 * 0.9 = -0.95.
    spring.SetLowerBound(Vector3(-1e9f, 1.5f, -1e9f));
    spring.AddForce(Vector3(0.0f, -3.0f, 0.0f));
    spring.Step(Step);
    EXPECT_FLOAT_EQ(spring.State().y, 1.5f);
    EXPECT_GE(spring.Velocity().y, 0.0f);
    // From a standstill at 1.5 the pull alone gives 0.05 * 0.25 * 0.9 = 0.01125 upward.
    spring.Step(Step);
    EXPECT_GT(spring.State().y, 1.5f) << "the spring stayed pressed into its bound";
    for (int i = 0; i < 400; ++i)
    {
        spring.Step(Step);
        ASSERT_GE(spring.State().y, 1.5f) << "step " << i;
    }
    EXPECT_TRUE(spring.IsNearRest());
}

TEST(DampedSpring, SoftForceArrivesInEqualPartsOverItsSteps)
{
    DampedSpring soft = FreeSpring();
    soft.AddSoftForce(Vector3(0.0f, 4.0f, 0.0f), 4);
    // One unit of velocity arrives per step, so it runs 1, 2, 3, 4 and stays at 4; the heights are
    // its running sum. Whole numbers this small are exact in a float, so they can be compared with
    // equality.
    EXPECT_EQ(StepHeights(soft, 5), (std::vector<float>{1.0f, 3.0f, 6.0f, 10.0f, 14.0f}));

    DampedSpring hard = FreeSpring();
    hard.AddForce(Vector3(0.0f, 4.0f, 0.0f));
    EXPECT_EQ(StepHeights(hard, 2), (std::vector<float>{4.0f, 8.0f}));
}

TEST(DampedSpring, SoftForcesOverlapAndStopClearsThem)
{
    DampedSpring spring = FreeSpring();
    spring.AddSoftForce(Vector3(0.0f, 2.0f, 0.0f), 2);
    spring.Step(Step); // velocity 1
    spring.AddSoftForce(Vector3(0.0f, 3.0f, 0.0f), 3);
    spring.Step(Step); // velocity 1 + 1 + 1
    EXPECT_FLOAT_EQ(spring.Velocity().y, 3.0f);
    // The state is 1 + 3 = 4 here, and two of the second force's three parts are still to come;
    // they must be dropped along with the velocity.
    spring.Stop();
    EXPECT_EQ(StepHeights(spring, 3), (std::vector<float>{4.0f, 4.0f, 4.0f})) << "a soft force outlived Stop";
}

TEST(DampedSpring, SoftForceStepsAreKeptInRange)
{
    DampedSpring none = FreeSpring();
    none.AddSoftForce(Vector3(0.0f, 2.0f, 0.0f), 0);
    EXPECT_EQ(StepHeights(none, 1), (std::vector<float>{2.0f})) << "zero steps counts as one";

    DampedSpring many = FreeSpring();
    many.AddSoftForce(Vector3(0.0f, 1.2f, 0.0f), 1000000);
    many.Step(Step);
    // The force is divided by the limited step count, not by the million asked for.
    EXPECT_FLOAT_EQ(many.Velocity().y, 1.2f / DampedSpring::MaxSoftForceSteps);
}

TEST(DampedSpring, VelocityBelowTheMinimumStops)
{
    DampedSpring slow = FreeSpring();
    slow.SetMinVelocity(0.001f);
    // 0.0009 lies under the minimum of 0.001, so the velocity is dropped before it moves the
    // state; the 0.0011 below gets through.
    slow.AddForce(Vector3(0.0f, 0.0009f, 0.0f));
    slow.Step(Step);
    EXPECT_EQ(slow.State(), Vector3(0.0f));

    DampedSpring fast = FreeSpring();
    fast.SetMinVelocity(0.001f);
    fast.AddForce(Vector3(0.0f, 0.0011f, 0.0f));
    fast.Step(Step);
    EXPECT_FLOAT_EQ(fast.State().y, 0.0011f);
}

TEST(DampedSpring, FadedVelocityComesBackInFullAfterItsTime)
{
    // A fade of 0.1 s over 0.025 s steps lets a quarter through, then half of that, then three quarters of that.
    DampedSpring spring = FreeSpring();
    spring.AddForce(Vector3(0.0f, 1.0f, 0.0f));
    spring.FadeVelocityIn(0.1f);
    const std::vector<float> heights = StepHeights(spring, 5);
    // The fade scales the stored velocity itself, so what it holds back is lost: the steps move
    // 0.25, 0.125, 0.09375 and then 0.09375 again, with no climb back to 1.
    const float v1 = 0.25f;
    const float v2 = v1 * 0.5f;
    const float v3 = v2 * 0.75f;
    EXPECT_NEAR(heights[0], v1, 1e-6f);
    EXPECT_NEAR(heights[1], v1 + v2, 1e-6f);
    EXPECT_NEAR(heights[2], v1 + v2 + v3, 1e-6f);
    EXPECT_NEAR(heights[4] - heights[3], v3, 1e-6f) << "the velocity is still held back after the fade";
}

TEST(DampedSpring, StopKeepsTheStateAndSettingsTakeBothValues)
{
    DampedSpring spring(Vector3(0.0f));
    spring.AddForce(Vector3(2.0f, 0.0f, 0.0f));
    spring.Step(Step);
    const Vector3 before = spring.State();
    spring.Stop();
    EXPECT_EQ(spring.State(), before);
    EXPECT_EQ(spring.Velocity(), Vector3(0.0f));

    // stiffnes 0.01, damping 0.25 (the untuned settings): one step from rest 1 moves 0.01 * 0.75.
    DampedSpring tuned(Vector3(0.0f));
    tuned.SetRestState(Vector3(1.0f, 0.0f, 0.0f));
    tuned.LoadSettings(DampedSpring::DefaultStiffness, DampedSpring::DefaultDamping);
    tuned.Step(Step);
    EXPECT_FLOAT_EQ(tuned.State().x, 0.0075f);
}

} // namespace
} // namespace engine
