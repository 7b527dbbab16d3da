/*
 * Drives whole worlds through start-up, ticking, quitting and unloading, and checks who takes part
 * and in which order. A test fills a core scene with modules and managers, may add a menu scene,
 * steps the world and compares the journal lines that the test modules, managers and hook have
 * written. Loading a scene already binds and constructs, while Init waits for the first step, so
 * parts are set up inside the fill callbacks or before that step. The journal keeps growing until
 * Frame() or a test clears it, which decides what a later count or comparison covers.
 */
#include "core/EventAggregator.h"
#include "core/SceneEvents.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/object/SceneManager.h"
#include "engine/object/SceneOperation.h"
#include "engine/serial/Asset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tests::CoreSceneParts;
using tests::TestManager;
using tests::TestModule;
using Lines = std::vector<std::string>;

// The expected journal and log lines below spell this name out, so a change here has to be made in
// them too.
constexpr const char* MenuScene = "zentuMenuScene";

class SkeletonTest : public ::testing::Test
{
protected:
    SkeletonTest()
    {
        // Subscribing before a scene is loaded means no start event can be missed. The event goes
        // into the same journal as the updates, so a test can compare the order of the two.
        m_Initialized = m_World.Hub().GetEvent<zentu::SceneInitializedEvent>().Subscribe(
            [this](const zentu::SceneInitializedEvent& evt) { Journal().Add("Initialized " + evt.sceneName); });
    }

    tests::Journal& Journal() { return m_World.GetJournal(); }
    Lines& Written() { return Journal().lines; }

    // The hook is part of the core scene unless a test passes false, so exact comparisons of the
    // journal have to reckon with its lines.
    CoreSceneParts LoadCore(const std::function<void(CoreSceneParts&)>& fill, bool withHook = true)
    {
        return tests::LoadCoreScene(m_World, fill, withHook);
    }
    // Another scene; fill adds its managers under its "Managers" object.
    engine::Scene& LoadScene(const std::string& name, const std::function<void(engine::GameObject&)>& fill)
    {
        return tests::LoadSceneWithRoot(m_World, name,
                                        [&](engine::Scene& scene) { fill(scene.CreateObject("Managers")); });
    }
    // The lines one frame adds.
    Lines Frame()
    {
        // Clearing first drops whatever earlier steps or loading wrote, so a test must check those
        // lines before it calls this. The result is a copy and stays as it is when the journal is
        // cleared or grows again.
        Written().clear();
        m_World.Step();
        return Written();
    }
    // Matches whole lines and covers everything since the last clear, which may be many frames.
    [[nodiscard]] int Count(const std::string& line) { return static_cast<int>(std::ranges::count(Written(), line)); }

    // Declared before the world, so it exists while the world is built and is still there while
    // the world is torn down.
    tests::CapturedLog m_Log;
    tests::CoreTestWorld m_World;
    // Declared last and so destroyed first: its callback writes to the journal inside m_World.
    engine::Subscription m_Initialized;
};

// The lines of `lines` that are in `wanted`, in their order.
Lines Only(const Lines& lines, const Lines& wanted)
{
    // Repeated lines are all kept, and a wanted line that is absent simply does not show. With
    // lines {"M1.Init", "G1.Init", "Hook.Init"} and wanted {"Hook.Init", "M1.Init"} the result is
    // {"M1.Init", "Hook.Init"}, so the order of wanted has no effect.
    Lines kept;
    std::ranges::copy_if(lines, std::back_inserter(kept),
                         [&](const std::string& line) { return std::ranges::find(wanted, line) != wanted.end(); });
    return kept;
}

