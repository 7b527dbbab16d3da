/*
 * Checks a registry of object pools through real scene loads. Most tests build a game scene from a
 * JSON pool list, rent and return components by type and name, and compare the hierarchy, the
 * pointers and the captured log with what is expected. The fixture gives each of its tests a fresh
 * log and world. Two parameterized suites send refusals and bad resource paths through one test
 * body each. The last tests finish a fake skin pool's task by hand, and load the registry from a
 * whole scene file.
 */
#include "core/IAlienSkinPool.h"
#include "core/ZentuPool.h"
#include "tests/core/PoolTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/scene/SceneFileLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Stand-ins for the mission's spawn points and setup, which the registry only hands on.
namespace zentu
{
// Needs no members, since the tests compare only addresses, but must be a complete type because
// they create local objects of it.
class SpawnPoints final
{
};
class MissionSetup final
{
};
} // namespace zentu

namespace
{

using tests::Bullet;
using tests::ChildrenOf;
using tests::Shell;
using tests::Unpooled;
using Names = std::vector<std::string>;

// The enemies' skin pool as the registry sees it: it notes what it was handed and finishes when told.
class FakeSkinPool final : public engine::Component, public zentu::IAlienSkinPool
{
    ENGINE_TYPE(FakeSkinPool)

public:
    // Null until a fill is requested, so a test can tell that the call arrived. The three pointers
    // refer to the caller's objects and own nothing.
    zentu::Scene* scene = nullptr;
    const zentu::SpawnPoints* spawnPoints = nullptr;
    const zentu::MissionSetup* missionSetup = nullptr;
    // Leaves the end of the fill to the test, which calls SetResult or SetException; a second fill
    // needs a fresh source.
    engine::TaskCompletionSource<void> filled;

    // Keeps addresses and not copies, so a test can prove that the very same objects came through.
    // The task stays pending until the test settles `filled`.
    engine::Task<void> FillAlienSkinPool(zentu::Scene& gameScene, const zentu::SpawnPoints& points,
                                         const zentu::MissionSetup& setup) override
    {
        scene = &gameScene;
        spawnPoints = &points;
        missionSetup = &setup;
        return filled.GetTask();
    }
};

// Three pools over two component types. Two serve Bullet and differ by name, one unnamed and one
// "heavy", so the type alone does not decide between them. Only the first preloads, and just one
// copy.
constexpr const char* GamePools = R"({"pools": [
    {"type": "BasicObjectPool", "m_Prefab": {"template": "Prefabs/Bullet", "component": "Bullet"}, "preloadCount": 1},
    {"type": "BasicObjectPool", "m_Prefab": {"template": "Prefabs/Tracer", "component": "Bullet"},
     "poolName": "heavy"},
    {"type": "BasicObjectPool", "m_Prefab": {"template": "Prefabs/Shell", "component": "Shell"}}
]})";

class ZentuPoolTest : public ::testing::Test
{
protected:
    // The object that carries the registry; idle and rented copies appear as its children unless a
    // renter moves them.
    [[nodiscard]] engine::GameObject& Pools() { return m_World.PoolsObject(); }

    // Declared before the world, so it is built first and destroyed last and covers the world's
    // whole life.
    tests::CapturedLog m_Log;
    tests::PoolWorld m_World;
};

