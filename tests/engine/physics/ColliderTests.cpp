/*
 * Covers the physics components from their authored fields to their behaviour in a simulation. The
 * field tests build a small JSON entry, read it through the template reader and look at the
 * resulting components or at the warnings logged. The shape tests ask colliders for bounds,
 * nearest points and triangles, with expected values worked out by hand from transform and scale.
 * The joint tests let an arm fall from a fixed shoulder and check the angle at which it comes to
 * rest.
 */
#include "engine/physics/Collider.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/TemplateReader.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsComponents.h"
#include "tests/engine/physics/PhysicsTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using engine::Collider;
using engine::ColliderShape;
using engine::Vector3;

// Reads one object entry the way template and scene files are read, with the physics components registered.
engine::GameObject* ReadEntry(tests::TestScene& scene, const std::string& json)
{
    // A registry for this one read, holding just what the physics registration puts in, so an
    // entry may use no other component types.
    engine::ComponentRegistry registry;
    engine::RegisterPhysicsComponents(registry);
    // The path is only a label here, as the JSON is passed in directly. Warnings about bad fields
    // name it.
    engine::TemplateReader reader("Game/Props/Barrel.json", nullptr, registry);
    engine::GameObject* root = reader.ReadRoot(engine::Json::parse(json), scene.GetWorld().Scenes().HolderScene());
    // Comes after the whole tree is read, because a reference may point to an object further on in
    // the entry.
    reader.ResolveReferences();
    return root;
}

TEST(ColliderFields, AuthoredCollidersBodiesAndJointsReadFromAFile)
{
    tests::TestScene scene;
    engine::GameObject* root = ReadEntry(scene, R"({
        "name": "Barrel", "layer": 30,
        "components": [
            {"type": "Collider", "fields": {"shape": "Capsule", "radius": 0.4, "height": 1.2, "axis": "Z",
                                            "center": [0, 0.6, 0], "trigger": true}},
            {"type": "PhysicsBody", "fields": {"mass": 20, "kinematic": true, "drag": 0.5,
                                               "collisionDetection": "Continuous"}}
        ],
        "children": [{"name": "Lid", "id": "lid", "components": [
            {"type": "ConeTwistJoint", "fields": {"lowTwistLimit": -10, "swingLimit1": 30}}]}]
    })");
    ASSERT_NE(root, nullptr);
    const auto* collider = root->GetComponent<Collider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->shape, ColliderShape::Capsule);
    EXPECT_FLOAT_EQ(collider->radius, 0.4f);
    EXPECT_EQ(collider->axis, engine::ColliderAxis::Z);
    EXPECT_EQ(collider->center, Vector3(0.0f, 0.6f, 0.0f));
    EXPECT_TRUE(collider->trigger);
    const auto* body = root->GetComponent<engine::PhysicsBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->Mass(), 20.0f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(body->GetCollisionDetection(), engine::CollisionDetection::Continuous);
    // The joint was authored on the child, so this also shows that components of nested objects
    // are read.
    const auto* joint = root->Child(0).GetComponent<engine::ConeTwistJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_FLOAT_EQ(joint->lowTwistLimit, -10.0f);
    EXPECT_FLOAT_EQ(joint->swingLimit1, 30.0f);
}

// One field value that must be refused. The fields text is a whole JSON object, pasted as it is
// into the entry, and member is the name the warning has to contain.
struct BadField
{
    const char* name;
    const char* component;
    const char* fields;
    const char* member;
};

class ColliderBadFieldTest : public ::testing::TestWithParam<BadField>
{
};

TEST_P(ColliderBadFieldTest, IsRefusedWithAWarningNamingTheFileAndTheMember)
{
    const BadField& c = GetParam();
    tests::CapturedLog log;
    tests::TestScene scene;
    // For NegativeRadius this gives {"name": "Barrel", "components": [{"type": "Collider",
    // "fields": {"radius": -1}}]}. The closing text ends the component, the list and the root in
    // turn.
    const std::string entry = std::string(R"({"name": "Barrel", "components": [{"type": ")") + c.component +
                              R"(", "fields": )" + c.fields + "}]}";
    engine::GameObject* root = ReadEntry(scene, entry);
    // A bad value costs only that field: the object must still be made.
    ASSERT_NE(root, nullptr);

    // File and member have to stand in the same warning. Two warnings with one of them each would
    // not tell an author where to look.
    bool named = false;
    for (const std::string& warning : log.Messages(engine::LogLevel::Warning))
        named = named || (warning.find("Game/Props/Barrel.json") != std::string::npos &&
                          warning.find(c.member) != std::string::npos);
    EXPECT_TRUE(named) << ::testing::PrintToString(log.Messages(engine::LogLevel::Warning));
    // The default stays where the value was refused.
    if (const auto* collider = root->GetComponent<Collider>())
    {
        EXPECT_FLOAT_EQ(collider->radius, 0.5f);
        EXPECT_EQ(collider->shape, ColliderShape::Box);
    }
    // An entry has a single component, so at most one of these two blocks runs.
    if (const auto* body = root->GetComponent<engine::PhysicsBody>())
    {
        EXPECT_FLOAT_EQ(body->Mass(), 1.0f);
    }
}

