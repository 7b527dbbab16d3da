/*
 * Exercises the object pools against a live engine world: copies of a template or of a live object
 * are made, preloaded frame by frame, rented, returned and destroyed, and the outcome is read from
 * the scene tree and the captured log. A test sets a pool's fields first, calls Init with a parent
 * object and perhaps an injection context, then advances frames with Step. Destruction is deferred
 * to the end of a frame, so several tests look at a pool both before and after a Step. The last
 * test covers the fixed-size pool, which hands out numbered slots instead.
 */
#include "core/BasicObjectPool.h"
#include "core/ContainerPool.h"
#include "core/PoolingModule.h"
#include "core/ZentuPool.h"
#include "tests/core/PoolTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneManager.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/Json.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tests::Alien;
using tests::Bullet;
using tests::ChildrenOf;
using Names = std::vector<std::string>;

// Shared setup for tests that build their own pool. The pool is a local of the test body, so it
// goes before the world whose objects it refers to.
class ObjectPoolTest : public ::testing::Test
{
protected:
    // Empty authored fields give the scene's ZentuPool nothing to read, so the copies that appear
    // under "Pools" come from the test's own pool.
    ObjectPoolTest() { m_World.LoadGameScene("{}"); }

    // A pool of "Prefabs/Bullet" under the game scene's "Pools", initialised at once.
    std::unique_ptr<zentu::BasicObjectPool> BulletPool(int preloadCount, bool limitedSize = false,
                                                       int maximalPoolSize = 0)
    {
        auto pool = m_World.PoolOf<zentu::BasicObjectPool, Bullet>("Prefabs/Bullet");
        pool->poolName = "bullets";
        pool->preloadCount = preloadCount;
        pool->limitedSize = limitedSize;
        pool->maximalPoolSize = maximalPoolSize;
        // The settings above must be in place by now, because Init already makes the first
        // preloaded copy.
        pool->Init(Pools(), m_World.GameContext());
        return pool;
    }

    [[nodiscard]] engine::GameObject& Pools() { return m_World.PoolsObject(); }

    // Declared before the world so that it is constructed first and destroyed last, and is there
    // while the world is set up and torn down.
    tests::CapturedLog m_Log;
    tests::PoolWorld m_World;
};

// Init makes copy 1 and the first Step copy 2. The next four frames could bring the total to 6,
// but only copy 3 is still owed.
TEST_F(ObjectPoolTest, PreloadingMakesOneIdleCopyPerFrameNamedWithItsNumber)
{
    const auto pool = BulletPool(3);
    EXPECT_EQ(ChildrenOf(Pools()), Names{"Bullet 1"}) << "the first copy comes inside Init";

    m_World.Step();
    EXPECT_EQ(ChildrenOf(Pools()), (Names{"Bullet 1", "Bullet 2"}));
    m_World.Step(4);
    EXPECT_EQ(ChildrenOf(Pools()), (Names{"Bullet 1", "Bullet 2", "Bullet 3"})) << "preloading stops at the count";
    EXPECT_EQ(pool->IdleCount(), 3u);

    // The 7 can only come from the template, since a Bullet made without authored fields has
    // damage 1. The one child is the template's "Trail".
    const auto* copy = Pools().Child(0).GetComponent<Bullet>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->damage, 7) << "copies carry the template's authored values";
    EXPECT_EQ(copy->Owner().ChildCount(), 1u) << "copies carry the template's children";
    EXPECT_FALSE(m_Log.HasProblems());
}