TEST_F(ZentuPoolTest, RentsAndReturnsThroughThePoolOfTheExactTypeAndName)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene(GamePools);
    // Stops here if the pool list itself caused trouble, so that later failures point at renting
    // and returning.
    ASSERT_FALSE(m_Log.HasProblems());

    Bullet* bullet = registry.Rent<Bullet>();
    Bullet* heavy = registry.Rent<Bullet>("heavy");
    Shell* shell = registry.Rent<Shell>();
    ASSERT_NE(bullet, nullptr);
    ASSERT_NE(heavy, nullptr);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(bullet->Owner().Name(), "Bullet 1") << "the preloaded copy";
    // The damage tells the two Bullet pools apart: 9 is expected from the Tracer template.
    EXPECT_EQ(heavy->damage, 9);
    // Compares addresses: the result must be the component at index 1 of the copy, not merely
    // something on the right object.
    EXPECT_EQ(&shell->Owner().ComponentAt(1), shell);
    // One child for each pool although only Bullet was preloaded: the first rent made the copies
    // of the other two. The suffix marks active copies and is gone once they are returned.
    EXPECT_EQ(ChildrenOf(Pools()), (Names{"Bullet 1 (active)", "Tracer 1 (active)", "Shell 1 (active)"}));
    // The prefab is "Tracer" without a number, while the copies made from it are numbered, as in
    // "Tracer 1".
    ASSERT_NE(registry.GetPrefab<Bullet>("heavy"), nullptr);
    EXPECT_EQ(registry.GetPrefab<Bullet>("heavy")->Owner().Name(), "Tracer");

    registry.Return(heavy, "heavy");
    registry.Return(bullet);
    // An explicit empty name means the same as leaving it out: both lead to the unnamed pool.
    registry.Return(shell, "");
    EXPECT_EQ(ChildrenOf(Pools()), (Names{"Bullet 1", "Tracer 1", "Shell 1"}));
    // Getting the same pointer again shows that the idle copy is reused and no second Tracer is
    // made.
    EXPECT_EQ(registry.Rent<Bullet>("heavy"), heavy);
    EXPECT_FALSE(m_Log.HasProblems());
}

// One row of the refusal suite: `act` runs first and must return true, then the log must hold
// `error` and no other error.
struct Refusal
{
    // Becomes the end of the generated test name, so it has to be unique in the list and made of
    // letters and digits.
    const char* name;
    // Does the refused thing and says whether the registry gave nothing back and left everything as it was.
    std::function<bool(zentu::ZentuPool& registry, engine::GameObject& elsewhere)> act;
    // Compared as a whole and not as a part, so each character must match what the registry logs.
    std::string error;
};

// gtest finds this overload by the argument's namespace when it prints a parameter; without it the
// row would be shown as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class ZentuPoolRefusalTest : public ZentuPoolTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ZentuPoolRefusalTest, LogsOneErrorAndGivesNothing)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene(GamePools);
    // A root object apart from the registry, for the rows that need a foreign component or another
    // parent.
    engine::GameObject& elsewhere = m_World.GameScene().CreateObject("Elsewhere");
    // Cleared after the load, so that only errors caused by `act` are counted.
    m_Log.Clear();

    EXPECT_TRUE(GetParam().act(registry, elsewhere));
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), Names{GetParam().error});
}

