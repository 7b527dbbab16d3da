/*
 * Rents and returns list items through the pool of a loaded menu scene, using real templates. The
 * fixture writes the templates, starts the world and registers the item classes; a test then calls
 * LoadMenu with a callback that fills the pool list while the scene is being built, and gets the
 * pool back after the preloads have had their frames. Items are asked for by class alone, so the
 * tests centre on which entry serves a class. Refused entries and failed rents are read from the
 * captured log.
 */
#include "gui/pools/GuiPool.h"

#include "gui/pools/BasicGuiPool.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// List items of the menu's screens.
class HeroCard : public engine::Component
{
    ENGINE_TYPE(HeroCard)
};
// Has no template or pool of its own; it serves to show that lookup goes by the exact class, not
// by base class.
class BigHeroCard final : public HeroCard
{
    ENGINE_TYPE(BigHeroCard)
};
class RewardTile final : public engine::Component
{
    ENGINE_TYPE(RewardTile)
};

// The menu's pool of hero cards (and whatever else a test adds) over the cards' templates.
class GuiPoolTest : public ::testing::Test
{
protected:
    // The order matters: the files must exist before Start, the registry belongs to the runtime
    // that Start creates, and the classes must be registered before a template naming them is
    // loaded.
    GuiPoolTest()
    {
        m_Gui.WriteContent("GUI/Items/HeroCard.json", R"({"assetType": "Template", "root": {"name": "HeroCard",
            "position": [0, 0, 0], "components": [{"type": "HeroCard"}]}})");
        m_Gui.WriteContent("GUI/Items/RewardTile.json", R"({"assetType": "Template", "root": {"name": "RewardTile",
            "components": [{"type": "RewardTile"}]}})");
        m_Gui.Start();
        engine::ComponentRegistry& components = m_Gui.World().Test().GetRuntime().Components();
        components.Register<HeroCard>();
        components.Register<BigHeroCard>();
        components.Register<RewardTile>();
    }

    std::unique_ptr<zentu::BasicGuiPool> Pool(const std::string& path, const std::string& name, int preload)
    {
        m_Templates.push_back(m_Gui.Resources().Load<engine::Template>(path));
        const std::shared_ptr<engine::Template>& templ = m_Templates.back();
        // Component 0 of the template's root decides the pooled class, so a template has to list
        // its item class first. m_Templates keeps the template, and with it that component, alive
        // during the test.
        auto pool = std::make_unique<zentu::BasicGuiPool>(templ, templ->Root()->ComponentAt(0));
        pool->poolName = name;
        pool->preloadCount = preload;
        return pool;
    }

    zentu::GuiPool& LoadMenu(const std::function<void(zentu::GuiPool&)>& fill)
    {
        // Set by the callback, which has to run before LoadMenuScene returns, as the pointer is
        // dereferenced below.
        zentu::GuiPool* pool = nullptr;
        m_Gui.LoadMenuScene("zentuMenuScene", [&](tests::MenuParts& menu) {
            pool = menu.pool;
            m_List = &menu.root->CreateChild("HeroList");
            m_List->GetTransform().SetLocalPosition({100.0f, 0.0f, 0.0f});
            fill(*menu.pool);
        });
        // Three frames are enough for the largest preload used here, two items; a test that
        // preloads more needs more steps.
        m_Gui.Step(3); // the preloads, one item a frame
        return *pool;
    }

    // Declared before the world, so it is already capturing when the world starts and is still
    // there while the world is torn down.
    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
    std::vector<std::shared_ptr<engine::Template>> m_Templates;
    engine::GameObject* m_List = nullptr;
};