// A limit of 3 wins over a preload count of 5: Init plus six frames leave time for all five
// copies, yet three appear.
TEST_F(ObjectPoolTest, LimitedPoolPreloadsItsMaximumAndHandsOutNoMoreThanThat)
{
    const auto pool = BulletPool(5, true, 3);
    m_World.Step(6);
    ASSERT_EQ(ChildrenOf(Pools()), (Names{"Bullet 1", "Bullet 2", "Bullet 3"}));

    std::vector<engine::Component*> rented;
    for (int i = 0; i < 3; ++i)
        rented.push_back(pool->Rent());
    EXPECT_EQ(ChildrenOf(Pools()), (Names{"Bullet 1 (active)", "Bullet 2 (active)", "Bullet 3 (active)"}))
        << "copies are handed out oldest first, activated";
    EXPECT_EQ(pool->Rent(), nullptr) << "a fourth rent while three are out";

    // The middle copy is returned, so it is the only idle one, and the next rent can be served by
    // nothing else while the pool is at its limit.
    pool->Return(rented[1]);
    EXPECT_FALSE(rented[1]->Owner().ActiveSelf());
    EXPECT_EQ(pool->Rent(), rented[1]) << "the returned copy serves the next rent";
    EXPECT_EQ(Pools().ChildCount(), 3u) << "no copy beyond the maximum is ever made";
    EXPECT_FALSE(m_Log.HasProblems()) << "an exhausted pool is not an error";
}

// Init and two frames cover the preload of 2, so the third rent finds nothing idle and has to make
// its copy within the call.
TEST_F(ObjectPoolTest, UnlimitedPoolMakesANewCopyWithTheNextNumberWhenNoneIsIdle)
{
    const auto pool = BulletPool(2);
    m_World.Step(2);

    engine::Component* first = pool->Rent();
    engine::Component* second = pool->Rent();
    engine::Component* third = pool->Rent();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->Owner().Name(), "Bullet 1");
    EXPECT_EQ(second->Owner().Name(), "Bullet 2");
    EXPECT_EQ(third->Owner().Name(), "Bullet 3");
    EXPECT_TRUE(third->Owner().ActiveInHierarchy());
    EXPECT_EQ(third->Owner().Parent(), &Pools());
    // The counter covers preloaded copies and those made on demand alike: 2 + 1. Names are
    // numbered in the same sequence.
    EXPECT_EQ(pool->createdInstances, 3);
}

// Alien records its calls in order. Injection happens while the copy is still inactive, and
// OnCreated and OnEnabled wait until a rent activates it, so both can rely on the injected scene.
TEST_F(ObjectPoolTest, ContainerPoolCopyHasItsCollaboratorsBeforeAnyCallback)
{
    auto pool = m_World.PoolOf<zentu::ContainerPool, Alien>("Prefabs/Alien");
    pool->preloadCount = 1;
    pool->Init(Pools(), m_World.GameContext());

    ASSERT_EQ(ChildrenOf(Pools()), Names{"Alien 1"});
    const auto* idle = Pools().Child(0).GetComponent<Alien>();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->events, Names{"Construct"}) << "an idle copy is injected and has run nothing yet";
    EXPECT_EQ(idle->injectedFrom, &m_World.GameScene()) << "injected through the game scene's context";

    auto* rented = static_cast<Alien*>(pool->Rent());
    ASSERT_EQ(rented, idle);
    EXPECT_EQ(rented->events, (Names{"Construct", "OnCreated", "OnEnabled"}));

    // The one preloaded copy is out, so this one is made on demand. It must show the same order,
    // although making and activating happen within a single Rent.
    auto* made = static_cast<Alien*>(pool->Rent());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner().Name(), "Alien 2");
    EXPECT_EQ(made->events, (Names{"Construct", "OnCreated", "OnEnabled"}));
    EXPECT_FALSE(m_Log.HasProblems());
}

// A ContainerPool needs a context to inject its copies. Given null, Rent returns null, logs an
// error naming the pool and leaves no half-made object under the parent.
TEST_F(ObjectPoolTest, ContainerPoolWithoutAContextMakesNothing)
{
    auto pool = m_World.PoolOf<zentu::ContainerPool, Alien>("Prefabs/Alien");
    pool->poolName = "aliens";
    pool->Init(Pools(), nullptr);

    EXPECT_EQ(pool->Rent(), nullptr);
    EXPECT_EQ(Pools().ChildCount(), 0u);
    EXPECT_TRUE(m_Log.ContainsError("#POOL# pool 'aliens' cannot make an instance"));
}

