/*
 * Runs small simulated scenes and checks how a rigid body moves, rests, collides and follows its
 * transform. The tests build a fresh PhysicsTestScene, set gravity and body state first, then let
 * time pass and read back velocity and pose, since what was asked for takes effect in a step. Time
 * passes either through Scene().Advance, which runs frames for a number of seconds, or through
 * StepPhysics, which runs a number of fixed steps of 0.025 s. Expected values are worked out by
 * hand from that step length, so changing it means recalculating them.
 */
#include "engine/physics/PhysicsBody.h"

#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using engine::Collider;
using engine::ColliderShape;
using engine::ForceMode;
using engine::Vector3;

// One shape to drop and the height at which its origin must end up.
struct RestCase
{
    const char* name;
    ColliderShape shape;
    float restHeight; // of the object's origin, on ground whose top is at 0
};

class BodyRestTest : public ::testing::TestWithParam<RestCase>
{
};

// The fall starts at 3 m, so a sphere drops 2.5 m before it touches. At about 10 m/s² that takes
// some 0.7 s, which leaves over two seconds of the three for it to settle.
TEST_P(BodyRestTest, BodyDroppedOntoTheGroundComesToRestOnItsTop)
{
    const RestCase& c = GetParam();
    tests::PhysicsTestScene physics;
    physics.Ground();
    engine::PhysicsBody& body = physics.Body("Crate", c.shape, {0.0f, 3.0f, 0.0f});
    // Run through the frames, as the game does: the fixed step moves it, nothing else.
    physics.Scene().Advance(3.0);

    const Vector3 position = body.GetTransform().Position();
    EXPECT_NEAR(position.y, c.restHeight, 0.03f) << "rests at the wrong height";
    // A drop straight down onto level ground gives no reason to move sideways, so a drift in x or
    // z means a contact pushed at an angle.
    EXPECT_NEAR(position.x, 0.0f, 0.01f);
    EXPECT_NEAR(position.z, 0.0f, 0.01f);
    // The height alone could match by chance while the body is bouncing or sinking past it; the
    // low speed shows that it is at rest.
    EXPECT_LT(engine::Magnitude(body.Velocity()), 0.05f) << "still moving after three seconds";
}

// A shape centred on its origin rests with the origin at half its height: 0.5 for the sphere and
// the box, which are 1 m tall, and 1.0 for the upright capsule, which is 2 m tall.
INSTANTIATE_TEST_SUITE_P(Shapes, BodyRestTest,
                         ::testing::Values(RestCase{"Sphere", ColliderShape::Sphere, 0.5f},
                                           RestCase{"Box", ColliderShape::Box, 0.5f},
                                           RestCase{"UprightCapsule", ColliderShape::Capsule, 1.0f}),
                         [](const ::testing::TestParamInfo<RestCase>& testInfo) { return std::string(testInfo.param.name); });

// Gravity belongs to the world and can be switched off for one body. The two bodies start 5 m
// apart so that they cannot touch and disturb each other's numbers.
TEST(PhysicsBody, FallsByGravityAndNotWithoutIt)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity({0.0f, -10.0f, 0.0f});
    engine::PhysicsBody& falling = physics.Body("Falling", ColliderShape::Sphere, {0.0f, 100.0f, 0.0f});
    engine::PhysicsBody& floating = physics.Body("Floating", ColliderShape::Sphere, {5.0f, 100.0f, 0.0f});
    floating.SetUseGravity(false);
    physics.StepPhysics(40); // one second

    EXPECT_NEAR(falling.Velocity().y, -10.0f, 1e-3f);
    // The exact fall is half of 10 times one second squared, 5 m. Summing it in fixed steps misses
    // that by half a step at final speed, 10 * 0.025 / 2 = 0.125 m, hence the wide tolerance of
    // 0.2.
    EXPECT_NEAR(falling.GetTransform().Position().y, 100.0f - 5.0f, 0.2f);
    // Compared exactly, because a body without gravity, force or contact must not pick up even a
    // rounding error.
    EXPECT_EQ(floating.Velocity(), Vector3(0.0f));
    EXPECT_EQ(floating.GetTransform().Position().y, 100.0f);
}

