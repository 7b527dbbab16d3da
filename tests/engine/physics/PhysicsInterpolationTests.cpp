#include "engine/object/Component.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"
#include "tests/engine/physics/PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using engine::BodyInterpolation;
using engine::ColliderShape;
using engine::PhysicsBody;
using engine::Vector3;

constexpr float Step = engine::Time::BaseFixedStep;

// Notes, at each fixed step, where its object's transform stands and where the physics holds its body.
class StepProbe final : public engine::Component
{
public:
    void OnFixedUpdate(float) override
    {
        seen.push_back(GetTransform().Position());
        physics.push_back(Owner().GetComponent<PhysicsBody>()->Position());
    }
    std::vector<Vector3> seen;
    std::vector<Vector3> physics;
};

// How far past its last fixed step a run of frames of frameDelta stands after that many frames, worked out apart
// from the engine's clock.
[[nodiscard]] float FractionAfter(int frames, double frameDelta)
{
    const double steps = frames * frameDelta / Step;
    const double whole = std::floor(steps + 1e-4);
    return static_cast<float>(std::max(0.0, steps - whole));
}

struct ShownCase
{
    const char* name;
    BodyInterpolation mode;
    double frameDelta;
};

class ShownPoseTest : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(ShownPoseTest, AFallingBodyIsShownByTheFrameFractionOfAStep)
{
    const ShownCase& c = GetParam();
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity({0.0f, -10.0f, 0.0f});
    PhysicsBody& body = physics.Body("Falling", ColliderShape::Sphere, {0.0f, 100.0f, 0.0f});
    body.SetVelocity({2.0f, 0.0f, 0.0f});
    body.SetInterpolation(c.mode);
    auto& probe = body.Owner().AddComponent<StepProbe>();
    engine::Time& time = physics.Scene().GetTime();

