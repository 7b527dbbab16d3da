/*
 * Runs the engine on content files and checks that the physics settings and level objects written
 * in them reach the physics world. Each test hands a Resources to the runtime with UseContent,
 * then asks the PhysicsWorld for its gravity, its layer pairs or what a ray meets. Two tests write
 * their content into a temporary folder; the other reads the content in the source tree.
 */
#include "engine/content/Resources.h"
#include "engine/loop/Runtime.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

namespace
{

using engine::Vector3;

TEST(PhysicsContent, TheRunAppliesTheAuthoredSettingsOfItsContent)
{
    tests::TempDir content;
    content.WriteFile("Settings/Physics.json", R"({"assetType": "PhysicsSettings", "gravity": [0, -20, 0],
        "ignoredLayerPairs": [{"layerA": 28, "layerB": 9}]})");
    engine::Resources resources(content.Path());
    tests::TestScene run;
    run.GetRuntime().UseContent(resources);
    const engine::PhysicsWorld* physics = run.GetWorld().System<engine::PhysicsWorld>();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->Gravity(), Vector3(0.0f, -20.0f, 0.0f));
    // The file gives the pair as 28 and 9; asking for 9 and 28 shows that the order does not
    // matter, and 27 that a layer not listed still collides.
    EXPECT_FALSE(physics->LayersCollide(9, 28));
    EXPECT_TRUE(physics->LayersCollide(9, 27));
}

TEST(PhysicsContent, TheShippedSettingsReadCleanly)
{
    // Made before the content is read, so that warnings from reading it are captured.
    tests::CapturedLog log;
    engine::Resources resources(std::string(ZENTU_SOURCE_DIR) + "/content");
    tests::TestScene run;
    run.GetRuntime().UseContent(resources);
    EXPECT_NE(resources.Load<engine::PhysicsSettings>(engine::PhysicsSettingsPath), nullptr);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty())
        << ::testing::PrintToString(log.Messages(engine::LogLevel::Warning));
    EXPECT_FALSE(log.HasProblems());
    EXPECT_EQ(run.GetWorld().System<engine::PhysicsWorld>()->Gravity(), Vector3(0.0f, -9.81f, 0.0f));
}

TEST(PhysicsContent, CollidersAndBodiesAuthoredInALevelFileTakePartOnceItLoads)
{
    tests::TempDir content;
    content.WriteFile("Scenes/Levels/Yard.json", R"({"assetType": "Scene", "objects": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "Collider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Crate", "position": [0, 4, 0], "layer": 30,
         "components": [{"type": "Collider", "fields": {"size": [1, 1, 1]}},
                        {"type": "PhysicsBody", "fields": {"mass": 5}}]},
        {"name": "Zone", "position": [5, 0, 0],
         "components": [{"type": "Collider", "fields": {"shape": "Sphere", "radius": 2, "trigger": true}}]}
    ]})");
    engine::Resources resources(content.Path());
    tests::TestScene run;
    run.GetRuntime().UseContent(resources);
    engine::Scene* yard = run.GetWorld().Scenes().LoadNow("Yard");
    ASSERT_NE(yard, nullptr);
    run.Advance(3.0);

    const engine::PhysicsWorld& physics = *run.GetWorld().System<engine::PhysicsWorld>();
    // Only the crate is given layer 30, so the ground cannot answer this ray. The ground's top is
    // at 0 and the crate is one unit high, so a crate at rest is hit at y = 1.
    const auto hit = physics.CastRay({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, engine::PhysicsWorld::Unbounded,
                                     engine::LayerBit(30));
    ASSERT_TRUE(hit.has_value()) << "the crate is not in the physics";
    EXPECT_NEAR(hit->point.y, 1.0f, 0.05f) << "the crate did not come to rest on the ground";
    EXPECT_EQ(hit->collider->Owner().Name(), "Crate");
    // The zone's sphere reaches up to y = 2 here, so a cast that counted triggers would stop there
    // before the ground at 0.
    const auto throughZone = physics.CastRay({5.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(throughZone.has_value());
    EXPECT_EQ(throughZone->collider->Owner().Name(), "Ground") << "a cast saw the trigger";
}

} // namespace