// A force mode and the speed it must give; the mode decides whether mass and step length count.
struct ForceCase
{
    const char* name;
    ForceMode mode;
    float expectedSpeedChange; // for a force of 10 on a body of 2 kg, over one step of 0.025 s
};

class ForceModeTest : public ::testing::TestWithParam<ForceCase>
{
};

TEST_P(ForceModeTest, ForceChangesTheVelocityAsItsModeSays)
{
    const ForceCase& c = GetParam();
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    // The mass is 2 kg and not 1, because at 1 kg Impulse and VelocityChange would both give 10
    // and a mix-up of the two would go unseen.
    engine::PhysicsBody& body = physics.Body("Puck", ColliderShape::Sphere, Vector3(0.0f), 2.0f);
    body.AddForce({10.0f, 0.0f, 0.0f}, c.mode);
    physics.StepPhysics(1);
    EXPECT_NEAR(body.Velocity().x, c.expectedSpeedChange, 1e-4f);
    EXPECT_NEAR(body.Velocity().y, 0.0f, 1e-6f);

    // Only the step it was added for: the next one adds nothing.
    physics.StepPhysics(1);
    // A force left in place would be applied again here: in the Force case the speed would be 0.25
    // instead of 0.125.
    EXPECT_NEAR(body.Velocity().x, c.expectedSpeedChange, 1e-4f);
}

// Force is divided by the mass and multiplied by the step: 10 / 2 * 0.025 = 0.125. Impulse is
// divided by the mass alone and gives 5. VelocityChange uses neither and gives 10.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2.0f * 0.025f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const ::testing::TestParamInfo<ForceCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(PhysicsBody, RelativeTorqueTurnsAboutTheBodysOwnAxis)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    engine::PhysicsBody& body = physics.Body("Spinner", ColliderShape::Sphere, Vector3(0.0f));
    // Turned a quarter about up: its own x axis is the world's -z.
    body.GetTransform().SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
    // Without this, drag would take part of the spin away within the step and the result would not
    // be a plain 90.
    body.SetAngularDrag(0.0f);
    // VelocityChange leaves out inertia and step length, so the 90 put in can be read back
    // unchanged. The torque is added before a step has run since the turn, so the new rotation
    // must already count.
    body.AddRelativeTorque({90.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    physics.StepPhysics(1);

    const Vector3 spin = body.AngularVelocity();
    // The body's x axis points along the world's -z, so a spin of +90 about it reads as -90 about
    // the world's z. A torque taken in world axes would show up in spin.x instead.
    EXPECT_NEAR(spin.z, -90.0f, 0.01f) << "turned about the world's axis instead of its own";
    EXPECT_NEAR(spin.x, 0.0f, 0.01f);
}

// Drag divides the speed by 1 + drag * step. For the linear speed that is 4 / 1.0125 = 3.9506, for
// the spin 100 / 1.75 = 57.14.
TEST(PhysicsBody, DragSlowsTheBodyByItsFractionOfSpeedPerStep)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    engine::PhysicsBody& body = physics.Body("Sliding", ColliderShape::Sphere, Vector3(0.0f));
    body.SetDrag(0.5f);
    // Large on purpose: with so strong a drag the formulas part clearly. Multiplying by 1 - 30 *
    // 0.025 would leave a spin of 25, where the division leaves 57.14.
    body.SetAngularDrag(30.0f);
    body.SetVelocity({4.0f, 0.0f, 0.0f});
    body.SetAngularVelocity({0.0f, 100.0f, 0.0f});
    physics.StepPhysics(1);

    // The tolerance is tight enough to tell the two formulas apart here too: 4 * (1 - 0.0125) is
    // 3.95, about 0.0006 below the expected value.
    EXPECT_NEAR(body.Velocity().x, 4.0f / (1.0f + 0.5f * 0.025f), 1e-4f);
    EXPECT_NEAR(body.AngularVelocity().y, 100.0f / (1.0f + 30.0f * 0.025f), 1e-2f)
        << "a strong angular drag must slow the spin, not stop it at once";
}