TEST_F(SkeletonTest, StartUpBindsThenConstructsThenStartsTheModulesInListOrderAndThenTheHook)
{
    TestModule<1>* first = nullptr;
    LoadCore([&](CoreSceneParts& core) {
        first = &core.AddModule<TestModule<1>>();
        core.AddModule<TestModule<2>>();
        tests::AddManager<TestManager<1>>(*core.managers);
    });

    // The journal is compared whole and has not been cleared since loading, so this also shows
    // that loading alone calls no Init.
    EXPECT_EQ(Written(),
              (Lines{"M1.InstallBindings", "M2.InstallBindings", "M1.Construct", "M2.Construct", "G1.Construct"}))
        << "every binding exists before the first injection, and injection follows the scene's walk order";
    EXPECT_TRUE(first->hadHubWhenConstructed) << "the base Construct runs before the derived one";

    const Lines frame = Frame();
    // G1.Init is left out of this ordered comparison and just counted below, so its place among
    // the module starts is not pinned down.
    EXPECT_EQ(Only(frame, {"M1.Init", "M2.Init", "Hook.Init"}), (Lines{"M1.Init", "M2.Init", "Hook.Init"}));
    EXPECT_EQ(std::ranges::count(frame, "G1.Init"), 1);
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(SkeletonTest, AFrameTicksTheModulesThenEachSceneInRegistrationOrderThenTheHook)
{
    LoadCore([](CoreSceneParts& core) {
        core.AddModule<TestModule<1>>();
        core.AddModule<TestModule<2>>();
        tests::AddManager<TestManager<1>>(*core.managers);
    });
    LoadScene(MenuScene, [](engine::GameObject& managers) {
        tests::AddManager<TestManager<2>>(managers);
        tests::AddManager<TestManager<3>>(managers);
    });
    // These steps get the starts over with, so the frame measured next is one in which both scenes
    // are already ticking.
    m_World.Step(3);

    EXPECT_EQ(Only(Frame(), Journal().Ending(".DoUpdate")),
              (Lines{"M1.DoUpdate", "M2.DoUpdate", "G1.DoUpdate", "G2.DoUpdate", "G3.DoUpdate", "Hook.DoUpdate"}));
}

TEST_F(SkeletonTest, ASceneStartsTicksOnlyOnceItsSlowestManagerHasFinished)
{
    TestManager<1>* a = nullptr;
    TestManager<2>* b = nullptr;
    TestManager<3>* c = nullptr;
    LoadCore([](CoreSceneParts&) {});
    LoadScene(MenuScene, [&](engine::GameObject& managers) {
        a = &tests::AddManager<TestManager<1>>(managers);
        b = &tests::AddManager<TestManager<2>>(managers);
        c = &tests::AddManager<TestManager<3>>(managers);
        // Init runs in the first step, so the way a manager starts has to be chosen before that.
        a->start = b->start = c->start = tests::ManagerStart::WhenFinished;
    });

    const Lines first = Frame();
    // All three Init calls come in one frame although none of the managers has finished: a
    // manager's start does not wait for the one before it.
    EXPECT_EQ(Only(first, {"G1.Init", "G2.Init", "G3.Init"}), (Lines{"G1.Init", "G2.Init", "G3.Init"}));

    // The managers finish in the reverse of their order. A scene that waited just for its last
    // manager, or for whichever finished first, would start too early here and fail the checks
    // below.
    c->Finish();
    m_World.Step(3);
    b->Finish();
    m_World.Step(3);
    EXPECT_EQ(Count("Initialized zentuMenuScene"), 0) << "the first manager has not finished yet";
    EXPECT_TRUE(Only(Written(), {"G1.DoUpdate", "G2.DoUpdate", "G3.DoUpdate"}).empty())
        << "no manager of the scene is ticked before the scene has started";

    a->Finish();
    m_World.Step(3);
    EXPECT_EQ(Count("Initialized zentuMenuScene"), 1);
    EXPECT_EQ(Only(Frame(), {"G1.DoUpdate", "G2.DoUpdate", "G3.DoUpdate"}),
              (Lines{"G1.DoUpdate", "G2.DoUpdate", "G3.DoUpdate"}));
}

TEST_F(SkeletonTest, ASceneWithoutManagersStartsFromTheQueueAfterItsFirstFrameOfUpdates)
{
    LoadCore([](CoreSceneParts& core) { core.AddModule<TestModule<1>>(); });

    const Lines frame = Frame();

    // This iterator needs no check of its own. If the update line were missing it would equal
    // end(), which is not less than initialized, and the comparison would fail. A missing
    // initialized would make that comparison pass wrongly, hence the ASSERT.
    const auto update = std::ranges::find(frame, "M1.DoUpdate");
    const auto initialized = std::ranges::find(frame, "Initialized zentuCoreScene");
    ASSERT_NE(initialized, frame.end()) << "the scene publishes its start in the frame it first updates";
    EXPECT_LT(update, initialized) << "the last step comes from the main thread's queue, after the updates";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Publishing event of type:SceneInitializedEvent"));
}

TEST_F(SkeletonTest, ASecondModuleManagerInitStartsNoModuleTwice)
{
    TestModule<1>* first = nullptr;
    const CoreSceneParts core = LoadCore([&](CoreSceneParts& parts) {
        first = &parts.AddModule<TestModule<1>>();
        parts.AddModule<TestModule<2>>();
    });
    EXPECT_EQ(core.moduleManager->GetModule<TestModule<1>>(), nullptr) << "recorded once started";
    m_World.Step();

    // Called directly, on top of the start the step has already made. The journal is not cleared
    // in between, so a count of 1 covers both calls.
    core.moduleManager->Init();

    EXPECT_EQ(Count("M1.Init"), 1);
    EXPECT_EQ(Count("M2.Init"), 1);
    EXPECT_EQ(core.moduleManager->GetModule<TestModule<1>>(), first);
}

TEST_F(SkeletonTest, QuitTellsTheStartedScenesThenEveryModuleAndSkipsASceneThatNeverStarted)
{
    LoadCore([](CoreSceneParts& core) {
        core.AddModule<TestModule<1>>();
        core.AddModule<TestModule<2>>();
        tests::AddManager<TestManager<1>>(*core.managers);
    });
    LoadScene(MenuScene, [](engine::GameObject& managers) {
        // Nothing calls Finish() on this manager, so the menu scene is still waiting when the quit
        // comes.
        tests::AddManager<TestManager<2>>(managers).start = tests::ManagerStart::WhenFinished;
    });
    m_World.Step(3);
    Written().clear();

    m_World.Application().NotifyQuitting();

    // The comparison is exact: besides the missing G2, it shows that the hook writes no line of
    // its own on quitting.
    EXPECT_EQ(Written(), (Lines{"G1.OnQuit", "M1.OnQuit", "M2.OnQuit"}));
}

TEST_F(SkeletonTest, AModuleWhoseInitThrowsEndsTheStartThereButEveryModuleIsStillTickedAndToldToQuit)
{
    TestModule<1>* first = nullptr;
    TestModule<3>* third = nullptr;
    LoadCore([&](CoreSceneParts& core) {
        first = &core.AddModule<TestModule<1>>();
        core.AddModule<TestModule<2>>().throwInInit = true;
        third = &core.AddModule<TestModule<3>>();
    });

    const Lines start = Frame();
    // M2.Init is listed although M2 throws, because the module notes the call before it fails. M3
    // and the hook come after it in the order and are never reached.
    EXPECT_EQ(Only(start, {"M1.Init", "M2.Init", "M3.Init", "Hook.Init"}), (Lines{"M1.Init", "M2.Init"}));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Exception, "M2 cannot start"));
    EXPECT_TRUE(first->WasInitialized());
    EXPECT_FALSE(third->WasInitialized());
    // Ticking does not depend on a finished start: M3 is updated here although WasInitialized() is
    // false for it.
    EXPECT_EQ(Only(Frame(), Journal().Ending(".DoUpdate")),
              (Lines{"M1.DoUpdate", "M2.DoUpdate", "M3.DoUpdate", "Hook.DoUpdate"}));

    Written().clear();
    m_World.Application().NotifyQuitting();
    EXPECT_EQ(Written(), (Lines{"M1.OnQuit", "M2.OnQuit", "M3.OnQuit"}));
}

