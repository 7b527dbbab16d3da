/*
 * Drives the scene loader through whole batches in a test world and checks the order of scene
 * events, the progress numbers, the log lines and which scenes end up loaded. Most tests register
 * small scenes built in steps, call the loader, step the world so queued work can run, then
 * compare what a recorder heard on an event hub. The base fixture listens to the world's hub and
 * resolves the loader from the project's container. A derived fixture makes a loader with a hub of
 * its own, so that it can be destroyed mid-batch. Two parameterized fixtures cover scenes that
 * cannot load and empty load lists.
 */
#include "core/SceneLoader.h"
#include "core/Scenes.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/GameServices.h"
#include "tests/core/SceneLoaderTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/async/TaskRuntime.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/scene/SceneFileLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Steps = std::vector<std::string>;

// Frames enough for any batch of these tests to end.
constexpr int BatchFrames = 30;

// Member order matters here. The world is declared last and so destroyed first, while the recorder
// that its scenes' probes write to and the services are still alive. The log capture is declared
// first, so it spans the world's making and its teardown.
class SceneLoaderTest : public ::testing::Test
{
protected:
    SceneLoaderTest() { m_Events.Listen(m_World.Hub()); }

    // The project's loader, made when first asked for, as the game's hook asks for it.
    zentu::SceneLoader& Loader() { return m_World.Project().Resolve<zentu::SceneLoader>(); }
    engine::SceneManager& Scenes() { return m_World.Scenes(); }
    void Run(int frames = BatchFrames) { m_World.Step(frames); }

    // A scene is lit when it is loaded and its first root object is active in the hierarchy; one
    // that is not loaded gives false. Root 0 is read without a check, so ask this only of scenes
    // registered with at least one step, since the first step is what makes the root.
    [[nodiscard]] bool IsLit(const std::string& sceneName)
    {
        engine::Scene* scene = Scenes().Find(sceneName);
        return scene != nullptr && scene->Root(0).ActiveInHierarchy();
    }

    tests::CapturedLog m_Log;
    tests::SceneEventRecorder m_Events;
    engine::ComponentRegistry m_Components;
    tests::GameServices m_Services;
    // An alias into m_Services, so it has to stay declared after it.
    engine::Resources& m_Resources = m_Services.resources;
    tests::CoreTestWorld m_World;
};