TEST(PhysicsBody, AngularSpeedIsCappedAtItsMaximum)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    engine::PhysicsBody& body = physics.Body("Spinner", ColliderShape::Sphere, Vector3(0.0f));
    // With drag off, the cap is the one thing that can bring the spin down from 1000 to 100.
    body.SetAngularDrag(0.0f);
    body.SetMaxAngularSpeed(100.0f);
    body.SetAngularVelocity({0.0f, 1000.0f, 0.0f});
    physics.StepPhysics(1);
    EXPECT_NEAR(engine::Magnitude(body.AngularVelocity()), 100.0f, 0.01f);
}

// The pusher goes 40 * 0.05 = 2 m, from x = -2 to 0, at 2 m/s. Its front face starts 1.2 m short
// of the ball, so it meets it after about 24 steps and pushes it for the rest.
TEST(PhysicsBody, KinematicBodyFollowsItsTransformAndPushesWithoutBeingPushed)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    engine::PhysicsBody& pusher = physics.Body("Pusher", ColliderShape::Box, {-2.0f, 0.0f, 0.0f});
    pusher.SetKinematic(true);
    engine::PhysicsBody& ball = physics.Body("Ball", ColliderShape::Sphere, {0.2f, 0.0f, 0.0f});

    // The rig moves its transform in its fixed step; the physics follows at the step after.
    for (int step = 0; step < 40; ++step)
    {
        pusher.GetTransform().Translate({0.05f, 0.0f, 0.0f}, engine::Space::World);
        physics.StepPhysics(1);
    }
    // Checked on the transform and on the body, since a contact could move one of them and leave
    // the other. The tolerance covers the rounding of 40 small additions.
    EXPECT_NEAR(pusher.GetTransform().Position().x, 0.0f, 1e-4f) << "the contact moved the kinematic body";
    EXPECT_NEAR(pusher.Position().x, 0.0f, 1e-4f);
    // The box's front face ends at x = 0.5 and the ball has a radius of 0.5, so its centre must be
    // near 1.0 or beyond; 0.9 leaves room for a slight overlap.
    EXPECT_GT(ball.GetTransform().Position().x, 0.9f) << "the kinematic body did not push the ball aside";
}

// Between MovePosition and the step the two positions differ: the body already gives the target,
// the transform still the old place. Gravity stays on, so the exact match at the end also shows
// that a kinematic body does not fall.
TEST(PhysicsBody, KinematicMoveReachesItsTargetInTheNextStep)
{
    tests::PhysicsTestScene physics;
    engine::PhysicsBody& body = physics.Body("Lift", ColliderShape::Box, Vector3(0.0f));
    body.SetKinematic(true);
    body.MovePosition({0.0f, 2.0f, 0.0f});
    EXPECT_EQ(body.GetTransform().Position(), Vector3(0.0f)) << "the transform moved before the step";
    EXPECT_EQ(body.Position(), Vector3(0.0f, 2.0f, 0.0f)) << "the body does not tell where it is going";
    physics.StepPhysics(1);
    EXPECT_EQ(body.GetTransform().Position(), Vector3(0.0f, 2.0f, 0.0f));
}