TEST_F(SkeletonTest, AThrowingDoUpdateEndsThatFramesPassAndTheNextFrameStartsAgainFromTheFirstModule)
{
    LoadCore([](CoreSceneParts& core) {
        core.AddModule<TestModule<1>>();
        core.AddModule<TestModule<2>>().throwInUpdate = true;
        core.AddModule<TestModule<3>>();
        tests::AddManager<TestManager<1>>(*core.managers);
    });
    m_World.Step(3);
    // M2 may already have thrown during the steps above. Without this the count of two exceptions
    // at the end would include those as well.
    m_Log.Clear();

    // Two frames show that the failure is not remembered: M2 is tried again in the second one and
    // ends that pass too, before M3, G1 or the hook gets its turn.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_EQ(Only(Frame(), Journal().Ending(".DoUpdate")), (Lines{"M1.DoUpdate", "M2.DoUpdate"}));
    }
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Exception).size(), 2u) << "the engine reports each failed pass";
}

// The two ways a manager's start can go wrong: Init itself throws, or Init returns and the start
// fails later, when the test calls Fail().
struct FailedStartCase
{
    const char* name;
    tests::ManagerStart start;
};

class FailedManagerStartTest : public SkeletonTest, public ::testing::WithParamInterface<FailedStartCase>
{
};