// Both pools share a template, a component type and a name, so a foreign copy can be told apart
// only by which pool made it.
TEST_F(ObjectPoolTest, ReturningACopyThatIsNotOutIsRefusedSoItIsNeverHandedOutTwice)
{
    const auto pool = BulletPool(0);
    const auto other = BulletPool(0);
    engine::Component* bullet = pool->Rent();
    engine::Component* foreign = other->Rent();

    // The first return is accepted, the second refused as not rented, and the third refused as
    // made elsewhere. That gives exactly two errors, in this order.
    pool->Return(bullet);
    pool->Return(bullet);
    pool->Return(foreign);

    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Names{"#POOL# failed return bullets(Bullet) - not rented",
                     "#POOL# failed return bullets(Bullet) - not made by this pool"}));
    EXPECT_TRUE(foreign->Owner().ActiveSelf()) << "a refused copy is left as it is";
    // Had the second return queued the copy again, both rents would yield the same bullet. Instead
    // the first takes it and the second makes a new one.
    engine::Component* first = pool->Rent();
    engine::Component* second = pool->Rent();
    EXPECT_EQ(first, bullet);
    EXPECT_NE(second, bullet) << "the copy returned twice went to two users";
    // A null return throws, unlike the refusals above, which are only logged.
    EXPECT_THROW(pool->Return(nullptr), std::invalid_argument);
}

TEST_F(ObjectPoolTest, IdleCopyDestroyedFromOutsideIsNeverHandedOut)
{
    const auto pool = BulletPool(2);
    m_World.Step();
    // Destroy only marks the object until the frame ends, so the copy still exists when the next
    // rent must pass over it.
    Pools().Child(0).Destroy();

    engine::Component* rented = pool->Rent();
    ASSERT_NE(rented, nullptr);
    EXPECT_EQ(rented->Owner().Name(), "Bullet 2") << "not the one waiting for its destruction";
    m_World.Step();
    // The number of the destroyed copy is not used again: with 1 gone and 2 out, the new copy is
    // 3.
    engine::Component* made = pool->Rent();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner().Name(), "Bullet 3");
    EXPECT_FALSE(m_Log.HasProblems());
}

// A copy given back where its user had put it stays there while idle; when that object goes, so does the copy.
TEST(PoolIdleTest, IdleCopyWhoseHolderIsBeingDestroyedIsNotHandedOut)
{
    tests::CapturedLog log;
    tests::PoolWorld world;
    zentu::ZentuPool& registry = world.LoadGameScene(R"({"pools": [
        {"type": "BasicObjectPool", "m_Prefab": {"template": "Prefabs/Bullet", "component": "Bullet"}}]})");
    engine::GameObject& grid = world.GameScene().CreateObject("Grid");
    Bullet* item = registry.Rent<Bullet>();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->GetTransform().SetParent(&grid.GetTransform(), true));
    registry.Return(item);

    // Only the holder is destroyed directly; the idle copy is doomed through its parent. The pool
    // therefore has to notice a pending destruction further up the hierarchy.
    grid.Destroy();
    Bullet* next = registry.Rent<Bullet>();
    ASSERT_NE(next, nullptr);
    // The handle reports null once its object is gone, so the check after the Step does not have
    // to touch a raw pointer that may dangle.
    const engine::Handle<Bullet> rented(*next);
    world.Step();

    EXPECT_NE(rented.Get(), nullptr) << "the rent handed out a copy that was destroyed at the end of the frame";
}

// A debris piece stuck to an alien that dies goes with the alien: its pool must not count it as out for ever.
TEST_F(ObjectPoolTest, RentedCopyDestroyedElsewhereGivesItsPlaceBack)
{
    // With no preload and a limit of 2, the two rents below use up every place. Both rents at the
    // end succeed only if both places were freed.
    const auto pool = BulletPool(0, true, 2);

    engine::GameObject& alien = m_World.GameScene().CreateObject("Alien");
    for (int i = 0; i < 2; ++i)
    {
        engine::Component* piece = pool->Rent();
        ASSERT_NE(piece, nullptr);
        ASSERT_TRUE(piece->GetTransform().SetParent(&alien.GetTransform(), true));
    }
    alien.Destroy();
    m_World.Step();

    EXPECT_NE(pool->Rent(), nullptr) << "both pieces are gone, yet the pool still counts them as out";
    EXPECT_NE(pool->Rent(), nullptr);
}