// The first four rows are misses, by type and by name, on renting and on prefab lookup. The other
// four are refused returns. An unknown type and a known type with an unknown name give different
// messages.
INSTANTIATE_TEST_SUITE_P(Lookups, ZentuPoolRefusalTest,
                         ::testing::Values(Refusal{"RentOfATypeWithoutPool",
                                                   [](zentu::ZentuPool& registry, engine::GameObject&) {
                                                       return registry.Rent<Unpooled>() == nullptr;
                                                   },
                                                   "#POOL# doesnt contain type: Unpooled"},
                                           Refusal{"RentOfAMissingName",
                                                   [](zentu::ZentuPool& registry, engine::GameObject&) {
                                                       // Bullet is pooled without a name and as "heavy".
                                                       // "frag" matches neither, and the lookup must not
                                                       // fall back to the unnamed pool.
                                                       return registry.Rent<Bullet>("frag") == nullptr;
                                                   },
                                                   "#POOL# Bullet doesn't containt name frag"},
                                           Refusal{"PrefabOfATypeWithoutPool",
                                                   [](zentu::ZentuPool& registry, engine::GameObject&) {
                                                       return registry.GetPrefab<Unpooled>() == nullptr;
                                                   },
                                                   "#POOL# doesnt contain type: Unpooled"},
                                           Refusal{"PrefabOfAMissingName",
                                                   [](zentu::ZentuPool& registry, engine::GameObject&) {
                                                       return registry.GetPrefab<Shell>("frag") == nullptr;
                                                   },
                                                   "#POOL# Shell doesn't containt name frag"},
                                           Refusal{"ReturnOfAForeignType",
                                                   [](zentu::ZentuPool& registry, engine::GameObject& elsewhere) {
                                                       auto& stranger = elsewhere.AddComponent<Unpooled>();
                                                       // The last argument asks for a move under the
                                                       // registry. A refused return must ignore it: the
                                                       // object stays active and remains a root.
                                                       registry.Return(&stranger, "", true);
                                                       return stranger.Owner().ActiveSelf() &&
                                                              stranger.Owner().Parent() == nullptr;
                                                   },
                                                   "#POOL# failed return (Unpooled) - wrong type"},
                                           Refusal{"ReturnUnderAMissingName",
                                                   [](zentu::ZentuPool& registry, engine::GameObject&) {
                                                       Bullet* bullet = registry.Rent<Bullet>();
                                                       // The type is known but the name is not, so the copy
                                                       // must not even be switched off.
                                                       registry.Return(bullet, "frag");
                                                       return bullet->Owner().ActiveSelf();
                                                   },
                                                   "#POOL# failed return frag(Bullet) - wrong pool name"},
                                           Refusal{"ReturnOfAnIdleCopy",
                                                   [](zentu::ZentuPool& registry, engine::GameObject& elsewhere) {
                                                       // Returns a copy, moves it while it is idle, and
                                                       // returns it again. Were the second return accepted,
                                                       // the copy would be moved back and could be listed
                                                       // twice, which would hand one pointer to two
                                                       // renters.
                                                       Bullet* bullet = registry.Rent<Bullet>();
                                                       registry.Return(bullet);
                                                       auto& place = elsewhere.GetTransform();
                                                       // The result can be dropped, because `stayed` below
                                                       // is false if this move did not happen.
                                                       static_cast<void>(bullet->GetTransform().SetParent(&place));
                                                       // Refused, the copy stays where it was put.
                                                       registry.Return(bullet, "", true);
                                                       const bool stayed = bullet->Owner().Parent() == &elsewhere;
                                                       // Two rents in a row show that the copy is listed
                                                       // once: the first must give it, the second must give
                                                       // a different one.
                                                       Bullet* again = registry.Rent<Bullet>();
                                                       Bullet* next = registry.Rent<Bullet>();
                                                       return stayed && again == bullet && next != bullet;
                                                   },
                                                   "#POOL# failed return (Bullet) - not rented"},
                                           Refusal{"ReturnOfACopyFromAnotherPoolOfTheType",
                                                   [](zentu::ZentuPool& registry, engine::GameObject&) {
                                                       // The type fits and an unnamed Bullet pool exists,
                                                       // but the copy came from "heavy". Returned without a
                                                       // name, it reaches a pool that did not make it and
                                                       // must be left active.
                                                       Bullet* heavy = registry.Rent<Bullet>("heavy");
                                                       registry.Return(heavy);
                                                       return heavy->Owner().ActiveSelf();
                                                   },
                                                   "#POOL# failed return (Bullet) - not made by this pool"}),
                         [](const ::testing::TestParamInfo<Refusal>& caseInfo) {
                             // Replaces gtest's running numbers, so a case ends in, for example,
                             // /RentOfAMissingName.
                             return std::string(caseInfo.param.name);
                         });

// A null copy counts as a caller's mistake: it throws instead of logging like the refusals above,
// whether or not a move is asked for.
TEST_F(ZentuPoolTest, ReturnOfNoneIsRefused)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene(GamePools);
    EXPECT_THROW(registry.Return(nullptr), std::invalid_argument);
    EXPECT_THROW(registry.Return(nullptr, "", true), std::invalid_argument);
}