// Setting the transform of a dynamic body is a jump, not a movement. Taken as movement, 10 m in
// one step would be a speed of 400 m/s and would spoil the velocity that was set.
TEST(PhysicsBody, DynamicBodyPlacedByItsTransformStartsThereAndKeepsItsVelocity)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    engine::PhysicsBody& grenade = physics.Body("Grenade", ColliderShape::Sphere, Vector3(0.0f));
    grenade.GetTransform().SetPosition({10.0f, 5.0f, 0.0f});
    grenade.SetVelocity({0.0f, 0.0f, 4.0f});
    physics.StepPhysics(1);
    const Vector3 position = grenade.GetTransform().Position();
    EXPECT_NEAR(position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(position.y, 5.0f, 1e-4f);
    // One step at the velocity set above: 4 * 0.025 = 0.1 m.
    EXPECT_NEAR(position.z, 0.1f, 1e-4f);
}

TEST(PhysicsBody, BecomingDynamicStartsFromRestAndThenFalls)
{
    tests::PhysicsTestScene physics;
    engine::PhysicsBody& bone = physics.Body("Bone", ColliderShape::Capsule, {0.0f, 10.0f, 0.0f});
    bone.SetKinematic(true);
    // An animation moves it about while kinematic.
    for (int step = 0; step < 5; ++step)
    {
        // One metre per step amounts to 40 m/s, a speed that would be hard to miss if it were
        // carried over when the body becomes dynamic.
        bone.GetTransform().Translate({1.0f, 0.0f, 0.0f}, engine::Space::World);
        physics.StepPhysics(1);
    }
    bone.SetKinematic(false);
    EXPECT_EQ(bone.Velocity(), Vector3(0.0f));
    // Set after the switch to dynamic, which leaves the body at rest.
    bone.SetVelocity({2.0f, 0.0f, 0.0f});
    physics.StepPhysics(4);
    EXPECT_NEAR(bone.Velocity().x, 2.0f, 1e-3f);
    // Four steps are 0.1 s, so gravity of nearly 10 m/s² gives just under -1 m/s; the bound shows
    // that gravity acted in all of them.
    EXPECT_LT(bone.Velocity().y, -0.9f) << "a dynamic bone falls";
}

// A collider on a child object belongs to the body on its parent, even when the child is added
// after the body. The crate has no collider of its own, so without the foot nothing would hold it
// up.
TEST(PhysicsBody, ColliderBelowTheBodyIsPartOfItsShape)
{
    tests::PhysicsTestScene physics;
    physics.Ground();
    engine::GameObject& crate = physics.Scene().Spawn("Crate");
    crate.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    auto& body = crate.AddComponent<engine::PhysicsBody>();
    engine::GameObject& foot = crate.CreateChild("Foot");
    foot.GetTransform().SetLocalPosition({0.0f, -1.0f, 0.0f});
    auto& footShape = foot.AddComponent<engine::Collider>();
    footShape.shape = engine::ColliderShape::Sphere;
    footShape.radius = 0.25f;
    // Holds at once, before a step has run.
    EXPECT_EQ(footShape.AttachedBody(), &body);

    physics.Scene().Advance(3.0);
    // It rests on its foot, 1 m below its origin.
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.25f, 0.03f);
}