TEST_F(GuiPoolTest, RentedItemIsPlacedActiveAndReturnedOneComesBackInactive)
{
    zentu::GuiPool& pool = LoadMenu([this](zentu::GuiPool& menuPool) {
        menuPool.pools.push_back(Pool("GUI/Items/HeroCard", "Cards", 2));
    });

    HeroCard* card = pool.Rent<HeroCard>(&m_List->GetTransform());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Owner().Parent(), m_List) << "under the list it was rented for";
    EXPECT_TRUE(card->Owner().ActiveSelf());
    // The item comes from the origin and the list stands at x = 100, so an unchanged world
    // position means a local x of 0 - 100 = -100.
    EXPECT_FLOAT_EQ(card->GetTransform().LocalPosition().x, -100.0f) << "keeping its place in the world";

    HeroCard* loose = pool.Rent<HeroCard>();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->Owner().Parent(), &pool.Owner()) << "without a parent it stays under the pool";
    EXPECT_TRUE(loose->Owner().ActiveSelf());

    pool.Return(card);
    EXPECT_FALSE(card->Owner().ActiveSelf());
    HeroCard* third = pool.Rent<HeroCard>();
    EXPECT_NE(third, nullptr);
    // Getting the returned card back is not demanded, only that the item still out is not given
    // again.
    EXPECT_NE(third, loose) << "an item out is never handed out twice";
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(GuiPoolTest, ClassWithoutPoolIsAnErrorToRentAndIgnoredOnReturnSubclassesIncluded)
{
    zentu::GuiPool& pool = LoadMenu([this](zentu::GuiPool& menuPool) {
        menuPool.pools.push_back(Pool("GUI/Items/HeroCard", "Cards", 1));
    });

    EXPECT_EQ(pool.Rent<RewardTile>(), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("#GuiPool# doesnt contain type: RewardTile"));
    EXPECT_EQ(pool.GetPrefab<RewardTile>(), nullptr);
    EXPECT_NE(pool.GetPrefab<HeroCard>(), nullptr);

    // Drops the errors of the rents above, so that the empty log below speaks for Return alone.
    m_Log.Clear();
    auto& big = m_List->CreateChild("BigCard").AddComponent<BigHeroCard>();
    pool.Return(&big);
    EXPECT_TRUE(big.Owner().ActiveSelf()) << "a subclass of a pooled class is not that class's item";
    EXPECT_TRUE(m_Log.Entries().empty());
    // Null is treated differently from an unknown class: it throws, where the unknown class is
    // ignored without a log entry.
    EXPECT_THROW(pool.Return(nullptr), std::invalid_argument);
}

TEST_F(GuiPoolTest, SecondPoolOfAClassIsRefusedAndTheFirstServes)
{
    zentu::GuiPool& pool = LoadMenu([this](zentu::GuiPool& menuPool) {
        menuPool.pools.push_back(Pool("GUI/Items/HeroCard", "First", 1));
        menuPool.pools.push_back(Pool("GUI/Items/HeroCard", "Second", 1));
        menuPool.pools.push_back(Pool("GUI/Items/RewardTile", "Rewards", 0));
    });
    // The refused entry does not stop the setup: the rewards entry behind it still works, and with
    // a preload of 0 its item is made when rented.
    EXPECT_TRUE(m_Log.ContainsError("#GuiPool# already contains type: HeroCard"));

    HeroCard* card = pool.Rent<HeroCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(pool.pools[0]->IsRented(*card));
    EXPECT_NE(pool.Rent<RewardTile>(), nullptr);
}

TEST_F(GuiPoolTest, SizeLimitedPoolWithEveryItemOutGivesNone)
{
    zentu::GuiPool& pool = LoadMenu([this](zentu::GuiPool& menuPool) {
        auto limited = Pool("GUI/Items/HeroCard", "Cards", 1);
        // Preload and limit are both 1, so the single item exists from the start. The second rent
        // gives null instead of growing the pool, and the returned item is the one handed out
        // next.
        limited->limitedSize = true;
        limited->maximalPoolSize = 1;
        menuPool.pools.push_back(std::move(limited));
    });

    HeroCard* card = pool.Rent<HeroCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(pool.Rent<HeroCard>(), nullptr);
    pool.Return(card);
    EXPECT_EQ(pool.Rent<HeroCard>(), card);
}

} // namespace