TEST_F(ZentuPoolTest, ReturnMovesTheCopyBackUnderTheRegistryOnlyWhenAsked)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene(GamePools);
    engine::GameObject& gun = m_World.GameScene().CreateObject("Gun");
    // Only one Bullet is preloaded, so the second rent needs another copy. Both then hang under
    // the gun, which makes the parent after the return show what the flag did.
    Bullet* moved = registry.Rent<Bullet>();
    Bullet* kept = registry.Rent<Bullet>();
    for (Bullet* bullet : {moved, kept})
        ASSERT_TRUE(bullet->GetTransform().SetParent(&gun.GetTransform()));

    // With true the parent must become the registry's object. With false it must still be the gun,
    // and the copy is switched off all the same.
    registry.Return(moved, "", true);
    registry.Return(kept, "", false);

    EXPECT_EQ(moved->Owner().Parent(), &Pools());
    EXPECT_EQ(kept->Owner().Parent(), &gun);
    EXPECT_FALSE(kept->Owner().ActiveSelf());
}

// Type and name together form the key, and the kind of pool is no part of it: a BasicObjectPool
// and a ContainerPool for Bullet, neither of them named, collide.
TEST_F(ZentuPoolTest, SecondPoolOfTheSameTypeAndNameIsLeftOutAndTheFirstServes)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene(R"({"pools": [
        {"type": "BasicObjectPool", "m_Prefab": {"template": "Prefabs/Bullet", "component": "Bullet"}},
        {"type": "ContainerPool", "m_Prefab": {"template": "Prefabs/Tracer", "component": "Bullet"}}
    ]})");

    // Nothing follows "name " in the message because neither pool was given a name.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), Names{"#POOL# already contains type: Bullet and name "});
    Bullet* bullet = registry.Rent<Bullet>();
    ASSERT_NE(bullet, nullptr);
    // The name reveals the template: the first entry gives "Bullet 1", while the second would have
    // given "Tracer 1".
    EXPECT_EQ(bullet->Owner().Name(), "Bullet 1");
}

TEST_F(ZentuPoolTest, PoolsWithoutAUsableTemplateAreLeftOut)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene(R"({"pools": [
        {"type": "BasicObjectPool", "poolName": "empty", "preloadCount": 3},
        {"type": "BasicObjectPool", "poolName": "wrong", "preloadCount": 3,
         "m_Prefab": {"template": "Prefabs/Bullet", "component": "Shell"}},
        {"type": "GiantPool", "m_Prefab": {"template": "Prefabs/Bullet", "component": "Bullet"}}
    ]})");
    // Gives preloading time to run. Two entries ask for three copies each, so having no children
    // afterwards means that none was made.
    m_World.Step(3);

    // Two errors for three entries: one for the entry without a prefab and one for the entry whose
    // template lacks the component. The unknown kind gets only a warning.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), (Names{"Null prefab in pool", "Null prefab in pool"}));
    EXPECT_TRUE(m_Log.ContainsWarning("'Prefabs/Bullet' has no component 'Shell'"));
    EXPECT_TRUE(m_Log.ContainsWarning("\"GiantPool\"")) << "an unknown pool kind is named and dropped";
    // Three entries less the dropped GiantPool leave two; the ones without a usable prefab stay in
    // the list but make no copies.
    EXPECT_EQ(registry.pools.size(), 2u);
    EXPECT_EQ(Pools().ChildCount(), 0u) << "a pool without template makes nothing";
}

TEST_F(ZentuPoolTest, RegisteringFromResourcesMakesOnePoolPerPath)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene("{}");

    // The path doubles as the pool's name, which is why the rent below passes "Prefabs/Tracer" as
    // the name.
    EXPECT_TRUE(registry.RegisterFromResources<Bullet>("Prefabs/Tracer", 2));
    m_World.Step(3);
    // Registering a path again succeeds, but its count of 5 has no effect: after six more steps
    // there are still the 2 copies of the first call.
    EXPECT_TRUE(registry.RegisterFromResources<Bullet>("Prefabs/Tracer", 5));
    m_World.Step(6);

    // Logged at the ordinary level, so the check for problems at the end still passes.
    EXPECT_TRUE(
        m_Log.Contains(engine::LogLevel::Log, "#POOL# try register already registered item Prefabs/Tracer(Bullet)"));
    EXPECT_EQ(ChildrenOf(Pools()), (Names{"Tracer 1", "Tracer 2"})) << "the second call made no second pool";
    Bullet* bullet = registry.Rent<Bullet>("Prefabs/Tracer");
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->Owner().Name(), "Tracer 1");
    EXPECT_FALSE(m_Log.HasProblems());
}

