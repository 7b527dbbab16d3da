/*
 * Checks ray casts, sphere casts and sphere searches against colliders at known places. The tests
 * put up boxes, spheres or a mesh, run a step where a collider was changed after it joined, and
 * then compare the collider, distance, point and normal found with values worked out by hand.
 * Layer masks, triggers and the length of the cast decide what may be met. The last part feeds in
 * values that are not finite, negative or zero, expects an empty result, and in most tests repeats
 * a good query to show that the world still answers.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/content/Mesh.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsLayers.h"
#include "tests/engine/physics/PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

using engine::Collider;
using engine::Vector3;

constexpr int Obstacle = 8;
constexpr int Destroyable = 30;
// Bits 0, 8 and 30: 0x1 + 0x100 + 0x40000000. The last two must be kept in step with Obstacle and
// Destroyable above.
constexpr engine::LayerMask ShotLayers = 0x40000101u; // default, obstacle and destroyable objects

// The player stands nearest but is on layer 9, which the mask leaves out, so the wall behind it is
// the first that counts.
TEST(CastRay, MeetsTheNearestColliderOnTheLayersOfItsMask)
{
    tests::PhysicsTestScene physics;
    Collider& wall = physics.Box("Wall", {0.0f, 0.0f, 5.0f}, {4.0f, 4.0f, 0.5f}, Obstacle);
    Collider& alien = physics.Box("Alien", {0.0f, 0.0f, 10.0f}, {1.0f, 2.0f, 1.0f}, Destroyable);
    physics.Box("Player", {0.0f, 0.0f, 2.0f}, {1.0f, 2.0f, 1.0f}, 9);

    const auto blocked = physics.Physics().CastRay(Vector3(0.0f), engine::Forward(), engine::PhysicsWorld::Unbounded,
                                                   ShotLayers);
    ASSERT_TRUE(blocked.has_value());
    EXPECT_EQ(blocked->collider, &wall) << "the ray went through the wall or stopped at the player";
    // The wall's centre is at 5 and it is 0.5 thick, so its near face is at 5 - 0.25 = 4.75.
    EXPECT_NEAR(blocked->distance, 4.75f, 1e-4f);
    EXPECT_NEAR(blocked->point.z, 4.75f, 1e-4f);
    // The normal points back towards where the ray came from.
    EXPECT_NEAR(blocked->normal.z, -1.0f, 1e-4f);

    // With only the destroyable layer in the mask the wall no longer blocks, and the alien's near
    // face is met at 10 - 0.5 = 9.5.
    const auto throughWalls = physics.Physics().CastRay(Vector3(0.0f), engine::Forward(),
                                                        engine::PhysicsWorld::Unbounded, engine::LayerBit(Destroyable));
    ASSERT_TRUE(throughWalls.has_value());
    EXPECT_EQ(throughWalls->collider, &alien);
    EXPECT_NEAR(throughWalls->distance, 9.5f, 1e-4f);

    EXPECT_FALSE(physics.Physics().CastRay(Vector3(0.0f), engine::Forward(), 4.0f, ShotLayers).has_value())
        << "a cast of 4 m reached a wall 4.75 m away";
}

// A trigger and a pane stand in front of the wall. The cast names no mask, so it is the default
// that must let it through both.
TEST(CastRay, PassesThroughTriggersAndThePassThroughLayerByDefault)
{
    tests::PhysicsTestScene physics;
    Collider& trigger = physics.Box("Checkpoint", {0.0f, 0.0f, 3.0f}, {4.0f, 4.0f, 1.0f});
    trigger.trigger = true;
    physics.Box("Glass", {0.0f, 0.0f, 5.0f}, {4.0f, 4.0f, 0.5f}, engine::PassThroughCastsLayer);
    Collider& wall = physics.Box("Wall", {0.0f, 0.0f, 8.0f}, {4.0f, 4.0f, 0.5f});
    physics.StepPhysics(1); // the trigger flag set after it joined counts from the next step

    const auto hit = physics.Physics().CastRay(Vector3(0.0f), engine::Forward());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &wall);
}

TEST(CastRay, UnboundedReachesFarColliders)
{
    tests::PhysicsTestScene physics;
    Collider& far = physics.Box("FarWall", {0.0f, 0.0f, 3000.0f}, {10.0f, 10.0f, 1.0f});
    const auto hit = physics.Physics().CastRay({0.0f, 0.0f, -500.0f}, engine::Forward());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &far);
    // From z = -500 to the near face at 2999.5. Neighbouring floats of this size are about 0.00024
    // apart, so the 1e-4 used elsewhere would be too strict.
    EXPECT_NEAR(hit->distance, 3499.5f, 0.01f);
}

// A new position in the transform reaches the casts with a step. The door's near face is then at 8
// - 0.1 = 7.9.
TEST(CastRay, SeesAMovedColliderFromTheNextStepOn)
{
    tests::PhysicsTestScene physics;
    Collider& door = physics.Box("Door", {0.0f, 0.0f, 5.0f}, {2.0f, 2.0f, 0.2f});
    door.GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
    physics.StepPhysics(1);
    const auto hit = physics.Physics().CastRay(Vector3(0.0f), engine::Forward());
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 7.9f, 1e-4f);
}

// Both colliders belong to one body, yet the hit must name the part that was struck, so that a
// shot at the head can be told from one at the chest.
TEST(CastRay, FindsTheRightPartOfABody)
{
    tests::PhysicsTestScene physics;
    engine::GameObject& alien = physics.Scene().Spawn("Alien");
    alien.AddComponent<engine::PhysicsBody>().SetKinematic(true);
    engine::GameObject& head = alien.CreateChild("Head");
    head.SetLayer(Destroyable);
    head.GetTransform().SetLocalPosition({0.0f, 1.5f, 0.0f});
    auto& headShape = head.AddComponent<Collider>();
    headShape.shape = engine::ColliderShape::Sphere;
    headShape.radius = 0.3f;
    engine::GameObject& chest = alien.CreateChild("Chest");
    chest.SetLayer(Destroyable);
    auto& chestShape = chest.AddComponent<Collider>();
    chestShape.size = {0.6f, 1.0f, 0.4f};
    physics.StepPhysics(1); // the shapes filled in after they joined count from the next step

    // The head covers heights from 1.2 to 1.8 and the chest from -0.5 to 0.5, so each ray can meet
    // only one of them.
    const auto atHead = physics.Physics().CastRay({0.0f, 1.5f, -5.0f}, engine::Forward());
    const auto atChest = physics.Physics().CastRay({0.0f, 0.0f, -5.0f}, engine::Forward());
    ASSERT_TRUE(atHead.has_value());
    ASSERT_TRUE(atChest.has_value());
    EXPECT_EQ(atHead->collider, &headShape);
    EXPECT_EQ(atChest->collider, &chestShape);
    // The ray starts 5 m away and the head has a radius of 0.3, which leaves 4.7 m.
    EXPECT_NEAR(atHead->distance, 4.7f, 1e-3f);
}

TEST(CastSphereAll, ListsEveryColliderNearestFirstWithTheOverlappedOnesAtTheOrigin)
{
    tests::PhysicsTestScene physics;
    // Placed out of order along +z; one of them around the cast's origin.
    Collider& six = physics.Sphere("Six", {0.0f, 0.0f, 6.0f}, 0.5f);
    Collider& two = physics.Sphere("Two", {0.0f, 0.0f, 2.0f}, 0.5f);
    // Set a little to the side: the cast still touches it, since 0.3 is less than the two radii
    // together, 0.75.
    Collider& four = physics.Sphere("Four", {0.3f, 0.0f, 4.0f}, 0.5f);
    Collider& around = physics.Sphere("Around", {0.0f, 0.1f, 0.0f}, 0.5f);
    physics.Sphere("Aside", {5.0f, 0.0f, 4.0f}, 0.5f);

    const Vector3 origin(0.0f);
    // The direction has a length of 2 on purpose. Distances must come out in metres all the same,
    // not halved or doubled by that length.
    const auto hits = physics.Physics().CastSphereAll(origin, 0.25f, {0.0f, 0.0f, 2.0f});
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, &around);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, origin) << "an overlapped collider is met at the origin";
    EXPECT_EQ(hits[0].normal, Vector3(0.0f, 0.0f, -1.0f)) << "its normal faces back along the cast";
    EXPECT_EQ(hits[1].collider, &two);
    // The distance is how far the centre of the moving sphere goes until the surfaces touch: 2 -
    // 0.5 - 0.25 = 1.25. The point lies on the surface that was met, at z = 2 - 0.5 = 1.5.
    EXPECT_NEAR(hits[1].distance, 1.25f, 1e-3f);
    EXPECT_NEAR(hits[1].point.z, 1.5f, 1e-3f);
    EXPECT_LT(hits[1].normal.z, -0.99f);
    EXPECT_EQ(hits[2].collider, &four);
    EXPECT_EQ(hits[3].collider, &six);
    // Again less both radii: 6 - 0.5 - 0.25 = 5.25.
    EXPECT_NEAR(hits[3].distance, 5.25f, 1e-3f);

    const auto nearest = physics.Physics().CastSphere(origin, 0.25f, engine::Forward());
    ASSERT_TRUE(nearest.has_value());
    EXPECT_EQ(nearest->collider, &around) << "the single cast is the first of the list";

    // Within 3 m lie the overlapped sphere and the one met at 1.25; the third is met only after
    // about 3.3 m.
    const auto short_ = physics.Physics().CastSphereAll(origin, 0.25f, engine::Forward(), 3.0f);
    EXPECT_EQ(short_.size(), 2u) << "a cast of 3 m reached past 3 m";
}

TEST(CastSphereAll, MeetsEachColliderOnceAlsoAcrossAMeshOfManyTriangles)
{
    tests::PhysicsTestScene physics;
    // A ribbon of 20 thin triangles standing across the cast.
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> indices;
    // Runs to 20 inclusive: 20 strips need 21 columns of two points, from x = -2 to 2.
    for (int i = 0; i <= 20; ++i)
    {
        positions.push_back({-2.0f + 0.2f * float(i), -1.0f, 0.0f});
        positions.push_back({-2.0f + 0.2f * float(i), 1.0f, 0.0f});
    }
    // Each strip is a quad of two triangles sharing a diagonal and wound the same way. For i = 0
    // the corners are 0, 1, 2 and 1, 3, 2.
    for (std::uint32_t i = 0; i < 20; ++i)
        indices.insert(indices.end(), {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    engine::GameObject& fence = physics.Scene().Spawn("Fence");
    fence.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
    auto& mesh = fence.AddComponent<Collider>();
    mesh.shape = engine::ColliderShape::Mesh;
    mesh.mesh = std::make_shared<engine::Mesh>(positions, std::vector<Vector3>{}, std::vector<engine::Vector2>{},
                                               indices);
    physics.Box("Beyond", {0.0f, 0.0f, 8.0f}, {2.0f, 2.0f, 0.5f});
    // The mesh was filled in after its collider joined, so a step has to pass before it can be
    // met.
    physics.StepPhysics(1);

    // A sphere of radius 1 touches many strips at once, and each could give a hit of its own. They
    // must come out as one, met at 5 - 1 = 4 m, followed by the box behind.
    const auto hits = physics.Physics().CastSphereAll(Vector3(0.0f), 1.0f, engine::Forward());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, &mesh);
    EXPECT_NEAR(hits[0].distance, 4.0f, 0.05f);
}

// Crate, left and arm begin 0.5 m to 0.75 m from the centre, within the 1.2 m searched. The
// trigger and the box on the other layer are as near but must be left out, and the far box is out
// of reach.
TEST(FindInSphere, GivesEveryTouchedColliderOnceWhateverItsParts)
{
    tests::PhysicsTestScene physics;
    Collider& crate = physics.Box("Crate", {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    // A body of two colliders, both in range.
    engine::GameObject& alien = physics.Scene().Spawn("Alien");
    alien.AddComponent<engine::PhysicsBody>().SetKinematic(true);
    Collider& left = alien.AddComponent<Collider>();
    // Moved by the collider's own centre and not by a child object, so both ways of placing a part
    // are covered.
    left.center = {-1.0f, 0.0f, 0.0f};
    left.size = Vector3(0.5f);
    engine::GameObject& armObject = alien.CreateChild("Arm");
    armObject.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    Collider& arm = armObject.AddComponent<Collider>();
    arm.size = Vector3(0.5f);
    physics.Box("FarAway", {10.0f, 0.0f, 0.0f}, Vector3(1.0f));
    Collider& trigger = physics.Box("Zone", {0.0f, -1.0f, 0.0f}, Vector3(1.0f));
    trigger.trigger = true;
    physics.Box("OtherLayer", {0.0f, 0.0f, 1.0f}, Vector3(1.0f), Destroyable);
    physics.StepPhysics(1);

    const auto found = physics.Physics().FindInSphere(Vector3(0.0f), 1.2f, ~engine::LayerBit(Destroyable));
    // The total shows that nothing extra was found, and the counts below that none of the three is
    // missing or listed twice.
    EXPECT_EQ(found.size(), 3u);
    for (const Collider* wanted : {&crate, &left, &arm})
        EXPECT_EQ(std::count(found.begin(), found.end(), wanted), 1) << wanted->Owner().Name();
}

// One set of cast arguments that must find nothing; radius is used by the sphere casts alone.
struct BadCast
{
    const char* name;
    Vector3 origin;
    Vector3 direction;
    float distance;
    float radius;
};

class CastBadInputTest : public ::testing::TestWithParam<BadCast>
{
};

// Gives the same bad input to all three casts. The good casts afterwards, at a height of 1 m to
// stay clear of the ground, show that it left no damage behind.
TEST_P(CastBadInputTest, FindsNothingAndTheWorldGoesOn)
{
    const BadCast& c = GetParam();
    tests::PhysicsTestScene physics;
    physics.Ground();
    physics.Box("Wall", {0.0f, 0.0f, 5.0f}, {4.0f, 4.0f, 0.5f});
    engine::PhysicsWorld& world = physics.Physics();

    EXPECT_FALSE(world.CastRay(c.origin, c.direction, c.distance).has_value());
    EXPECT_TRUE(world.CastSphereAll(c.origin, c.radius, c.direction, c.distance).empty());
    EXPECT_FALSE(world.CastSphere(c.origin, c.radius, c.direction, c.distance).has_value());
    // The same casts, done right, still find the wall.
    EXPECT_TRUE(world.CastRay({0.0f, 1.0f, 0.0f}, engine::Forward()).has_value());
    EXPECT_FALSE(world.CastSphereAll({0.0f, 1.0f, 0.0f}, 0.25f, engine::Forward()).empty());
}

// Every ordering comparison with NaN is false, so a test such as "less than zero" does not catch
// it; that is why it is tried separately from negative values.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

// The last case also has a zero direction because CastRay takes no radius: with a good direction
// it would meet the wall within its 10 m and fail the shared expectation.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CastBadInputTest,
    ::testing::Values(BadCast{"NaNOrigin", {NaN, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, Infinity, 0.25f},
                      BadCast{"InfiniteOrigin", {0.0f, Infinity, 0.0f}, {0.0f, 0.0f, 1.0f}, Infinity, 0.25f},
                      BadCast{"NaNDirection", {0.0f, 1.0f, 0.0f}, {0.0f, NaN, 1.0f}, Infinity, 0.25f},
                      BadCast{"InfiniteDirection", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, Infinity}, Infinity, 0.25f},
                      BadCast{"ZeroDirection", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, Infinity, 0.25f},
                      BadCast{"NaNDistance", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, NaN, 0.25f},
                      BadCast{"NegativeDistance", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, -1.0f, 0.25f},
                      BadCast{"NaNRadiusAndZeroDirection", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 10.0f, NaN}),
    [](const ::testing::TestParamInfo<BadCast>& testInfo) { return std::string(testInfo.param.name); });

TEST(FindInSphere, BadCentreOrRadiusFindsNothing)
{
    tests::PhysicsTestScene physics;
    physics.Box("Crate", Vector3(0.0f), Vector3(1.0f));
    EXPECT_TRUE(physics.Physics().FindInSphere({NaN, 0.0f, 0.0f}, 1.0f).empty());
    EXPECT_TRUE(physics.Physics().FindInSphere(Vector3(0.0f), NaN).empty());
    EXPECT_TRUE(physics.Physics().FindInSphere(Vector3(0.0f), -1.0f).empty());
    EXPECT_TRUE(physics.Physics().FindInSphere(Vector3(0.0f), Infinity).empty());
    // The same search with good values finds the crate, so the empty results above come from the
    // bad input and not from an empty scene.
    EXPECT_EQ(physics.Physics().FindInSphere(Vector3(0.0f), 1.0f).size(), 1u);
}

TEST(CastSphere, WithABadRadiusFindsNothing)
{
    tests::PhysicsTestScene physics;
    physics.Box("Wall", {0.0f, 0.0f, 5.0f}, {4.0f, 4.0f, 0.5f});
    // The wall stands in the way of the cast, so a radius that was let through could produce a
    // hit.
    for (float radius : {NaN, -0.5f, Infinity})
    {
        // Adds the radius to a failure message, which would otherwise not tell the three rounds
        // apart.
        SCOPED_TRACE(radius);
        EXPECT_FALSE(physics.Physics().CastSphere(Vector3(0.0f), radius, engine::Forward()).has_value());
    }
}

} // namespace