// The values fail in different ways: wrong sign, unknown word, wrong JSON type, two numbers where
// three are needed, a mass of zero, and an angle past 180 degrees.
INSTANTIATE_TEST_SUITE_P(
    Fields, ColliderBadFieldTest,
    ::testing::Values(BadField{"NegativeRadius", "Collider", R"({"radius": -1})", "radius"},
                      BadField{"UnknownShape", "Collider", R"({"shape": "Cone"})", "shape"},
                      BadField{"RadiusNotANumber", "Collider", R"({"radius": "big"})", "radius"},
                      BadField{"SizeOfTwo", "Collider", R"({"size": [1, 2]})", "size"},
                      BadField{"ZeroMass", "PhysicsBody", R"({"mass": 0})", "mass"},
                      BadField{"UnknownMode", "PhysicsBody", R"({"collisionDetection": "Sometimes"})",
                               "collisionDetection"},
                      BadField{"TwistBeyondAHalfTurn", "ConeTwistJoint", R"({"highTwistLimit": 270})",
                               "highTwistLimit"}),
    [](const ::testing::TestParamInfo<BadField>& testInfo) { return std::string(testInfo.param.name); });

TEST(ColliderShapes, BoundsAndNearestPointsFollowTheTransformAndItsScale)
{
    tests::PhysicsTestScene physics;
    Collider& box = physics.Box("Box", {10.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    box.GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f});
    box.center = {0.5f, 0.0f, 0.0f};
    // The offset of 0.5 is scaled along with the size: the centre lies at 10 + 0.5 * 2 = 11 and
    // the half width is 1 * 2 = 2, so x runs from 9 to 13. Scale and centre were changed just
    // before, so the bounds must follow without a physics step.
    const engine::Bounds bounds = box.WorldBounds();
    EXPECT_EQ(bounds.Min(), Vector3(9.0f, -1.0f, -1.0f));
    EXPECT_EQ(bounds.Max(), Vector3(13.0f, 1.0f, 1.0f));
    // The origin lies to the left of the box, so the answer is on the face at x 9.
    EXPECT_EQ(box.NearestPoint({0.0f, 0.0f, 0.0f}), Vector3(9.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.NearestPoint({11.0f, 0.5f, 0.0f}), Vector3(11.0f, 0.5f, 0.0f)) << "a point inside is its own";

    Collider& sphere = physics.Sphere("Sphere", Vector3(0.0f), 1.0f);
    // A radius of 1 scaled by 3 puts the surface at x 3.
    sphere.GetTransform().SetLocalScale(Vector3(3.0f));
    EXPECT_NEAR(sphere.NearestPoint({10.0f, 0.0f, 0.0f}).x, 3.0f, 1e-5f);

    engine::GameObject& limb = physics.Scene().Spawn("Limb");
    limb.GetTransform().SetRotation(engine::Euler(0.0f, 0.0f, 90.0f)); // lying along -x
    Collider& capsule = limb.AddComponent<Collider>();
    capsule.shape = ColliderShape::Capsule;
    capsule.radius = 0.5f;
    capsule.height = 3.0f;
    // The height counts the round ends, so half of 3 gives 1.5 to either side along x. Were the
    // ends added on top, the bound would be at -2. Across its length only the radius of 0.5
    // remains.
    const engine::Bounds lying = capsule.WorldBounds();
    EXPECT_NEAR(lying.Min().x, -1.5f, 1e-5f);
    EXPECT_NEAR(lying.Max().y, 0.5f, 1e-5f);
    // Straight out from the end of the capsule, so the answer is the tip of its round cap.
    const Vector3 end = capsule.NearestPoint({-10.0f, 0.0f, 0.0f});
    EXPECT_NEAR(end.x, -1.5f, 1e-5f);
}

TEST(ColliderShapes, TrianglesFaceOutwards)
{
    tests::PhysicsTestScene physics;
    for (ColliderShape shape : {ColliderShape::Box, ColliderShape::Sphere, ColliderShape::Capsule})
    {
        SCOPED_TRACE(int(shape));
        engine::GameObject& object = physics.Scene().Spawn("Shape");
        object.GetTransform().SetPosition({3.0f, 1.0f, -2.0f});
        // Turned about three axes and moved off the origin, so that a triangle wound the wrong
        // way, or left in local space, can't pass by symmetry.
        object.GetTransform().SetRotation(engine::Euler(20.0f, 35.0f, 10.0f));
        Collider& collider = object.AddComponent<Collider>();
        collider.shape = shape;
        collider.size = {1.0f, 2.0f, 3.0f};
        std::vector<Vector3> vertices;
        std::vector<int> indices;
        collider.AppendWorldTriangles(vertices, indices);
        // A box has 6 faces of 2 triangles with 3 indices each, 36 in all. The round shapes need
        // at least as many.
        ASSERT_GE(indices.size(), 36u);
        // These shapes are convex with the centre inside, so a face points outwards exactly when
        // its normal points away from the centre.
        const Vector3 centre = collider.WorldCenter();
        for (std::size_t t = 0; t < indices.size(); t += 3)
        {
            const Vector3& a = vertices[std::size_t(indices[t])];
            const Vector3& b = vertices[std::size_t(indices[t + 1])];
            const Vector3& c = vertices[std::size_t(indices[t + 2])];
            // The order of the corners decides which way this points, and its length is twice the
            // triangle's area.
            const Vector3 normal = engine::Cross(b - a, c - a);
            // A triangle with no area has no direction to check.
            if (engine::Magnitude(normal) < 1e-6f)
                continue; // the fan at a pole
            EXPECT_GT(engine::Dot(normal, (a + b + c) / 3.0f - centre), 0.0f) << "triangle " << t / 3;
        }
    }
}

// Two swing limits in degrees and the angle at which the arm should rest. The arm points sideways,
// so gravity turns it about the axis across and only the second limit should stop it.
struct HangCase
{
    const char* name;
    float swingAboutUp; // swingLimit1: the swing axis is up
    float swingAcross; // swingLimit2: about the axis across both, the one the arm falls about
    bool projection;
    float hangDegrees; // how far below the horizontal it comes to rest
};

class ConeTwistJointTest : public ::testing::TestWithParam<HangCase>
{
};

TEST_P(ConeTwistJointTest, HoldsAFallingArmAtItsAnchorAndStopsItAtTheSwingLimit)
{
    const HangCase& c = GetParam();
    tests::PhysicsTestScene physics;
    engine::PhysicsBody& shoulder = physics.Body("Shoulder", ColliderShape::Sphere, {0.0f, 5.0f, 0.0f});
    // Kinematic, so neither gravity nor the weight of the arm moves it, and the anchor can be
    // compared with a fixed point.
    shoulder.SetKinematic(true);
    // An arm sticking out sideways along its twist axis, jointed at the shoulder's centre.
    engine::GameObject& arm = physics.Inactive("Arm", {1.0f, 5.0f, 0.0f});
    // The arm is 1.5 m long about its centre at x 1, so it reaches from 0.25 to 1.75.
    arm.AddComponent<Collider>().size = {1.5f, 0.3f, 0.3f};
    arm.AddComponent<engine::PhysicsBody>();
    auto& joint = arm.AddComponent<engine::ConeTwistJoint>();
    joint.connectedBody = engine::Handle<engine::PhysicsBody>(shoulder);
    // In the arm's own space: one metre back from its centre at (1, 5, 0) is (0, 5, 0), the centre
    // of the shoulder.
    joint.anchor = {-1.0f, 0.0f, 0.0f};
    joint.swingLimit1 = c.swingAboutUp;
    joint.swingLimit2 = c.swingAcross;
    joint.projection = c.projection;
    // Activated last, so that the joint starts with its body, anchor and limits already set.
    arm.SetActive(true);
    // Long enough for the arm to fall and come to rest at its limit.
    physics.StepPhysics(200);

    const Vector3 anchor = arm.GetTransform().TransformPoint(joint.anchor);
    EXPECT_LT(engine::Distance(anchor, Vector3(0.0f, 5.0f, 0.0f)), 0.02f) << "the arm came off its joint";
    // The arm's centre is 1 m from the anchor, so it hangs sin(angle) below height 5: about 4.83
    // at 10 degrees and 4.29 at 45.
    EXPECT_NEAR(arm.GetTransform().Position().y, 5.0f - std::sin(c.hangDegrees * engine::Deg2Rad), 0.1f);

    // Without its joint it falls away.
    joint.SetEnabled(false);
    physics.StepPhysics(40);
    // While jointed, the centre can't sink below 4, one metre under the anchor. A height under 2
    // shows that the joint has let go.
    EXPECT_LT(arm.GetTransform().Position().y, 2.0f);
}

// Projection must not change where the arm rests, so that case expects the same 45 degrees as the
// one without it. The last case has unequal limits, 45 and 80, and expects 80, which shows which
// of the two stops the fall.
INSTANTIATE_TEST_SUITE_P(Limits, ConeTwistJointTest,
                         ::testing::Values(HangCase{"NarrowCone", 10.0f, 10.0f, false, 10.0f},
                                           HangCase{"WideCone", 45.0f, 45.0f, false, 45.0f},
                                           HangCase{"WideConeWithProjection", 45.0f, 45.0f, true, 45.0f},
                                           HangCase{"FallsAboutTheAxisAcross", 45.0f, 80.0f, false, 80.0f}),
                         [](const ::testing::TestParamInfo<HangCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

} // namespace