// Until the end of its frame a dying copy is still its user's, who may still give it back.
TEST_F(ObjectPoolTest, CopyDestroyedThisFrameHoldsItsPlaceUntilItIsGivenBack)
{
    const auto pool = BulletPool(0, true, 1);

    engine::Component* dying = pool->Rent();
    ASSERT_NE(dying, nullptr);
    dying->Owner().Destroy();
    EXPECT_EQ(pool->Rent(), nullptr) << "the dying piece is still out";
    // Giving back a dying copy frees its place at once, but the copy itself must not become idle,
    // so the next rent makes a different one.
    pool->Return(dying);
    engine::Component* next = pool->Rent();
    ASSERT_NE(next, nullptr) << "the piece given back in its last frame freed its place";
    EXPECT_NE(next, dying);
    m_World.Step();

    // The limit is 1 and the replacement is out. If the end-of-frame destruction freed the place a
    // second time, this rent would succeed and two copies would be out.
    EXPECT_EQ(pool->Rent(), nullptr) << "the piece given back was counted off twice";
    EXPECT_FALSE(m_Log.HasProblems());
}

// The copy keeps only a weak pointer to its pool. While the pool lives, GiveBack deactivates the
// copy; afterwards the pointer locks to null, GiveBack returns false and the rented copy stays
// active.
TEST_F(ObjectPoolTest, CopyThatGivesItselfBackIsIdleAgainAndFindsNothingOnceThePoolHasGone)
{
    auto pool = BulletPool(0);
    auto* bullet = static_cast<Bullet*>(pool->Rent());
    ASSERT_NE(bullet, nullptr);

    EXPECT_TRUE(bullet->GiveBack());
    EXPECT_FALSE(bullet->Owner().ActiveSelf());
    EXPECT_EQ(pool->Rent(), bullet);

    pool.reset();
    EXPECT_FALSE(bullet->GiveBack());
    EXPECT_TRUE(bullet->Owner().ActiveSelf());
}

// One way for preloading to be cut short. The pool is passed as a reference to its owning pointer
// so that a case can destroy it.
struct PreloadEnd
{
    const char* name;
    std::function<void(tests::PoolWorld&, engine::GameObject& parent, std::unique_ptr<zentu::BasicObjectPool>&)> end;
    // What the holder holds once preloading would have finished; none when the holder has gone.
    std::optional<Names> copiesLeft;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const PreloadEnd& preloadEnd, std::ostream* out)
{
    *out << preloadEnd.name;
}

class PreloadEndTest : public ::testing::TestWithParam<PreloadEnd>
{
};

// Init and one Step make 2 of 10 copies. The 12 later frames are more than the 8 remaining copies
// need, so preloading that had carried on would show up.
TEST_P(PreloadEndTest, PreloadingStopsForGoodWithoutATrace)
{
    tests::CapturedLog log;
    tests::PoolWorld world;
    world.LoadGameScene("{}");
    engine::GameObject& holder = world.PoolsObject().CreateChild("Holder");
    auto pool = world.PoolOf<zentu::BasicObjectPool, Bullet>("Prefabs/Bullet");
    pool->preloadCount = 10;
    pool->Init(holder, nullptr);
    world.Step();
    ASSERT_EQ(holder.ChildCount(), 2u);

    // Taken before the case runs, because some cases destroy the holder and leave the plain
    // reference dangling.
    const engine::Handle<engine::GameObject> holderHandle(holder);
    GetParam().end(world, holder, pool);
    world.Step(12);

    const engine::GameObject* left = holderHandle.Get();
    if (GetParam().copiesLeft)
    {
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(ChildrenOf(*left), *GetParam().copiesLeft) << "copies were made after preloading was stopped";
    }
    else
    {
        EXPECT_EQ(left, nullptr);
    }
    EXPECT_FALSE(log.HasProblems());
}

