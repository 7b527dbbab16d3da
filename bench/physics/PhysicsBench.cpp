// The physics at the size of a busy mission: a fixed step with a pile of ragdolls falling and the rig's
// characters moving, and a frame's worth of shots cast against a level.

#include "engine/content/Mesh.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using engine::Vector3;

// Times two physics loads: a fixed step over falling ragdolls and moving kinematic characters, and
// a thousand ray casts against a terrain with crates. The ragdolls are built from a constant table
// of bones in which a parent must stand before its children, because building looks the parent up
// by index among the bones already made. Each ragdoll remembers its starting pose, and the step
// benchmark puts it back there at intervals with the clock paused. Each benchmark owns its world
// and shuts it down after reading its results.
struct Bone
{
    const char* name;
    int parent; // index of the bone above, -1 for the pelvis
    Vector3 offset; // from the bone above
    Vector3 size; // of its box, or the capsule's (radius, height, -) when capsule
    bool capsule;
};

// An alien's eleven bones: pelvis, spine, head, two arms of two parts, two legs of two parts.
constexpr Bone Skeleton[] = {
    {"Pelvis", -1, {0.0f, 0.0f, 0.0f}, {0.4f, 0.25f, 0.25f}, false},
    {"Spine", 0, {0.0f, 0.45f, 0.0f}, {0.45f, 0.5f, 0.25f}, false},
    {"Head", 1, {0.0f, 0.5f, 0.0f}, {0.15f, 0.35f, 0.0f}, true},
    {"UpperArmL", 1, {-0.35f, 0.2f, 0.0f}, {0.08f, 0.4f, 0.0f}, true},
    {"LowerArmL", 3, {0.0f, -0.35f, 0.0f}, {0.07f, 0.35f, 0.0f}, true},
    {"UpperArmR", 1, {0.35f, 0.2f, 0.0f}, {0.08f, 0.4f, 0.0f}, true},
    {"LowerArmR", 5, {0.0f, -0.35f, 0.0f}, {0.07f, 0.35f, 0.0f}, true},
    {"UpperLegL", 0, {-0.15f, -0.45f, 0.0f}, {0.1f, 0.5f, 0.0f}, true},
    {"LowerLegL", 7, {0.0f, -0.5f, 0.0f}, {0.09f, 0.5f, 0.0f}, true},
    {"UpperLegR", 0, {0.15f, -0.45f, 0.0f}, {0.1f, 0.5f, 0.0f}, true},
    {"LowerLegR", 9, {0.0f, -0.5f, 0.0f}, {0.09f, 0.5f, 0.0f}, true},
};

// Entry i of bodies and of pose belongs to row i of Skeleton, and Reset relies on that pairing.
// The pointers do not own anything: the objects and components live in the scene, so a ragdoll
// must not be used after its world has shut down.
struct Ragdoll
{
    engine::GameObject* root = nullptr;
    Vector3 start{0.0f};
    std::vector<engine::PhysicsBody*> bodies;
    std::vector<std::pair<Vector3, engine::Quaternion>> pose; // each bone's local pose at the start
};

// Makes one object per row of Skeleton, nested as the bones are, and joins each body except the
// pelvis to its parent's body. The whole skeleton stays inactive until every collider, body and
// joint has been set up.
Ragdoll BuildRagdoll(engine::Scene& scene, const Vector3& at)
{
    Ragdoll ragdoll;
    ragdoll.start = at;
    std::vector<engine::GameObject*> bones;
    for (const Bone& bone : Skeleton)
    {
        engine::GameObject& object =
            bone.parent < 0 ? scene.CreateObject(bone.name) : bones[std::size_t(bone.parent)]->CreateChild(bone.name);
        object.SetActive(false);
        object.SetLayer(28);
        // The pelvis has no parent, so its local position is the ragdoll's place in the world; the
        // others are relative. The head ends up 0.45 + 0.5 = 0.95 above the pelvis.
        object.GetTransform().SetLocalPosition(bone.parent < 0 ? at : bone.offset);
        auto& collider = object.AddComponent<engine::Collider>();
        if (bone.capsule)
        {
            collider.shape = engine::ColliderShape::Capsule;
            collider.radius = bone.size.x;
            collider.height = bone.size.y;
            // Shifts the capsule down from the bone's origin, where the joint sits, so that a limb
            // hangs from its joint: a lower arm of height 0.35 is centred 0.14 below it.
            collider.center = {0.0f, -bone.size.y * 0.4f, 0.0f};
        }
        else
        {
            collider.size = bone.size;
        }
        auto& body = object.AddComponent<engine::PhysicsBody>();
        body.SetMass(1.0f);
        body.SetDrag(0.5f);
        body.SetAngularDrag(30.0f);
        if (bone.parent >= 0)
        {
            auto& joint = object.AddComponent<engine::ConeTwistJoint>();
            // The parent's body is already in the list because its row comes earlier; a child
            // placed before its parent in the table would index past the end here.
            joint.connectedBody = engine::Handle<engine::PhysicsBody>(*ragdoll.bodies[std::size_t(bone.parent)]);
            joint.twistAxis = {0.0f, 1.0f, 0.0f};
            joint.swingAxis = {1.0f, 0.0f, 0.0f};
            joint.projection = true;
        }
        bones.push_back(&object);
        ragdoll.bodies.push_back(&body);
        // Taken before the first step can move the bone, so this is the pose that Reset restores.
        ragdoll.pose.emplace_back(object.GetTransform().LocalPosition(), object.GetTransform().LocalRotation());
    }
    ragdoll.root = bones.front();
    // Activated in table order, parents before children, once every joint knows its connected
    // body.
    for (engine::GameObject* bone : bones)
        bone->SetActive(true);
    return ragdoll;
}