TEST_P(FailedManagerStartTest, KeepsTheWholeSceneUnstartedAndSilentAndIsLogged)
{
    TestManager<3>* failing = nullptr;
    LoadCore([](CoreSceneParts& core) { tests::AddManager<TestManager<1>>(*core.managers); });
    LoadScene(MenuScene, [&](engine::GameObject& managers) {
        // This manager starts without trouble. It is there to show that one failure in a scene
        // also holds back the healthy managers beside it.
        tests::AddManager<TestManager<2>>(managers);
        failing = &tests::AddManager<TestManager<3>>(managers);
        failing->start = GetParam().start;
    });
    // Init has to run before Fail() can end the start it began. A manager that throws has already
    // failed in this step and needs no further call.
    m_World.Step();
    if (GetParam().start == tests::ManagerStart::Fails)
        failing->Fail();
    m_World.Step(4);

    EXPECT_EQ(Count("Initialized zentuCoreScene"), 1);
    EXPECT_EQ(Count("Initialized zentuMenuScene"), 0);
    EXPECT_EQ(Count("G2.DoUpdate"), 0) << "no manager of a scene that did not start is ticked";
    EXPECT_GT(Count("G1.DoUpdate"), 0) << "the other scenes go on";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Exception, "A manager of scene 'zentuMenuScene' failed to start"));

    Written().clear();
    m_World.Application().NotifyQuitting();
    // G2 is missing as well as G3: a scene that failed to start is left out of quitting just like
    // one that is still waiting.
    EXPECT_EQ(Written(), (Lines{"G1.OnQuit"}));
}

INSTANTIATE_TEST_SUITE_P(Starts, FailedManagerStartTest,
                         ::testing::Values(FailedStartCase{"InitThrows", tests::ManagerStart::Throws},
                                           FailedStartCase{"TaskFails", tests::ManagerStart::Fails}),
                         [](const ::testing::TestParamInfo<FailedStartCase>& tested) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // just letters, digits and underscores and wants no duplicates.
                             return std::string(tested.param.name);
                         });

TEST_F(SkeletonTest, AnUnloadedSceneLeavesTheCoreManagerAndIsNoLongerTicked)
{
    LoadCore([](CoreSceneParts& core) { tests::AddManager<TestManager<1>>(*core.managers); });
    LoadScene(MenuScene, [](engine::GameObject& managers) { tests::AddManager<TestManager<2>>(managers); });
    m_World.Step(3);

    const auto unload = m_World.Scenes().UnloadAsync(MenuScene);
    m_World.Step(2);
    // The checks below mean nothing while the scene is still there, so the test stops here if two
    // steps were not enough.
    ASSERT_TRUE(unload->IsDone());

    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "On scene destroy 'zentuMenuScene'"));
    EXPECT_EQ(Only(Frame(), {"G1.DoUpdate", "G2.DoUpdate"}), (Lines{"G1.DoUpdate"}));
    Written().clear();
    m_World.Application().NotifyQuitting();
    EXPECT_EQ(Written(), (Lines{"G1.OnQuit"}));
}