// An empty optional means the holder itself is gone, while an empty list means it survives without
// children. Dropping the pool leaves its two idle copies in place; disposing it destroys them.
INSTANTIATE_TEST_SUITE_P(
    Ends, PreloadEndTest,
    ::testing::Values(
        PreloadEnd{"ParentDestroyed",
                   [](tests::PoolWorld&, engine::GameObject& parent, std::unique_ptr<zentu::BasicObjectPool>&) {
                       parent.Destroy();
                   },
                   std::nullopt},
        PreloadEnd{"SceneUnloaded",
                   [](tests::PoolWorld& world, engine::GameObject&, std::unique_ptr<zentu::BasicObjectPool>&) {
                       world.World().Scenes().UnloadAsync(tests::PoolWorld::GameSceneName);
                   },
                   std::nullopt},
        PreloadEnd{
            "PoolGone",
            [](tests::PoolWorld&, engine::GameObject&, std::unique_ptr<zentu::BasicObjectPool>& pool) { pool.reset(); },
            Names{"Bullet 1", "Bullet 2"}},
        PreloadEnd{"PoolDisposed",
                   [](tests::PoolWorld&, engine::GameObject& parent, std::unique_ptr<zentu::BasicObjectPool>& pool) {
                       pool->Dispose();
                       EXPECT_EQ(pool->IdleCount(), 0u);
                       EXPECT_TRUE(parent.Child(0).IsPendingDestroy()) << "disposing destroys the idle copies";
                   },
                   Names{}}),
    [](const ::testing::TestParamInfo<PreloadEnd>& caseInfo) { return std::string(caseInfo.param.name); });

// A pool that learns its item only after it is made, as the interface's item pools do.
class ItemPool final : public zentu::BasicObjectPool
{
public:
    // Must run before Init, which copies the prefab set here.
    void UseItem(engine::Component& item, const engine::ComponentRegistry& types) { SetPrefab(item, types); }
};

struct LivePrefab
{
    const char* name;
    std::function<std::unique_ptr<zentu::BasicObjectPool>(engine::Component&, const engine::ComponentRegistry&)> make;
};

