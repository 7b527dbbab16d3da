/*
 * Checks that an AssetRef counts one hold per LoadAsync, shares the loaded asset between its users
 * and lets it go with the last Release. Each test starts loads through the fixture's Resources,
 * steps the scene so that they can finish, then looks at the tasks, Get and the hold count. A load
 * is never complete before that step.
 */
#include "engine/content/AssetRef.h"

#include "engine/content/AssetLoadError.h"
#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using TextRef = engine::AssetRef<engine::TextAsset>;

class AssetRefTest : public ::testing::Test
{
protected:
    AssetRefTest()
    {
        m_Content.Write("Game/Weapons/Templates/Rifle.txt", "rifle model");
        // The file is written first, so that it is there when Resources opens the root.
        m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
    }

    tests::ResourcesTestContent m_Content;
    tests::TestScene m_Scene;
    std::unique_ptr<engine::Resources> m_Resources;
};

TEST_F(AssetRefTest, TwoUsersShareOneLoadAndItUnloadsAfterTheLastRelease)
{
    TextRef weapon("Game/Weapons/Templates/Rifle");
    auto leader = weapon.LoadAsync(*m_Resources);
    auto wingman = weapon.LoadAsync(*m_Resources);
    EXPECT_EQ(weapon.Get(), nullptr) << "nothing arrives inside the call";

    m_Scene.Step();
    ASSERT_TRUE(leader.IsCompleted());
    ASSERT_TRUE(wingman.IsCompleted());
    EXPECT_EQ(leader.Result(), wingman.Result());
    EXPECT_EQ(weapon.Get()->Text(), "rifle model");
    std::weak_ptr<engine::TextAsset> loaded = weapon.Get();
    // Finished tasks can own the asset too; emptying them leaves its life to the ref's two holds,
    // and the weak pointer adds none.
    leader = {};
    wingman = {};

    weapon.Release();
    EXPECT_EQ(m_Resources->UnloadUnused(), 0u) << "the wingman still holds it";
    ASSERT_NE(weapon.Get(), nullptr);

    weapon.Release();
    EXPECT_EQ(weapon.Get(), nullptr);
    EXPECT_EQ(m_Resources->UnloadUnused(), 1u);
    EXPECT_TRUE(loaded.expired());
}

TEST_F(AssetRefTest, CopiesShareTheHolds)
{
    TextRef definition("Game/Weapons/Templates/Rifle");
    // Copied before the load, so the hold taken through one ref must show in the other.
    TextRef copy = definition;
    (void)definition.LoadAsync(*m_Resources);
    m_Scene.Step();

    ASSERT_NE(copy.Get(), nullptr);
    copy.Release();
    EXPECT_EQ(definition.Get(), nullptr);
    EXPECT_EQ(definition.HoldCount(), 0);
}

TEST_F(AssetRefTest, AFailedLoadFaultsForEveryUserAndIsTriedAgainByTheNext)
{
    tests::CapturedLog log;
    TextRef missing("Game/Weapons/Templates/Laser");
    auto first = missing.LoadAsync(*m_Resources);
    m_Scene.Step();

    ASSERT_TRUE(first.IsFaulted());
    try
    {
        (void)first.Result();
        ADD_FAILURE() << "a missing template loaded";
    }
    catch (const engine::AssetLoadError& failure)
    {
        EXPECT_EQ(failure.Path(), "Game/Weapons/Templates/Laser");
        EXPECT_EQ(failure.ExpectedType(), "TextAsset");
    }
    EXPECT_EQ(missing.Get(), nullptr);

    auto second = missing.LoadAsync(*m_Resources);
    EXPECT_FALSE(second.IsCompleted()) << "a new attempt, not the old failure";
    m_Scene.Step();
    EXPECT_TRUE(second.IsFaulted());
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 2u) << "each attempt logs its reason";

    // Two loads were asked for, so the third release at least has no hold to give back; the count
    // must stop at 0, not reach -1.
    missing.Release();
    missing.Release();
    missing.Release();
    EXPECT_EQ(missing.HoldCount(), 0) << "a release without a hold changes nothing";
}

} // namespace