// Changing the parent must change the body a collider belongs to at once, and its place in the
// simulation from then on. One half takes a collider away from a body, the other gives one to a
// body that had none.
TEST(PhysicsBody, ColliderMovedToAnotherParentLeavesItsBodyOrJoinsAnother)
{
    tests::PhysicsTestScene physics;
    physics.Ground();
    // A hit box taken out from under a falling crate to the top of the hierarchy stays where it was put.
    engine::PhysicsBody& crate = physics.Body("Crate", ColliderShape::Sphere, {0.0f, 5.0f, 0.0f});
    engine::GameObject& hitBox = crate.Owner().CreateChild("HitBox");
    hitBox.GetTransform().SetLocalPosition({0.0f, 0.0f, 3.0f});
    Collider& hitShape = hitBox.AddComponent<Collider>();
    ASSERT_EQ(hitShape.AttachedBody(), &crate);
    ASSERT_TRUE(hitBox.GetTransform().SetParent(nullptr));
    EXPECT_EQ(hitShape.AttachedBody(), nullptr);

    // A ball put below a crate that has no shape of its own (which falls through the ground) becomes its shape.
    engine::GameObject& hollow = physics.Inactive("Hollow", {10.0f, 5.0f, 0.0f});
    // Added while the object is inactive, so the body joins the physics when SetActive is called,
    // still without a shape.
    engine::PhysicsBody& hollowBody = hollow.AddComponent<engine::PhysicsBody>();
    hollow.SetActive(true);
    // Placed exactly where the hollow crate is, so that its centre coincides with the crate's
    // origin and both rest at 0.5 m.
    Collider& ball = physics.Sphere("Ball", {10.0f, 5.0f, 0.0f}, 0.5f);
    ASSERT_TRUE(ball.GetTransform().SetParent(&hollow.GetTransform()));
    EXPECT_EQ(ball.AttachedBody(), &hollowBody);

    physics.Scene().Advance(3.0);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.03f);
    // Cast at a height of 5 m, where the hit box was left. Its near face is at z = 3 - 0.5 = 2.5,
    // so the ray from z = -1 meets it after 3.5 m.
    const auto hit = physics.Physics().CastRay({0.0f, 5.0f, -1.0f}, engine::Forward(), 10.0f);
    ASSERT_TRUE(hit.has_value()) << "the hit box fell with the crate it was taken from";
    EXPECT_EQ(hit->collider, &hitShape);
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hollow.GetTransform().Position().y, 0.5f, 0.03f) << "the crate fell without the ball as its shape";
}

// The collider changes from part of a body to one standing alone while it overlaps the zone. If
// that were handled as removing one shape and adding another, an exit and a second enter would be
// reported.
TEST(PhysicsBody, HitBoxTakenOffItsBodyInsideATriggerStaysInIt)
{
    tests::PhysicsTestScene physics;
    Collider& zone = physics.Box("Zone", Vector3(0.0f), {4.0f, 4.0f, 4.0f});
    zone.trigger = true;
    // The rig's kinematic body, with a hit box below it inside the zone.
    engine::GameObject& rig = physics.Inactive("Rig", {0.0f, 0.0f, 0.0f});
    rig.AddComponent<engine::PhysicsBody>().SetKinematic(true);
    engine::GameObject& hitBox = rig.CreateChild("HitBox");
    hitBox.AddComponent<Collider>().size = Vector3(0.5f);
    rig.SetActive(true);
    physics.StepPhysics(1);
    ASSERT_EQ(physics.Physics().StepContacts().size(), 1u);
    ASSERT_EQ(physics.Physics().StepContacts().front().kind, engine::ContactKind::TriggerEnter);

    // Taken to the top of the hierarchy where it stands, it is still in the zone: nothing ends, nothing begins.
    ASSERT_TRUE(hitBox.GetTransform().SetParent(nullptr));
    // Several steps, so that an exit or enter reported late is caught as well.
    for (int step = 0; step < 3; ++step)
    {
        physics.StepPhysics(1);
        EXPECT_TRUE(physics.Physics().StepContacts().empty()) << "step " << step;
    }
    // It follows its transform out of the zone, and leaves it.
    hitBox.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    physics.StepPhysics(1);
    // The zone reaches 2 m from the centre and the hit box now starts at x = 4.75, so they are
    // well apart.
    ASSERT_EQ(physics.Physics().StepContacts().size(), 1u);
    EXPECT_EQ(physics.Physics().StepContacts().front().kind, engine::ContactKind::TriggerExit);
}