// Drops the ragdoll again from where it started, so that the benchmark keeps measuring falling, tumbling bodies
// rather than bodies asleep on the ground.
void Reset(Ragdoll& ragdoll)
{
    for (std::size_t i = 0; i < ragdoll.bodies.size(); ++i)
    {
        engine::Transform& transform = ragdoll.bodies[i]->GetTransform();
        transform.SetLocalPosition(ragdoll.pose[i].first);
        transform.SetLocalRotation(ragdoll.pose[i].second);
        // Without this a ragdoll would start its next fall with the speed and spin it had gathered
        // in the last one.
        ragdoll.bodies[i]->SetVelocity(Vector3(0.0f));
        ragdoll.bodies[i]->SetAngularVelocity(Vector3(0.0f));
    }
}

// Each iteration is one fixed step over 30 ragdolls of 11 bodies and 10 kinematic characters.
// Putting the ragdolls back every 40 steps happens outside the measured time.
void FixedStepThirtyRagdollsAndTenCharacters(benchmark::State& state)
{
    engine::World world;
    auto* physics = world.SetSystem(std::make_unique<engine::PhysicsWorld>());
    engine::Scene& scene = world.Scenes().CreateScene("Bench");
    engine::GameObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    ground.SetActive(false);
    ground.AddComponent<engine::Collider>().size = {200.0f, 1.0f, 200.0f};
    ground.SetActive(true);

    std::vector<Ragdoll> ragdolls;
    // Five rows of six, each row 0.3 higher than the one before. Ragdoll 13 starts at x = 1 * 2 -
    // 5 = -3, y = 1.5 + 2 * 0.3 = 2.1, z = 2 * 2 - 4 = 0.
    for (int i = 0; i < 30; ++i)
        ragdolls.push_back(BuildRagdoll(scene, {float(i % 6) * 2.0f - 5.0f, 1.5f + float(i / 6) * 0.3f,
                                                float(i / 6) * 2.0f - 4.0f}));
    std::vector<engine::GameObject*> characters;
    for (int i = 0; i < 10; ++i)
    {
        engine::GameObject& character = scene.CreateObject("Character");
        character.SetActive(false);
        character.SetLayer(9);
        character.GetTransform().SetPosition({float(i) * 3.0f - 15.0f, 1.0f, 12.0f});
        auto& capsule = character.AddComponent<engine::Collider>();
        capsule.shape = engine::ColliderShape::Capsule;
        character.AddComponent<engine::PhysicsBody>().SetKinematic(true);
        character.SetActive(true);
        characters.push_back(&character);
    }

    int steps = 0;
    for (auto _ : state)
    {
        // The characters walk in the fixed step before the physics, as the rig's mover does.
        const float sway = std::sin(float(steps) * 0.05f) * 0.05f;
        // The sway is a change per step, not a position. Summed over a sine period of about 126
        // steps it carries a character from z = 12 to about 14 and back, so nobody wanders off
        // however long the run is.
        for (engine::GameObject* character : characters)
            character->GetTransform().Translate({0.0f, 0.0f, sway}, engine::Space::World);
        physics->Step(engine::Time::BaseFixedStep);
        if (++steps % 40 == 0)
        {
            state.PauseTiming();
            for (Ragdoll& ragdoll : ragdolls)
                Reset(ragdoll);
            state.ResumeTiming();
        }
    }
    // The ground has a collider but no body, so it is not in the 340.
    state.counters["bodies"] = 30 * 11 + 10;
    world.Shutdown();
}
BENCHMARK(FixedStepThirtyRagdollsAndTenCharacters)->Unit(benchmark::kMicrosecond);