struct BadResource
{
    const char* name;
    // Used three times in the test: as the resource to load, as part of the expected message and
    // as the name to rent under.
    const char* path;
};

void PrintTo(const BadResource& resource, std::ostream* out)
{
    *out << resource.name;
}

class RegisterFromResourcesFailureTest : public ZentuPoolTest, public ::testing::WithParamInterface<BadResource>
{
};

// A failed registration must leave nothing behind, not even an entry for the type. That is why the
// later rent complains about the type and not about the name.
TEST_P(RegisterFromResourcesFailureTest, IsFalseWithAnErrorAndMakesNoPool)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene("{}");
    const std::string path = GetParam().path;

    EXPECT_FALSE(registry.RegisterFromResources<Bullet>(path, 3));
    // Copies from the requested preload of 3 would have time to appear here.
    m_World.Step(2);

    EXPECT_TRUE(m_Log.ContainsError("#POOL# failed to load prefab " + path + "(Bullet)"));
    EXPECT_EQ(Pools().ChildCount(), 0u);
    // Separates the messages of the failed registration from those of the rent.
    m_Log.Clear();
    EXPECT_EQ(registry.Rent<Bullet>(path), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("#POOL# doesnt contain type: Bullet"));
}

// Three causes with one outcome: a template that is not there, a template without a Bullet on it,
// and a path that climbs upwards.
INSTANTIATE_TEST_SUITE_P(Paths, RegisterFromResourcesFailureTest,
                         ::testing::Values(BadResource{"MissingTemplate", "Prefabs/Rocket"},
                                           BadResource{"TemplateWithoutTheType", "Prefabs/Shell"},
                                           BadResource{"PathOutsideTheContent", "../../etc/passwd"}),
                         [](const ::testing::TestParamInfo<BadResource>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// Runs two rounds, one ending well and one in an exception; the registry's task must follow the
// fake's in both.
TEST_F(ZentuPoolTest, FillingTheAlienSkinPoolHandsItTheSceneAndEndsAsItDoes)
{
    m_World.Components().Register<FakeSkinPool>();
    // Set by the callback during the load. The scene's object owns the component, and this pointer
    // only borrows it.
    FakeSkinPool* skins = nullptr;
    zentu::ZentuPool& registry = m_World.LoadGameScene(
        "{}", [&](engine::Scene& scene) { skins = &scene.CreateObject("Skins").AddComponent<FakeSkinPool>(); });
    // Assigned by hand, since the scene was loaded with an empty description that names no skin
    // pool.
    registry.alienSkinPool = engine::Handle<zentu::IAlienSkinPool>(skins);
    const zentu::SpawnPoints spawnPoints;
    const zentu::MissionSetup missionSetup;

    const engine::Task<void> filling = registry.FillAlienSkinPool(spawnPoints, missionSetup);
    EXPECT_EQ(skins->spawnPoints, &spawnPoints);
    EXPECT_EQ(skins->missionSetup, &missionSetup);
    ASSERT_NE(skins->scene, nullptr);
    // The fake receives a zentu::Scene, which must lead back to the engine scene that was loaded.
    EXPECT_EQ(skins->scene->GetScene(), &m_World.GameScene());
    EXPECT_FALSE(filling.IsCompleted());
    // The end passes through within this call; no step of the world is needed before the next
    // check.
    skins->filled.SetResult();
    EXPECT_TRUE(filling.IsCompleted());
    EXPECT_FALSE(filling.IsFaulted());

    // The first source already has its result. The new one must be in place before the call,
    // because the fake hands out the task of the current source.
    skins->filled = {};
    const engine::Task<void> failed = registry.FillAlienSkinPool(spawnPoints, missionSetup);
    skins->filled.SetException(std::make_exception_ptr(std::runtime_error("skin 'Grunt' did not load")));
    EXPECT_TRUE(failed.IsFaulted());
    // Reading the result throws the stored exception with its type kept.
    EXPECT_THROW(failed.Result(), std::runtime_error);
}

TEST_F(ZentuPoolTest, FillingWithoutAnAlienSkinPoolFailsNamingIt)
{
    zentu::ZentuPool& registry = m_World.LoadGameScene("{}");
    const zentu::SpawnPoints spawnPoints;
    const zentu::MissionSetup missionSetup;

    // The lack of a skin pool is reported through the task: an exception thrown by the call itself
    // would end the test here.
    const engine::Task<void> filling = registry.FillAlienSkinPool(spawnPoints, missionSetup);

    ASSERT_TRUE(filling.IsFaulted());
    // Caught by hand and not with EXPECT_THROW, because the message has to name the field as well.
    try
    {
        filling.Result();
        FAIL() << "the task succeeded";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("alienSkinPool"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(m_Log.ContainsError("alienSkinPool refers to no alien skin pool"));
}

// The game scene as a scene file authors it.
constexpr const char* GameSceneFile = R"({"assetType": "Scene", "objects": [
    {"name": "zentuGameScene", "components": [{"type": "Scene"}, {"type": "SceneInstaller"}]},
    {"name": "Pools", "components": [{"type": "ZentuPool", "fields": {
        "alienSkinPool": "skins",
        "pools": [
            {"type": "BasicObjectPool", "m_Prefab": {"template": "Prefabs/Bullet", "component": "Bullet"},
             "poolName": "", "preloadCount": 2},
            {"type": "ContainerPool", "m_Prefab": {"template": "Prefabs/Alien", "component": "Alien"},
             "preloadCount": 1, "limitedSize": true, "maximalPoolSize": 1}
        ]}}]},
    {"name": "Skins", "id": "skins", "components": [{"type": "FakeSkinPool"}]}
]})";

TEST(ZentuPoolSceneFileTest, PoolsAuthoredInTheSceneServeOnceItIsLoaded)
{
    tests::CapturedLog log;
    // The callback writes the scene file while the world is set up, so it is there when the
    // content scenes are registered below.
    tests::PoolWorld world(
        [](const tests::PoolContent& content) { content.Write("Scenes/zentuGameScene.json", GameSceneFile); });
    // Must come before the load, since the scene file names FakeSkinPool as a component type.
    world.Components().Register<FakeSkinPool>();
    ASSERT_EQ(engine::RegisterContentScenes(world.World().Scenes(), world.GetResources(), world.Components()), 1u);

    engine::Scene* scene = world.World().Scenes().LoadNow("zentuGameScene");
    ASSERT_NE(scene, nullptr);
    world.Step(2);
    EXPECT_FALSE(log.HasProblems());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());

    // Roots follow the order in the file: 0 is zentuGameScene, 1 is Pools and 2 is Skins.
    engine::GameObject& pools = scene->Root(1);
    auto* registry = pools.GetComponent<zentu::ZentuPool>();
    ASSERT_NE(registry, nullptr);
    // The order shows that the pools preload in turns. Filling one pool completely before the next
    // would give "Bullet 1", "Bullet 2", "Alien 1".
    EXPECT_EQ(ChildrenOf(pools), (Names{"Bullet 1", "Alien 1", "Bullet 2"}));
    // The file refers to the skin pool by its id, which must resolve although that object is
    // listed after the registry.
    EXPECT_EQ(registry->alienSkinPool.Get(), scene->Root(2).GetComponent<FakeSkinPool>());

    auto* alien = registry->Rent<tests::Alien>();
    ASSERT_NE(alien, nullptr);
    // The exact list rules out a second enabling, or a disabling, between preloading and renting.
    EXPECT_EQ(alien->events, (Names{"Construct", "OnCreated", "OnEnabled"}));
    EXPECT_EQ(alien->injectedFrom, scene);
    EXPECT_EQ(registry->Rent<tests::Alien>(), nullptr) << "the alien pool is limited to one";
    // The limit belongs to the alien pool alone, so Bullet can still be rented.
    EXPECT_NE(registry->Rent<Bullet>(), nullptr);
}

} // namespace