void PrintTo(const LivePrefab& livePrefab, std::ostream* out)
{
    *out << livePrefab.name;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LivePrefabTest : public ObjectPoolTest, public ::testing::WithParamInterface<LivePrefab>
{
};

// Shell is deliberately the second component, so the pool has to find the matching position in the
// copy rather than take the first component. The original is inactive, yet a rented copy must be
// active.
TEST_P(LivePrefabTest, LiveObjectServesAsTemplateThroughARegistry)
{
    engine::GameObject& card = m_World.GameScene().CreateObject("Card");
    card.AddComponent<tests::Unpooled>();
    auto& shell = card.AddComponent<tests::Shell>();
    card.SetActive(false);
    const std::unique_ptr<zentu::BasicObjectPool> pool = GetParam().make(shell, m_World.Components());
    pool->preloadCount = 1;
    pool->Init(Pools(), nullptr);
    ASSERT_EQ(ChildrenOf(Pools()), Names{"Card 1"}) << "Init preloads copies of the live object";

    engine::Component* copy = pool->Rent();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Owner().Name(), "Card 1");
    EXPECT_EQ(&copy->Owner().ComponentAt(1), copy) << "the copy's component in the original's place";
    EXPECT_TRUE(engine::GameObject::IsExactly<tests::Shell>(*copy));
    EXPECT_TRUE(copy->Owner().ActiveInHierarchy());
    EXPECT_EQ(pool->prefab(), &shell);
    EXPECT_FALSE(m_Log.HasProblems());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LivePrefabTest,
    ::testing::Values(LivePrefab{"GivenWhenMade",
                                 [](engine::Component& item, const engine::ComponentRegistry& types) {
                                     return std::make_unique<zentu::BasicObjectPool>(item, types);
                                 }},
                      LivePrefab{"SetByTheDerivedPool",
                                 [](engine::Component& item, const engine::ComponentRegistry& types) {
                                     auto pool = std::make_unique<ItemPool>();
                                     pool->UseItem(item, types);
                                     // Converted to the base pointer explicitly so that the lambda
                                     // returns the type that make declares.
                                     return std::unique_ptr<zentu::BasicObjectPool>(std::move(pool));
                                 }}),
    [](const ::testing::TestParamInfo<LivePrefab>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(FixedSizePoolTest, HandsOutItsSlotsLastFreedFirstAndGrowsOnlyWhenAllowed)
{
    tests::CapturedLog log;
    tests::PoolWorld world;
    world.LoadGameScene("{}");
    auto& module = world.PoolsObject().CreateChild("Pooling").AddComponent<zentu::PoolingModule>();

    // No prefab is set yet, so Init only logs an error. The module can be initialised again once
    // its fields have been read.
    module.Init();
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), Names{"Prefab not set for Pool<PooledObject>!"});
    log.Clear();

    engine::FieldReadContext context("pooling module", engine::FieldReadMode::Authored, &world.GetResources());
    engine::FieldsOf<zentu::PoolingModule>().Read(
        module, engine::Json::parse(R"({"pooledObjectPool": {"prefab": "Prefabs/Crate", "size": 2}})"), context);
    ASSERT_EQ(context.ProblemCount(), 0u);
    zentu::PoolingModule::PooledObjectPool& pool = module.pooledObjectPool;
    module.Init();
    ASSERT_EQ(module.Owner().ChildCount(), 1u);
    const engine::GameObject& holder = module.Owner().Child(0);
    EXPECT_EQ(holder.Name(), "Crate Pool");
    EXPECT_EQ(ChildrenOf(holder), (Names{"Crate", "Crate"}));
    // The template's root is authored at (5, 0, 0), so a zero position shows that the pool
    // overrides it.
    EXPECT_EQ(holder.Child(0).GetTransform().Position(), glm::vec3(0.0f)) << "copies are made at the origin";

    auto* first = static_cast<tests::Crate*>(pool.GetObject());
    auto* second = static_cast<tests::Crate*>(pool.GetObject());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two slots get indices 0 and 1 in the order they are pushed. Taking from the end gives index
    // 1 first.
    EXPECT_EQ(first->indexInPool, 1) << "the last slot pushed is taken first";
    EXPECT_EQ(first->events, (Names{"OnCreatedInPool", "OnInstantiated"}));
    EXPECT_TRUE(first->Owner().ActiveSelf());
    EXPECT_EQ(pool.GetObject(), nullptr);
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), Names{"Pool 'Crate' error: Not enough objects in pool!"});
    log.Clear();

    engine::GameObject& elsewhere = world.PoolsObject().CreateChild("Elsewhere");
    // Moved away first, so that the release has to bring it back under the holder.
    static_cast<void>(first->GetTransform().SetParent(&elsewhere.GetTransform()));
    first->ReleaseObject();
    // The second release is refused with an error. OnReleased therefore appears once in the
    // events, and the slot is not pushed twice.
    first->ReleaseObject();
    EXPECT_FALSE(first->Owner().ActiveSelf());
    EXPECT_EQ(first->Owner().Parent(), &holder) << "a released copy goes back under the pool's object";
    EXPECT_EQ(first->events, (Names{"OnCreatedInPool", "OnInstantiated", "OnReleased"}));
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), Names{"Pool 'Crate' error: 'Crate' is in the pool already"});
    EXPECT_EQ(pool.GetObject(), first);

    // Both slots are out again, the same state that returned null before. With growth allowed, a
    // third copy is made with the next index, 2, under the same holder.
    pool.canGrow = true;
    auto* grown = static_cast<tests::Crate*>(pool.GetObject());
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->indexInPool, 2);
    EXPECT_EQ(holder.ChildCount(), 3u);
}

} // namespace