// A rolling terrain of 50 x 50 squares (5,000 triangles) with some crates on it.
std::shared_ptr<engine::Mesh> Terrain()
{
    constexpr int Cells = 50;
    constexpr float Step = 2.0f;
    std::vector<Vector3> positions;
    // One more vertex than squares each way: 51 x 51 vertices, 2 apart, covering -50 to 50.
    for (int z = 0; z <= Cells; ++z)
    {
        for (int x = 0; x <= Cells; ++x)
            positions.push_back({float(x) * Step - 50.0f, std::sin(float(x) * 0.3f) * std::cos(float(z) * 0.2f),
                                 float(z) * Step - 50.0f});
    }
    std::vector<std::uint32_t> indices;
    for (std::uint32_t z = 0; z < Cells; ++z)
    {
        for (std::uint32_t x = 0; x < Cells; ++x)
        {
            // The corners of one square, in rows of 51 vertices. For z = 1, x = 2 they are a = 53,
            // b = 54, c = 104 and d = 105.
            const std::uint32_t a = z * (Cells + 1) + x;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + Cells + 1;
            const std::uint32_t d = c + 1;
            // Both triangles share the edge b-c and wind the same way, with (second - first) x
            // (third - first) pointing up. Changing the order of one alone would turn its face
            // over.
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    return std::make_shared<engine::Mesh>(positions, std::vector<Vector3>{}, std::vector<engine::Vector2>{}, indices);
}

void ThousandRayCastsAgainstALevel(benchmark::State& state)
{
    engine::World world;
    auto* physics = world.SetSystem(std::make_unique<engine::PhysicsWorld>());
    engine::Scene& scene = world.Scenes().CreateScene("Bench");
    engine::GameObject& level = scene.CreateObject("Level");
    level.SetActive(false);
    auto& terrain = level.AddComponent<engine::Collider>();
    terrain.shape = engine::ColliderShape::Mesh;
    terrain.mesh = Terrain();
    level.SetActive(true);
    for (int i = 0; i < 40; ++i)
    {
        engine::GameObject& crate = scene.CreateObject("Crate");
        crate.SetActive(false);
        // Crates alternate between two layers, and the mask of the casts below has the bits of
        // both.
        crate.SetLayer(i % 2 == 0 ? 8 : 30);
        crate.GetTransform().SetPosition({float(i % 8) * 10.0f - 35.0f, 1.0f, float(i / 8) * 15.0f - 30.0f});
        crate.AddComponent<engine::Collider>().size = {2.0f, 2.0f, 2.0f};
        crate.SetActive(true);
    }
    // One step with the new colliders in place runs before the first cast and outside the measured
    // time.
    physics->Step(engine::Time::BaseFixedStep);

    // Shots from a camera above the level in a fan, on the layers a weapon casts at.
    std::vector<std::pair<Vector3, Vector3>> rays;
    // 25 pitches of 40 yaws each. Ray 85 has yaw 5 * 0.15 = 0.75 and pitch 0.1 + 2 * 0.03 = 0.16
    // radians, downwards. The directions have length 1 by construction. The yaws reach 5.85,
    // nearly a full turn, so some rays leave over the near edge at z = -50 and the hit share stays
    // below 1.
    for (int i = 0; i < 1000; ++i)
    {
        const float yaw = float(i % 40) * 0.15f;
        const float pitch = 0.1f + float(i / 40) * 0.03f;
        rays.push_back({{0.0f, 8.0f, -45.0f},
                        {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)}});
    }
    int hits = 0;
    for (auto _ : state)
    {
        // The mask 0x40000101 sets bits 0, 8 and 30. Adding up the hits gives the casts a result
        // that is used after the loop.
        for (const auto& [origin, direction] : rays)
            hits += physics->CastRay(origin, direction, engine::PhysicsWorld::Unbounded, 0x40000101u).has_value();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit share"] = double(hits) / (double(state.iterations()) * 1000.0);
    state.SetItemsProcessed(state.iterations() * 1000);
    world.Shutdown();
}
BENCHMARK(ThousandRayCastsAgainstALevel)->Unit(benchmark::kMicrosecond);

} // namespace