    float largestGap = 0.0f;
    for (int frame = 1; frame <= 40; ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        physics.Scene().Step(1, c.frameDelta);
        const float fraction = FractionAfter(frame, c.frameDelta);
        ASSERT_NEAR(time.FixedStepFraction(), fraction, 1e-4f);
        if (probe.physics.empty())
            continue; // no step yet
        // The fixed step reads the physics pose from the transform, never the shown one.
        EXPECT_EQ(probe.seen.back(), probe.physics.back());

        const Vector3 shown = body.GetTransform().Position();
        const Vector3 now = body.Position();
        const Vector3 before = probe.physics.back(); // where the last step began
        Vector3 expected = now;
        if (c.mode == BodyInterpolation::Interpolate)
            expected = before + (now - before) * fraction;
        else if (c.mode == BodyInterpolation::Extrapolate)
            expected = now + body.Velocity() * (fraction * Step);
        EXPECT_NEAR(shown.x, expected.x, 1e-4f);
        EXPECT_NEAR(shown.y, expected.y, 1e-4f);
        EXPECT_NEAR(shown.z, expected.z, 1e-4f);
        largestGap = std::max(largestGap, engine::Magnitude(shown - now));
    }
    // The case means something: shown and physics poses did differ where they should.
    if (c.mode == BodyInterpolation::None)
        EXPECT_EQ(largestGap, 0.0f);
    else
        EXPECT_GT(largestGap, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ShownPoseTest,
    ::testing::Values(ShownCase{"NoneAtSixtyFramesPerSecond", BodyInterpolation::None, 1.0 / 60.0},
                      ShownCase{"InterpolateAtSixtyFramesPerSecond", BodyInterpolation::Interpolate, 1.0 / 60.0},
                      ShownCase{"InterpolateAtAStepAndAHalfPerFrame", BodyInterpolation::Interpolate, 0.0375},
                      ShownCase{"ExtrapolateAtSixtyFramesPerSecond", BodyInterpolation::Extrapolate, 1.0 / 60.0}),
    [](const ::testing::TestParamInfo<ShownCase>& testInfo) { return std::string(testInfo.param.name); });

struct TeleportCase
{
    const char* name;
    bool kinematic;
    bool byMovePosition; // else the transform is set
};

class TeleportTest : public ::testing::TestWithParam<TeleportCase>
{
};

TEST_P(TeleportTest, APlacedBodyIsShownWhereItWasPutWithNoBlendFromWhereItWas)
{
    const TeleportCase& c = GetParam();
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity({0.0f, -10.0f, 0.0f});
    PhysicsBody& body = physics.Body("Body", ColliderShape::Sphere, {0.0f, 100.0f, 0.0f});
    body.SetInterpolation(BodyInterpolation::Interpolate);
    if (c.kinematic)
        body.SetKinematic(true);
    // On its way: falling, or (kinematic) sent down a little each step.
    // Nine frames: the last one takes a step, so no move is still on its way.
    for (int frame = 0; frame < 9; ++frame)
    {
        if (c.kinematic)
            body.MovePosition(body.Position() - Vector3(0.0f, 0.1f, 0.0f));
        physics.Scene().Step();
    }
    ASSERT_NE(body.GetTransform().Position(), body.Position()) << "shown between steps before the teleport";

    const Vector3 there(5.0f, 50.0f, 0.0f);
    if (c.byMovePosition)
        body.MovePosition(there);
    else
        body.GetTransform().SetPosition(there);
    // Frames with and without a step (at 60 frames a second, two steps in every three frames): it is seen where it
    // was put, then on its way from there, never on the way back from where it was.
    for (int frame = 0; frame < 6; ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        physics.Scene().Step();
        const Vector3 shown = body.GetTransform().Position();
        EXPECT_FLOAT_EQ(shown.x, there.x);
        EXPECT_LE(shown.y, there.y);
        // The first of these frames takes no step; a placement by the transform reaches the physics at the next.
        if (frame == 0)
            continue;
        EXPECT_FLOAT_EQ(body.Position().x, there.x);
        EXPECT_GE(shown.y, body.Position().y);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, TeleportTest,
                         ::testing::Values(TeleportCase{"DynamicByItsTransform", false, false},
                                           TeleportCase{"DynamicByMovePosition", false, true},
                                           TeleportCase{"KinematicByItsTransform", true, false}),
                         [](const ::testing::TestParamInfo<TeleportCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// A scene whose bodies collide, bounce and spin: a ball thrown at a crate on the ground, and a lid, a body of its
// own, below the crate's object.
struct Pile
{
    explicit Pile(BodyInterpolation mode)
    {
        physics.Ground();
        ball = &physics.Body("Ball", ColliderShape::Sphere, {-3.0f, 2.0f, 0.0f});
        ball->SetVelocity({6.0f, 1.0f, 0.5f});
        ball->SetAngularVelocity({0.0f, 90.0f, 200.0f});
        crate = &physics.Body("Crate", ColliderShape::Box, {0.0f, 1.5f, 0.0f}, 2.0f);
        crate->SetAngularVelocity({40.0f, 0.0f, 30.0f});
        engine::GameObject& lidObject = crate->Owner().CreateChild("Lid");
        lidObject.SetActive(false);
        lidObject.GetTransform().SetLocalPosition({0.0f, 1.2f, 0.0f});
        auto& collider = lidObject.AddComponent<engine::Collider>();
        collider.shape = ColliderShape::Box;
        collider.size = {1.0f, 0.2f, 1.0f};
        lid = &lidObject.AddComponent<PhysicsBody>();
        lidObject.SetActive(true);
        // The lid keeps none: it stands at its physics pose below a crate that may be shown elsewhere.
        ball->SetInterpolation(mode);
        crate->SetInterpolation(mode);
    }

    tests::PhysicsTestScene physics;
    PhysicsBody* ball = nullptr;
    PhysicsBody* crate = nullptr;
    PhysicsBody* lid = nullptr;
};

TEST(BodyInterpolation, WhatIsShownNeverFeedsBackIntoThePhysics)
{
    Pile plain(BodyInterpolation::None);
    Pile interpolated(BodyInterpolation::Interpolate);
    Pile extrapolated(BodyInterpolation::Extrapolate);
    // Frames that never fall on the steps, long enough for the ball to hit the crate and everything to settle.
    constexpr double FrameDelta = 1.0 / 70.0;
    float largestGap = 0.0f;
    for (int frame = 1; frame <= 300; ++frame)
    {
        for (Pile* pile : {&plain, &interpolated, &extrapolated})
        {
            // Between frames, where gameplay pushes, a twist about the ball's own axes.
            if (frame % 20 == 0)
                pile->ball->AddRelativeTorque({0.0f, 0.0f, 0.2f}, engine::ForceMode::Impulse);
            pile->physics.Scene().Step(1, FrameDelta);
        }
        largestGap = std::max(largestGap, engine::Magnitude(interpolated.crate->GetTransform().Position() -
                                                            interpolated.crate->Position()));
        for (const Pile* other : {&interpolated, &extrapolated})
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            ASSERT_EQ(other->ball->Position(), plain.ball->Position());
            ASSERT_EQ(other->ball->Rotation(), plain.ball->Rotation());
            ASSERT_EQ(other->ball->Velocity(), plain.ball->Velocity());
            ASSERT_EQ(other->crate->Position(), plain.crate->Position());
            ASSERT_EQ(other->crate->Rotation(), plain.crate->Rotation());
            ASSERT_EQ(other->lid->Position(), plain.lid->Position());
            // The lid is shown where its physics has it, however its crate is shown.
            const Vector3 lidShown = other->lid->GetTransform().Position();
            ASSERT_NEAR(engine::Magnitude(lidShown - other->lid->Position()), 0.0f, 1e-4f);
        }
    }
    EXPECT_GT(largestGap, 0.001f) << "the crate was never shown between steps";
    // And the plain run is where it would be without any of this: shown where the physics has it.
    EXPECT_EQ(plain.crate->GetTransform().Position(), plain.crate->Position());
}

TEST(BodyInterpolation, APausedBodyHoldsWhereItIsShownAndGoesOnFromThere)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity({0.0f, -10.0f, 0.0f});
    PhysicsBody& body = physics.Body("Falling", ColliderShape::Sphere, {0.0f, 100.0f, 0.0f});
    body.SetInterpolation(BodyInterpolation::Interpolate);
    engine::Time& time = physics.Scene().GetTime();
    physics.Scene().Step(10);
    ASSERT_GT(time.FixedStepFraction(), 0.1f);
    const Vector3 shown = body.GetTransform().Position();
    const float fraction = time.FixedStepFraction();

    time.SetTimeScale(0.0f);
    physics.Scene().Step(5);
    EXPECT_EQ(body.GetTransform().Position(), shown) << "jumped back a fraction of a step when paused";
    EXPECT_FLOAT_EQ(time.FixedStepFraction(), fraction);

    // Resumed, the steps go on from the fraction they had reached: the body keeps going down, never back up.
    time.SetTimeScale(1.0f);
    float last = shown.y;
    for (int frame = 0; frame < 6; ++frame)
    {
        physics.Scene().Step();
        EXPECT_LE(body.GetTransform().Position().y, last) << "frame " << frame;
        last = body.GetTransform().Position().y;
    }
}

} // namespace