// Moving a parent transform carries its children along, but a dynamic child has its own simulated
// pose that must win. The lower body joins first because writing poses back in joining order would
// place it and then let the upper one drag it away.
TEST(PhysicsBody, DynamicBodyBelowAnotherIsNotDraggedByIt)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    // A bone below another, both dynamic, the lower one joining the physics first.
    engine::GameObject& upper = physics.Scene().Spawn("Upper");
    engine::GameObject& lower = upper.CreateChild("Lower");
    // Two metres keep the shapes from touching, so a movement of the lower body can come only from
    // the hierarchy.
    lower.GetTransform().SetLocalPosition({0.0f, -2.0f, 0.0f});
    lower.AddComponent<Collider>();
    lower.AddComponent<engine::PhysicsBody>();
    upper.AddComponent<Collider>();
    auto& upperBody = upper.AddComponent<engine::PhysicsBody>();
    upperBody.SetVelocity({4.0f, 0.0f, 0.0f});
    physics.StepPhysics(40);

    // 40 steps are one second, so at 4 m/s the upper body goes 4 m.
    EXPECT_NEAR(upper.GetTransform().Position().x, 4.0f, 0.05f);
    EXPECT_NEAR(lower.GetTransform().Position().x, 0.0f, 1e-3f) << "the lower bone moved with the upper one";
    EXPECT_NEAR(lower.GetTransform().Position().y, -2.0f, 1e-3f);
}

TEST(PhysicsBody, DisabledBodyLeavesItsCollidersBehindAsFixedOnes)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    engine::PhysicsBody& body = physics.Body("Crate", ColliderShape::Box, {0.0f, 0.0f, 5.0f});
    // Disables the body component alone; the object and its collider stay active.
    body.SetEnabled(false);
    physics.StepPhysics(1);
    const auto hit = physics.Physics().CastRay(Vector3(0.0f), engine::Forward());
    ASSERT_TRUE(hit.has_value()) << "its collider went with it";
    EXPECT_EQ(hit->collider, body.Owner().GetComponent<engine::Collider>());
    // The box still stands at z = 5 and its near face is half a metre closer.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

TEST(PhysicsBody, NonFiniteInputIsRefusedAndTheSimulationGoesOn)
{
    // Created before the scene, so that it is already listening when the first warning is given.
    tests::CapturedLog log;
    tests::PhysicsTestScene physics;
    physics.Ground();
    engine::PhysicsBody& body = physics.Body("Crate", ColliderShape::Box, {0.0f, 2.0f, 0.0f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    body.AddForce({nan, 0.0f, 0.0f});
    body.SetVelocity({0.0f, std::numeric_limits<float>::infinity(), 0.0f});
    body.MovePosition({nan, nan, nan});
    // Minus one is finite, so this tests a separate check of the range, with its own message.
    body.SetMass(-1.0f);
    // The gravity in force before must stay: the crate has to fall 1.5 m to pass the height check
    // below.
    physics.Physics().SetGravity({0.0f, nan, 0.0f});
    physics.Scene().Advance(2.0);

    EXPECT_TRUE(log.ContainsWarning("not finite"));
    EXPECT_TRUE(log.ContainsWarning("mass -1 refused"));
    EXPECT_NEAR(body.GetTransform().Position().y, 0.5f, 0.03f) << "the refused input spoilt the simulation";
}

// The bad value goes through the transform and not through a setter of the body, so it has to be
// noticed when the step picks the pose up.
TEST(PhysicsBody, ObjectPlacedAtANonFinitePoseIsLeftAloneWithAWarning)
{
    tests::CapturedLog log;
    tests::PhysicsTestScene physics;
    engine::PhysicsBody& body = physics.Body("Lost", ColliderShape::Sphere, Vector3(0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    body.GetTransform().SetPosition({nan, 0.0f, 0.0f});
    physics.StepPhysics(3);
    EXPECT_TRUE(log.ContainsWarning("not finite"));
    // The body keeps its last pose: found where it was.
    const auto hit = physics.Physics().CastRay({0.0f, 0.0f, -10.0f}, engine::Forward());
    ASSERT_TRUE(hit.has_value());
    // The sphere is still at the origin with a radius of 0.5, so the ray from z = -10 meets it
    // after 9.5 m.
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
}

} // namespace
