/*
 * Steps noise generators with fixed seeds at a constant time step and judges the values they
 * return. Long runs show the range and the mean, while generators stepped side by side show the
 * effect of speed and seed. Two that share a seed and are stepped alike must agree, so one run
 * serves as the yardstick for the other.
 */
#include "engine/math/SmoothNoise.h"

#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine
{
namespace
{

constexpr float Step = 0.025f;

TEST(SmoothNoise, StaysWithinMinusOneToOneAndIsCentredOnZero)
{
    SmoothNoise noise(7);
    Vector3 sum(0.0f);
    // The bounds start at the opposite ends of the range, so the first value inside it replaces
    // both.
    Vector3 lowest(1.0f);
    Vector3 highest(-1.0f);
    const int steps = 40000;
    for (int i = 0; i < steps; ++i)
    {
        // 40000 steps of 0.025 s make 1000 s, and at speed 4 that passes about 4000 lattice values
        // per axis, enough for the mean to settle near zero.
        const Vector3 value = noise.Step(Step, 4.0f);
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_LE(std::fabs(value[axis]), 1.0f) << "axis " << axis << " at step " << i;
        sum += value;
        lowest = glm::min(lowest, value);
        highest = glm::max(highest, value);
    }
    const Vector3 mean = sum / static_cast<float>(steps);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_LT(std::fabs(mean[axis]), 0.05f) << "axis " << axis << " is not centred on zero";
        EXPECT_LT(lowest[axis], -0.8f) << "axis " << axis << " never went far down";
        EXPECT_GT(highest[axis], 0.8f) << "axis " << axis << " never went far up";
    }
}

TEST(SmoothNoise, MovesByLittleEachStepAndFasterAtHigherSpeed)
{
    SmoothNoise slow(3);
    SmoothNoise fast(3);
    float slowTravel = 0.0f;
    float fastTravel = 0.0f;
    float largestSlowStep = 0.0f;
    // Read before the first step, so that the first distance is counted too.
    Vector3 slowBefore = slow.Value();
    Vector3 fastBefore = fast.Value();
    for (int i = 0; i < 4000; ++i)
    {
        const Vector3 slowNow = slow.Step(Step, 1.0f);
        const Vector3 fastNow = fast.Step(Step, 8.0f);
        largestSlowStep = std::max(largestSlowStep, Distance(slowNow, slowBefore));
        slowTravel += Distance(slowNow, slowBefore);
        fastTravel += Distance(fastNow, fastBefore);
        slowBefore = slowNow;
        fastBefore = fastNow;
    }
    // The eased lattice has a slope of at most 1.875 per value step on each axis: at 1 per second and 0.025 s
    // steps no axis moves more than 2 * 1.875 * 0.025.
    EXPECT_LT(largestSlowStep, std::sqrt(3.0f) * 2.0f * 1.875f * Step);
    EXPECT_GT(fastTravel, 4.0f * slowTravel);
}

TEST(SmoothNoise, SameSeedSameWanderAndSpeedZeroHolds)
{
    SmoothNoise a(11);
    SmoothNoise b(11);
    SmoothNoise other(12);
    bool differs = false;
    for (int i = 0; i < 50; ++i)
    {
        const Vector3 value = a.Step(Step, 2.0f);
        EXPECT_EQ(value, b.Step(Step, 2.0f));
        // The short circuit stops stepping the other noise once a difference is found, since one
        // is enough.
        differs = differs || value != other.Step(Step, 2.0f);
    }
    EXPECT_TRUE(differs) << "two seeds gave the same wander";
    // Zero speed, negative speed and a NaN time step are compared with the same held value, so a
    // drift in one call also fails the next.
    const Vector3 held = a.Value();
    EXPECT_EQ(a.Step(Step, 0.0f), held);
    EXPECT_EQ(a.Step(Step, -3.0f), held);
    EXPECT_EQ(a.Step(std::nanf(""), 2.0f), held);
}

TEST(SmoothNoise, SeededFromTheGameRandom)
{
    Random random(5);
    Random same(5);
    SmoothNoise a(random);
    SmoothNoise b(same);
    EXPECT_EQ(a.Step(Step, 3.0f), b.Step(Step, 3.0f));
}

} // namespace
} // namespace engine
