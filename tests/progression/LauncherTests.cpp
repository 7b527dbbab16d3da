/*
 * Runs the game launcher against queued HTTP replies and checks which scenes it loads, when the
 * white background goes away and what it answers about a first start. A login stored on the device
 * makes the start a returning one; without it a guest is registered first. Each test therefore
 * prepares the login and the replies, calls Start with the scenes that are to be loaded
 * beforehand, and then steps the world. A recorder notes the scene events, and a small component
 * asks for the start-up state during the first frame.
 */
#include "core/IStartUpState.h"
#include "core/Scenes.h"
#include "progression/launcher/GameLauncher.h"
#include "progression/missions/MissionManager.h"
#include "tests/core/SceneLoaderTestSupport.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/progression/HeroTestContent.h"
#include "tests/progression/MissionTestContent.h"
#include "tests/support/CapturedLog.h"

#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// A component that asks the start-up state at its start, as the system menu does at the start of its scene.
class StartUpReader final : public engine::Component
{
    ENGINE_TYPE(StartUpReader)

public:
    std::function<void(std::optional<bool>)> heard; // none: nothing answers

    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &StartUpReader::Construct);
    }
    // Asks here and not in Construct, so the answer is the one given at the component's start. An
    // empty optional means no state was injected, which keeps that case apart from a plain false.
    void OnStart() override
    {
        if (heard)
            heard(m_State != nullptr ? std::optional<bool>(m_State->isFirstStartUp()) : std::nullopt);
    }

private:
    void Construct(zentu::IStartUpState* state) { m_State = state; }

    // Not owned; stays null until the injector has called Construct.
    const zentu::IStartUpState* m_State = nullptr;
};

// The launcher over a scripted server, started with scenes of the test's choosing loaded beside the core scene: the
// cases the real server's tests do not reach.
class GameLauncherTest : public ::testing::Test
{
protected:
    // The three heroes have the same ids as the hero records in the first start's download reply.
    GameLauncherTest()
    {
        tests::WriteHeroContent(m_Content, {{.id = "Vanguard"},
                                            {.id = "Bulwark", .classType = "LMG"},
                                            {.id = "Breacher", .classType = "Shotgun"}});
        tests::WriteMissionContent(m_Content, {{.id = 1}, {.id = 2, .mission = 2}});
    }

    // A device that has a login for the environment, so the start is a returning one.
    void Registered()
    {
        // Has to be called before Start. The login is kept as JSON text under one key, filed by
        // environment name.
        ASSERT_TRUE(m_Device.credentials.Set(
            "PlayerLoginData",
            nlohmann::json{{"loginData",
                            {{"Local", {{"token", "tok-1"}, {"password", tests::GuestPassword}, {"hashedId", "h-1"}}}}}}
                .dump()));
    }

    // Starts the game with these scenes loaded before the core scene's first frame; addMore adds to the core scene
    // after the managers.
    void Start(const std::vector<std::string>& loadedFirst,
               const std::function<void(tests::CoreSceneParts&)>& addMore = {})
    {
        // Built but not yet started, which leaves room to attach the recorder and load scenes
        // ahead of the core scene.
        m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                          tests::AccountSettings("http://127.0.0.1:8731"));
        engine::SceneManager& scenes = m_Game->World().World().Scenes();
        // Records what the launcher loads. Scenes brought in by LoadNow below do not count: a
        // first start beside the system menu is expected to show 0 "Loaded" events for it.
        m_Scenes.Listen(m_Game->World().World().Hub());
        for (const std::string& name : loadedFirst)
        {
            // A scene must be registered under its name before LoadNow can find it; one root
            // object is all it holds.
            scenes.Register(name, [](engine::Scene& scene) { scene.CreateObject("Root"); });
            ASSERT_NE(scenes.LoadNow(name), nullptr);
        }
        m_Game->StartWithMissions(true, addMore);
    }

    // The replies of a first start's registration and download, with a squad for the first mission.
    void QueueFirstStartReplies()
    {
        // Replies are used up in the order they are queued, so the registration must come before
        // the player data. A returning start queues only the second kind.
        m_Http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
        m_Http.QueueReply(200, tests::PlayerDataReply({{"missions", tests::MissionStars({})},
                                                       {"heroes",
                                                        {{"heroes",
                                                          {{"Vanguard", tests::HeroRecord(1, 0, 0, 0, 100)},
                                                           {"Bulwark", tests::HeroRecord(1, 0, 0, 0, 100)},
                                                           {"Breacher", tests::HeroRecord(1, 0, 0, 0, 100)}}}}}}));
    }

    // The wait is bounded, so a game that does not finish its start gives false and fails the
    // caller's ASSERT.
    bool StepUntilInitialized() { return m_Game->World().StepUntil([&] { return m_Game->Initialized(); }, 200); }
    bool BackgroundShown() { return m_Game->WhiteBackground().ActiveSelf(); }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    tests::SceneEventRecorder m_Scenes;
    // Declared last and so destroyed first, while the recorder, HTTP client, device and content it
    // works with still exist.
    std::unique_ptr<tests::ProgressionGame> m_Game;
};

TEST_F(GameLauncherTest, AReturningStartBesideTheSystemMenuLoadsTheMenuAloneAndShowsItAtOnce)
{
    Registered();
    m_Http.QueueReply(200, tests::PlayerDataReply({{"missions", tests::MissionStars({})}}));
    Start({zentu::Scenes::systemMenuScene});
    // Checked before the test takes a step of its own: Start has already run the first frame, and
    // the background must be gone by then.
    EXPECT_FALSE(BackgroundShown()) << "hidden at once";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log,
                               R"("Core" scene and "system menu" scene is loaded, opening "menu" scene)"));
    ASSERT_TRUE(StepUntilInitialized());
    m_Game->World().Step(5);
    // The whole list is compared, so a second load of the system menu, which was already there,
    // would fail the test.
    EXPECT_EQ(m_Scenes.Steps(), (std::vector<std::string>{"Started:zentuMenuScene", "Progress:zentuMenuScene",
                                                          "Loaded:zentuMenuScene"}));
    EXPECT_FALSE(m_Game->Launcher().isFirstStartUp());
    EXPECT_TRUE(m_Game->Launcher().playerDataLoaded());
}