// A report for scene i of n, counted from 0, is expected at (i + its own fraction) / n. Hangar
// half built gives (0 + 0.5) / 2 = 0.25 and Docks half built gives (1 + 0.5) / 2 = 0.75. These
// values are exact in binary, so comparing the floats for equality holds.
TEST_F(SceneLoaderTest, BatchReportsEachSceneAndTheWholeBatchsProgress)
{
    tests::RegisterSteppedScene(Scenes(), "Hangar", 3);
    tests::RegisterSteppedScene(Scenes(), "Docks", 3);

    Loader().LoadScenes({"Hangar", "Docks"});
    Run();

    // One Started, under the first scene's name, opens the whole batch; Docks gets none of its
    // own. Steps folds a run of progress reports into one entry, so this list does not depend on
    // how many reports a build gives.
    EXPECT_EQ(m_Events.Steps(),
              (Steps{"Started:Hangar", "Progress:Hangar", "Loaded:Hangar", "Progress:Docks", "Loaded:Docks"}));
    const std::vector<float> hangar = m_Events.ProgressOf("Hangar");
    const std::vector<float> docks = m_Events.ProgressOf("Docks");
    EXPECT_TRUE(std::ranges::is_sorted(hangar) && std::ranges::is_sorted(docks)) << "progress never goes back";
    EXPECT_EQ(hangar.front(), 0.0f);
    // The bound is strict because the end of a scene's share is not reported as progress; its
    // Loaded event marks that point.
    EXPECT_LT(hangar.back(), 0.5f) << "the first of two scenes covers the first half of the batch";
    EXPECT_NE(std::ranges::find(hangar, 0.25f), hangar.end()) << "the first scene half built is a quarter";
    EXPECT_EQ(docks.front(), 0.5f);
    EXPECT_LT(docks.back(), 1.0f);
    EXPECT_NE(std::ranges::find(docks, 0.75f), docks.end()) << "the second scene half built is three quarters";
    EXPECT_TRUE(Scenes().IsLoaded("Hangar") && Scenes().IsLoaded("Docks"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "LoadScenesAsync: "));
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(SceneLoaderTest, QueuedProgressOfASceneIsPublishedBeforeItIsAnnouncedLoaded)
{
    // A scene with no build steps is loaded by the end of the frame its load starts in, while its first report,
    // posted from the main thread's queue itself, still waits there for the next pass.
    tests::RegisterSteppedScene(Scenes(), "Hangar", 2);
    // Zero steps means no root object and no frames spent building, which leaves room for just one
    // report before the scene is loaded.
    tests::RegisterSteppedScene(Scenes(), "Instant", 0);

    Loader().LoadScenes({"Hangar", "Instant"});
    Run();

    ASSERT_EQ(m_Events.Steps(),
              (Steps{"Started:Hangar", "Progress:Hangar", "Loaded:Hangar", "Progress:Instant", "Loaded:Instant"}));
    // The single report is the start of the second scene's share: (1 + 0) / 2 = 0.5.
    EXPECT_EQ(m_Events.ProgressOf("Instant"), std::vector<float>{0.5f});
}

TEST_F(SceneLoaderTest, ShippedScenesLoadFromTheCoreSceneAndSwitchToTheGame)
{
    tests::GameServices::RegisterComponents(m_Components);
    engine::RegisterTemplateType(m_Resources, Scenes(), m_Components);
    engine::RegisterContentScenes(Scenes(), m_Resources, m_Components);
    // A returning player: the shipped core scene's launcher loads the system menu and the menu in one batch.
    ASSERT_TRUE(m_Services.credentials.Set(
        "PlayerLoginData", R"({"loginData":{"Local":{"token":"tok-1","password":"pw-1","hashedId":"hash-1"}}})"));
    // The bindings must be in the project's container before the core scene is loaded, because its
    // launcher depends on them.
    m_Services.BindInto(m_World.Project());
    // The launcher reads which scenes are loaded beside the core scene: the test world's own first scene goes first.
    Scenes().UnloadAsync(m_World.Test().GetScene());
    // The unload is asynchronous; this frame lets it finish, so the launcher does not find the
    // first scene still loaded.
    Run(1);
    ASSERT_NE(Scenes().LoadNow(zentu::Scenes::coreScene), nullptr);
    Run();

    EXPECT_EQ(m_Events.Steps(),
              (Steps{"Started:zentuSystemMenuScene", "Progress:zentuSystemMenuScene", "Loaded:zentuSystemMenuScene",
                     "Progress:zentuMenuScene", "Loaded:zentuMenuScene"}));
    const std::vector<float> systemMenu = m_Events.ProgressOf(zentu::Scenes::systemMenuScene);
    const std::vector<float> menu = m_Events.ProgressOf(zentu::Scenes::menuScene);
    // The two shares meet at 0.5, and either scene may report that value itself, so both bounds
    // include it.
    EXPECT_LE(systemMenu.back(), 0.5f);
    EXPECT_GE(menu.front(), 0.5f);
    // Steps leaves Initialized records out unless asked for them, so they are counted separately,
    // exactly one for each scene.
    EXPECT_EQ(m_Events.Count("Initialized", zentu::Scenes::systemMenuScene), 1);
    EXPECT_EQ(m_Events.Count("Initialized", zentu::Scenes::menuScene), 1);

    // Drops the first batch's records, so the next comparison covers the switch alone.
    m_Events.Clear();
    Loader().SwitchScenes({zentu::Scenes::menuScene}, {zentu::Scenes::gameScene});
    Run();

    EXPECT_EQ(m_Events.Steps(), (Steps{"Destroyed:zentuMenuScene", "Started:zentuGameScene", "Progress:zentuGameScene",
                                       "Loaded:zentuGameScene"}));
    EXPECT_EQ(m_Events.Count("Initialized", zentu::Scenes::gameScene), 1);
    EXPECT_FALSE(Scenes().IsLoaded(zentu::Scenes::menuScene));
    EXPECT_TRUE(Scenes().IsLoaded(zentu::Scenes::coreScene));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Scene initialized 'zentuGameScene'"))
        << "the game's hook, made with the project's loader, logged the game scene's start";
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(SceneLoaderTest, SceneAlreadyLoadedIsSkippedWithItsLogLine)
{
    tests::RegisterSteppedScene(Scenes(), "Hangar", 3);
    tests::RegisterSteppedScene(Scenes(), "Docks", 3);
    // Loaded through the scene manager and not the loader, so no Started or Loaded event for Docks
    // reaches the recorder.
    ASSERT_NE(Scenes().LoadNow("Docks"), nullptr);

    Loader().LoadScenes({"Hangar", "Docks"});
    Run();

    EXPECT_EQ(m_Events.Steps(), (Steps{"Started:Hangar", "Progress:Hangar", "Loaded:Hangar"}));
    // The bound is that of the first scene of two: Docks is skipped but still counts in the
    // divisor, so Hangar's share ends at 0.5.
    EXPECT_LE(m_Events.ProgressOf("Hangar").back(), 0.5f);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Scene Docks already loaded"));
    EXPECT_EQ(Scenes().LoadedScenes().size(), 3u) << "the boot scene, Hangar and the one Docks";
}

// Menu and Shop carry a DarkProbe because they were registered with the recorder. Their Dark notes
// therefore fall into the same list as the hub's events, and one comparison shows the order of
// darkening, unloading and loading.
TEST_F(SceneLoaderTest, SwitchDarkensEveryListedSceneThenUnloadsThemThenLoads)
{
    tests::RegisterSteppedScene(Scenes(), "Menu", 1, &m_Events);
    tests::RegisterSteppedScene(Scenes(), "Shop", 1, &m_Events);
    tests::RegisterSteppedScene(Scenes(), "Game", 2);
    tests::RegisterSteppedScene(Scenes(), "Level", 2);
    Loader().LoadScenes({"Menu"});
    Run();
    ASSERT_NE(Scenes().LoadNow("Shop"), nullptr) << "a scene the loader did not load unloads all the same";
    m_Events.Clear();

    Loader().SwitchScenes({"Menu", "NotLoaded", "Shop"}, {"Game", "Level"});

    // No frame has run since the call, so these notes can only come from SwitchScenes itself. The
    // scenes are still loaded at this point; only their roots are inactive.
    EXPECT_EQ(m_Events.Steps(), (Steps{"Dark:MenuRoot", "Dark:ShopRoot"})) << "both go dark inside the call";
    EXPECT_TRUE(Scenes().IsLoaded("Menu") && Scenes().IsLoaded("Shop"));
    Run();

    // Each root goes dark once: the unload that follows finds it inactive already and adds no
    // second note. Both scenes are destroyed before the first new one starts.
    EXPECT_EQ(m_Events.Steps(),
              (Steps{"Dark:MenuRoot", "Dark:ShopRoot", "Destroyed:Menu", "Destroyed:Shop", "Started:Game",
                     "Progress:Game", "Loaded:Game", "Progress:Level", "Loaded:Level"}));
    EXPECT_FALSE(Scenes().IsLoaded("Menu") || Scenes().IsLoaded("Shop"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "DestroyScenesAsync: "));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Unloading assets: "));
    EXPECT_FALSE(m_Log.HasProblems()) << "a listed scene that is not loaded is skipped quietly";
}

TEST_F(SceneLoaderTest, UnloadReleasesTheAssetsNothingHolds)
{
    // Bound before the first Loader() call, which is what resolves the loader from this container.
    m_World.Project().Bind<engine::Resources>().ToInstance(m_Resources);
    tests::RegisterSteppedScene(Scenes(), "Menu", 1);
    tests::RegisterSteppedScene(Scenes(), "Game", 1);
    ASSERT_NE(Scenes().LoadNow("Menu"), nullptr);
    const std::string asset = "AssetBundleServerURL";
    ASSERT_NE(m_Resources.LoadAny(asset), nullptr);
    // Unload serves as the probe for the cache, and it also empties it: true means the asset was
    // there and is now dropped. That is why the asset is loaded again on the next line, before the
    // switch.
    ASSERT_TRUE(m_Resources.Unload(asset)) << "a loaded asset stays cached";
    ASSERT_NE(m_Resources.LoadAny(asset), nullptr);

    Loader().SwitchScenes({"Menu"}, {"Game"});
    Run();

    EXPECT_FALSE(m_Resources.Unload(asset)) << "the switch swept the asset nothing held from the cache";
    EXPECT_TRUE(Scenes().IsLoaded("Game"));
}

// Both tasks are kept, so their outcome can be read after the frames have run. Asking for a scene
// that was never loaded completes without a fault and publishes nothing, which leaves
// Destroyed:Level as the only step.
TEST_F(SceneLoaderTest, DestroySceneUnloadsASceneTheEngineLoadedItself)
{
    tests::RegisterSteppedScene(Scenes(), "Level", 1);
    ASSERT_NE(Scenes().LoadNow("Level"), nullptr);

    const engine::Task<void> unloaded = Loader().DestroySceneAsync("Level");
    const engine::Task<void> nothing = Loader().DestroySceneAsync("NeverLoaded");
    Run(5);

    EXPECT_TRUE(unloaded.IsCompleted() && !unloaded.IsFaulted());
    EXPECT_TRUE(nothing.IsCompleted() && !nothing.IsFaulted());
    EXPECT_FALSE(Scenes().IsLoaded("Level"));
    EXPECT_EQ(m_Events.Steps(), Steps{"Destroyed:Level"});
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Unloading assets: "));
}

struct BrokenSceneCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void(engine::SceneManager&)> registerScene; // what "Broken" is, if anything
    const char* reason; // what the error says of it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const BrokenSceneCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds only the parameter interface, since SceneLoaderTest already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class SceneLoaderBrokenSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BrokenSceneCase>
{
};

TEST_P(SceneLoaderBrokenSceneTest, SceneThatCannotLoadIsLoggedAndTheBatchGoesOn)
{
    GetParam().registerScene(Scenes());
    tests::RegisterSteppedScene(Scenes(), "Menu", 2);

    Loader().LoadScenes({"Broken", "Menu"});
    Run();

    EXPECT_EQ(m_Events.Count("Loaded", "Broken"), 0);
    EXPECT_EQ(m_Events.Count("Loaded", "Menu"), 1) << "the batch went on past the broken scene";
    ASSERT_FALSE(m_Events.Steps().empty());
    // The batch is announced under the first listed scene's name before that scene is known to
    // fail.
    EXPECT_EQ(m_Events.Steps().front(), "Started:Broken");
    EXPECT_TRUE(m_Log.ContainsError("scene 'Broken' was not loaded"));
    EXPECT_TRUE(m_Log.ContainsError(GetParam().reason));
    EXPECT_FALSE(Scenes().IsLoaded("Broken"));
}

void RegisterNothing(engine::SceneManager&) {}

// The build step throws only when the scene is loaded, so registering it succeeds and the failure
// shows up inside the batch.
void RegisterThrowingBuild(engine::SceneManager& scenes)
{
    scenes.Register("Broken", [](engine::Scene&) { throw std::runtime_error("the level file is cut short"); });
}

INSTANTIATE_TEST_SUITE_P(
    Load, SceneLoaderBrokenSceneTest,
    ::testing::Values(BrokenSceneCase{"UnknownName", RegisterNothing, "no scene of that name is registered"},
                      BrokenSceneCase{"BuildThatThrows", RegisterThrowingBuild, "failed to build"}),
    [](const ::testing::TestParamInfo<BrokenSceneCase>& caseInfo) { return std::string(caseInfo.param.name); });

struct RefusedCallCase
{
    const char* name;
    std::function<void(zentu::SceneLoader&)> call;
    const char* error;
};

void PrintTo(const RefusedCallCase& c, std::ostream* out)
{
    *out << c.name;
}

class SceneLoaderRefusalTest : public SceneLoaderTest, public ::testing::WithParamInterface<RefusedCallCase>
{
};

// Menu is loaded and probed beforehand, so the Switch case, which lists it for unloading, would
// leave a Dark note if the loader darkened scenes before checking its load list.
TEST_P(SceneLoaderRefusalTest, NothingToLoadIsRefusedBeforeAnythingHappens)
{
    tests::RegisterSteppedScene(Scenes(), "Menu", 1, &m_Events);
    ASSERT_NE(Scenes().LoadNow("Menu"), nullptr);

    GetParam().call(Loader());
    Run(5);

    EXPECT_TRUE(m_Events.Records().empty()) << "nothing published, nothing went dark";
    EXPECT_TRUE(IsLit("Menu"));
    EXPECT_TRUE(m_Log.ContainsError(GetParam().error));
    // This fragment ends both "LoadScenesAsync: " and "DestroyScenesAsync: ", so one check rules
    // out either operation having been logged.
    EXPECT_FALSE(m_Log.Contains(engine::LogLevel::Log, "Async: "));
}

INSTANTIATE_TEST_SUITE_P(
    EmptyLoadList, SceneLoaderRefusalTest,
    ::testing::Values(RefusedCallCase{"Load", [](zentu::SceneLoader& loader) { loader.LoadScenes({}); },
                                      "SceneLoader::LoadScenes was given no scene to load"},
                      RefusedCallCase{"Switch", [](zentu::SceneLoader& loader) { loader.SwitchScenes({"Menu"}, {}); },
                                      "SceneLoader::SwitchScenes was given no scene to load"}),
    [](const ::testing::TestParamInfo<RefusedCallCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(SceneLoaderTest, TwoBatchesRunSideBySide)
{
    tests::RegisterSteppedScene(Scenes(), "Slow", 6);
    tests::RegisterSteppedScene(Scenes(), "Quick", 1);

    Loader().LoadScenes({"Slow"});
    Loader().LoadScenes({"Quick"});
    Run();

    const Steps steps = m_Events.Steps();
    // Gives the index of the first matching step, or steps.size() when there is none. A missing
    // Loaded step would thus compare as very late, which is why the counts are asserted first.
    const auto at = [&steps](const std::string& step) { return std::ranges::find(steps, step) - steps.begin(); };
    ASSERT_EQ(m_Events.Count("Loaded", "Slow"), 1);
    ASSERT_EQ(m_Events.Count("Loaded", "Quick"), 1);
    EXPECT_LT(at("Started:Quick"), at("Progress:Slow")) << "the second batch did not wait for the first to start";
    EXPECT_LT(at("Loaded:Quick"), at("Loaded:Slow")) << "the quick batch finished while the slow one loaded";
    EXPECT_EQ(m_Events.ProgressOf("Quick").front(), 0.0f) << "each batch counts its own progress";
}

// Loaders of their own, on an object of the test scene: without a hub injected, each makes its own.
class SceneLoaderGoneTest : public SceneLoaderTest
{
protected:
    // Listens before handing the loader out, so nothing its batch publishes is missed. Call it
    // once per test: a second call would replace the recorder's subscription and leave the first
    // loader unheard.
    zentu::SceneLoader& OwnLoader()
    {
        auto& loader = m_World.Test().Spawn("Loader").AddComponent<zentu::SceneLoader>();
        m_OwnEvents.Listen(loader.GetEventAggregator());
        return loader;
    }

    // Destroyed before the base fixture's world, unlike m_Events, so do not hand it to a
    // DarkProbe.
    tests::SceneEventRecorder m_OwnEvents;
};

TEST_F(SceneLoaderGoneTest, LoaderDestroyedHalfWayStopsItsBatchQuietly)
{
    tests::RegisterSteppedScene(Scenes(), "Hangar", 4);
    tests::RegisterSteppedScene(Scenes(), "Docks", 1);
    zentu::SceneLoader& loader = OwnLoader();

    loader.LoadScenes({"Hangar", "Docks"});
    Run(2);
    ASSERT_EQ(m_OwnEvents.Steps(), (Steps{"Started:Hangar", "Progress:Hangar"}));
    loader.Destroy();
    // The baseline is taken one frame after Destroy, so a report in that frame is tolerated; the
    // 30 frames that follow must add nothing.
    Run(1);
    const std::size_t published = m_OwnEvents.Records().size();
    Run();

    EXPECT_EQ(m_OwnEvents.Records().size(), published) << "nothing is published once the loader has gone";
    EXPECT_FALSE(Scenes().IsLoaded("Docks")) << "the rest of the batch went with the loader";
    EXPECT_TRUE(m_Events.Records().empty()) << "a loader of its own keeps off the application's hub";
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(SceneLoaderGoneTest, ProgressStillQueuedWhenItsLoaderGoesIsDropped)
{
    tests::RegisterSteppedScene(Scenes(), "Hangar", 2);
    zentu::SceneLoader& loader = OwnLoader();

    // Started from the queue itself, the batch's first report waits for the next pass; the loader, and the hub
    // of its own, are gone by then.
    m_World.Test().GetWorld().Tasks().Post([&loader] {
        // Started is published inside this call, while progress goes through the queue. Destroying
        // the loader in the same task therefore leaves Started as the only record.
        loader.LoadScenes({"Hangar"});
        loader.Destroy();
    });
    Run();

    EXPECT_EQ(m_OwnEvents.Steps(), Steps{"Started:Hangar"});
    EXPECT_FALSE(m_Log.HasProblems());
}

} // namespace
