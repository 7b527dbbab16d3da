/*
 * Loads physics settings from a JSON file and checks how a physics world behaves once they are
 * applied. Both tests take the same path: a file in a temporary content folder, registration of
 * the physics asset types, a load by path without the extension, then ApplySettings. One covers
 * values that are taken over, the other an entry that is refused while the rest still loads.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/content/Resources.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace
{

TEST(PhysicsSettings, AuthoredGravityAndPartedLayersReachTheWorld)
{
    tests::TempDir content;
    // Layers 28 and 9 are written high to low, so asking in both orders shows that a pair has no
    // direction. The pair 27, 27 parts a layer from itself.
    content.WriteFile("Settings/Physics.json", R"({"assetType": "PhysicsSettings", "gravity": [0, -20, 0],
        "ignoredLayerPairs": [{"layerA": 28, "layerB": 9}, {"layerA": 27, "layerB": 27}]})");
    engine::Resources resources(content.Path());
    engine::RegisterPhysicsAssets(resources);
    const auto settings = resources.Load<engine::PhysicsSettings>("Settings/Physics");
    ASSERT_NE(settings, nullptr);

    engine::PhysicsWorld world;
    // Parted by hand and absent from the file, so the last check can tell replacing from adding.
    world.SetLayersCollide(3, 4, false);
    world.ApplySettings(*settings);
    EXPECT_EQ(world.Gravity(), engine::Vector3(0.0f, -20.0f, 0.0f));
    EXPECT_FALSE(world.LayersCollide(9, 28));
    EXPECT_FALSE(world.LayersCollide(28, 9));
    EXPECT_FALSE(world.LayersCollide(27, 27));
    EXPECT_TRUE(world.LayersCollide(28, 28));
    EXPECT_TRUE(world.LayersCollide(3, 4)) << "the settings replace the pairs in use, they do not add to them";
}

TEST(PhysicsSettings, LayerOutOfRangeIsRefusedNamingTheFileAndTheMember)
{
    tests::CapturedLog log;
    tests::TempDir content;
    // Only layerA of the first pair is out of range, so the warning must name index 0 and that
    // member. The good second pair must still be applied.
    content.WriteFile("Settings/Physics.json", R"({"assetType": "PhysicsSettings",
        "ignoredLayerPairs": [{"layerA": 40, "layerB": 9}, {"layerA": 1, "layerB": 2}]})");
    engine::Resources resources(content.Path());
    engine::RegisterPhysicsAssets(resources);
    const auto settings = resources.Load<engine::PhysicsSettings>("Settings/Physics");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(log.ContainsWarning("Settings/Physics.json")) << ::testing::PrintToString(
        log.Messages(engine::LogLevel::Warning));
    EXPECT_TRUE(log.ContainsWarning("ignoredLayerPairs[0].layerA"));

    engine::PhysicsWorld world;
    world.ApplySettings(*settings);
    EXPECT_FALSE(world.LayersCollide(1, 2));
    // Had 40 been clamped to 31 instead of refused, this pair would be parted.
    EXPECT_TRUE(world.LayersCollide(31, 9)) << "a refused pair parted something";
}

} // namespace