TEST_F(GameLauncherTest, AReturningStartBesideOtherScenesLoadsNothing)
{
    Registered();
    m_Http.QueueReply(200, tests::PlayerDataReply({{"missions", tests::MissionStars({})}}));
    Start({zentu::Scenes::menuScene});
    ASSERT_TRUE(StepUntilInitialized());
    // The extra steps let the delayed hiding of the background pass and give an unwanted scene
    // load time to show up.
    m_Game->World().Step(20);
    EXPECT_TRUE(m_Scenes.Steps().empty()) << "the core and the menu are not a set the launcher knows";
    EXPECT_FALSE(BackgroundShown()) << "hidden 0.1 s after the player data";
}

// With the system menu already there its load is skipped, and that skip must not hide the
// background early. The test watches every step up to the player data, then the short delay after
// it.
TEST_F(GameLauncherTest, AFirstStartBesideTheSystemMenuHidesTheBackgroundOnlyAfterThePlayerData)
{
    QueueFirstStartReplies();
    Start({zentu::Scenes::systemMenuScene});
    bool hiddenBeforeTheData = false;
    ASSERT_TRUE(m_Game->World().StepUntil(
        [&] {
            // Tested ahead of the background, so the step in which the data arrives is not counted
            // as a time before it.
            if (m_Game->Launcher().playerDataLoaded())
                return true;
            hiddenBeforeTheData = hiddenBeforeTheData || !BackgroundShown();
            return false;
        },
        200));
    EXPECT_FALSE(hiddenBeforeTheData) << "the system menu's load was skipped, so only the data may hide it";
    EXPECT_TRUE(m_Game->Launcher().isFirstStartUp());
    ASSERT_NE(m_Game->Missions().currentMission, nullptr) << "the first mission started with the data";
    EXPECT_EQ(m_Game->Missions().currentMission->missionId(), 1);
    EXPECT_TRUE(BackgroundShown());
    // The delay is bracketed: still shown 3 steps after the data, hidden by step 11.
    m_Game->World().Step(3);
    EXPECT_TRUE(BackgroundShown()) << "0.1 s after the data, not at once";
    m_Game->World().Step(8);
    EXPECT_FALSE(BackgroundShown());
    EXPECT_EQ(m_Scenes.Count("Loaded", zentu::Scenes::systemMenuScene), 0);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Scene zentuSystemMenuScene already loaded"));
}

struct StartUpCase
{
    const char* name;
    bool registered; // a login for the environment is on the device

    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const StartUpCase& tested, std::ostream* out) { *out << tested.name; }
};

class GameLauncherStartUpTest : public GameLauncherTest, public ::testing::WithParamInterface<StartUpCase>
{
};

// Runs the same checks for both kinds of start: the answer is the opposite of `registered`, is
// given once in the first frame and must be unchanged after initialization.
TEST_P(GameLauncherStartUpTest, AQuestionAtTheFirstStartsGetsTheAnswerTheLauncherKeepsForTheRun)
{
    const bool first = !GetParam().registered;
    if (first)
    {
        QueueFirstStartReplies();
    }
    else
    {
        Registered();
        m_Http.QueueReply(200, tests::PlayerDataReply({{"missions", tests::MissionStars({})}}));
    }
    // Keeps every answer, so the test sees how often the question was asked as well as what came
    // back.
    std::vector<std::optional<bool>> heard;
    // No scene is loaded beforehand, so the launcher has to load its own. The reader is added
    // under the managers, before the first frame runs.
    Start({}, [&heard](tests::CoreSceneParts& parts) {
        parts.managers->CreateChild("StartUpReader").AddComponent<StartUpReader>().heard =
            [&heard](std::optional<bool> answer) { heard.push_back(answer); };
    });
    // Must stop the test on failure, since front() on an empty vector is undefined.
    ASSERT_EQ(heard.size(), 1u) << "asked in the first frame";
    EXPECT_EQ(heard.front(), std::optional<bool>(first))
        << "decided before anything after the core scene's root starts";
    // Both sides are compared as interface pointers: the state found in the core scene must be the
    // launcher itself, not another object with the same answer.
    EXPECT_EQ(m_Game->World().World().TryResolveInCoreScene<zentu::IStartUpState>(),
              static_cast<zentu::IStartUpState*>(&m_Game->Launcher()));

    ASSERT_TRUE(StepUntilInitialized());
    m_Game->World().Step(20);
    // By now a first start has registered its guest, so deciding again from the login could turn
    // the answer around; the one from the first frame must stand.
    EXPECT_EQ(m_Game->Launcher().isFirstStartUp(), first) << "also once a first start's guest is registered";
    // A returning start loads both the menu and the system menu, a first start only the system
    // menu.
    EXPECT_EQ(m_Scenes.Count("Loaded", zentu::Scenes::menuScene), first ? 0 : 1)
        << "the launcher's scenes follow the answer it gave";
    EXPECT_EQ(m_Scenes.Count("Loaded", zentu::Scenes::systemMenuScene), 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, GameLauncherStartUpTest,
                         ::testing::Values(StartUpCase{"FirstStart", false}, StartUpCase{"ReturningStart", true}),
                         [](const ::testing::TestParamInfo<StartUpCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