TEST_F(SkeletonTest, ASceneBindsItsRootAndTheManagersOfItsActiveObjectsForItselfAndNoOneElse)
{
    TestManager<1>* coreManager = nullptr;
    TestManager<2>* active = nullptr;
    LoadCore([&](CoreSceneParts& core) { coreManager = &tests::AddManager<TestManager<1>>(*core.managers); });
    engine::Scene& menu = LoadScene(MenuScene, [&](engine::GameObject& managers) {
        // One level below "Managers", so the test also shows that the search for managers goes
        // down into child objects.
        active = &tests::AddManager<TestManager<2>>(managers.CreateChild("Nested"));
        engine::GameObject& hidden = managers.CreateChild("Hidden");
        // The object is switched off while the scene is still being built, so it is already
        // inactive when the managers are bound.
        hidden.SetActive(false);
        tests::AddManager<TestManager<3>>(hidden);
    });
    engine::Container* context = m_World.ContextOf(menu);
    ASSERT_NE(context, nullptr);

    // The first root object carries the zentu::Scene component; "Managers" is a separate object
    // that the fixture adds.
    zentu::Scene* root = menu.Root(0).GetComponent<zentu::Scene>();
    EXPECT_EQ(context->TryResolve<zentu::Scene>(), root);
    EXPECT_NE(root->installer.Get(), nullptr);
    EXPECT_EQ(context->TryResolve<TestManager<2>>(), active);
    EXPECT_EQ(context->TryResolve<TestManager<3>>(), nullptr) << "a manager on an inactive object is not bound";
    EXPECT_EQ(context->TryResolve<TestManager<1>>(), coreManager) << "the core scene's managers through the parent";
    EXPECT_NE(context->TryResolve<zentu::CoreManager>(), nullptr);
    // Lookup goes from a scene up to the core scene and not down again, so the core context does
    // not know the menu's manager.
    EXPECT_EQ(
        m_World.ContextOf(*m_World.Scenes().Find(tests::CoreTestWorld::CoreSceneName))->TryResolve<TestManager<2>>(),
        nullptr);
}

TEST_F(SkeletonTest, AModuleTypeListedTwiceIsRefusedAndTakesPartInNothing)
{
    TestModule<1>* second = nullptr;
    LoadCore([&](CoreSceneParts& core) {
        core.AddModule<TestModule<1>>();
        second = &core.AddModule<TestModule<1>>();
        // Both modules have the same type and would write the same lines. The new name is in place
        // before Construct runs, so the line of the refused one can be told apart.
        second->name = "M1bis";
        // An empty entry in the middle of the list. Counting from 0, the modules are M1, M1bis,
        // this one and M2, so the error names module 2.
        core.moduleManager->modules.emplace_back(nullptr);
        core.AddModule<TestModule<2>>();
    });
    m_World.Step(2);
    m_World.Application().NotifyQuitting();

    EXPECT_TRUE(m_Log.ContainsError("a second 'TestModule' module"));
    EXPECT_TRUE(m_Log.ContainsError("module 2 of the list is missing"));
    EXPECT_EQ(std::ranges::count_if(Written(), [](const std::string& line) { return line.starts_with("M1bis."); }), 1)
        << "only its Construct: it is neither bound, started, ticked nor told to quit";
    EXPECT_EQ(Count("M2.Init"), 1) << "the modules after the refused ones go on";
}

class TestTable final : public engine::Asset
{
    ENGINE_TYPE(TestTable)
};

TEST_F(SkeletonTest, ConfigurationAssetsAreBoundByTheirConcreteTypeForEveryScene)
{
    const auto table = std::make_shared<TestTable>();
    // The asset is listed in the core scene's module manager alone, yet the menu scene's context
    // finds it.
    LoadCore([&](CoreSceneParts& core) { core.moduleManager->configs.push_back(table); });
    engine::Scene& menu = LoadScene(MenuScene, [](engine::GameObject&) {});

    EXPECT_EQ(m_World.ContextOf(menu)->TryResolve<TestTable>(), table.get());
}

TEST_F(SkeletonTest, WithoutAHookTheCoreManagerRunsTheModulesAlone)
{
    LoadCore([](CoreSceneParts& core) { core.AddModule<TestModule<1>>(); }, false);

    // The hook's lines are asked for although none is expected: Only() would keep them, so the
    // comparison fails if a hook runs after all.
    EXPECT_EQ(Only(Frame(), {"M1.Init", "M1.DoUpdate", "Hook.Init", "Hook.DoUpdate"}),
              (Lines{"M1.Init", "M1.DoUpdate"}));
    // Going without a hook is a normal setup, not something that is logged as a problem.
    EXPECT_FALSE(m_Log.HasProblems());
}

} // namespace
