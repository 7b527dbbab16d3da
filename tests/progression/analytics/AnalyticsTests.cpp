#include "progression/PlayerData.h"
#include "progression/PlayerManager.h"
#include "progression/analytics/AnalyticsManager.h"
#include "progression/analytics/CommonAnalytlytics.h"
#include "progression/analytics/FacebookProvider.h"
#include "progression/analytics/MissionPerformanceAnalytics.h"
#include "progression/analytics/SessionAnalytics.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "core/EventAggregator.h"
#include "core/SceneEvents.h"
#include "core/server/IGetDataServerAction.h"
#include "core/server/RequestDoneEvent.h"
#include "gui/diagnostics/counters/FPSCounter.h"
#include "gui/diagnostics/counters/FPSModule.h"

#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/platform/FakeHttpClient.h"
#include "engine/services/AnalyticsRecorder.h"
#include "engine/time/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using engine::AnalyticsParameters;
using engine::AnalyticsValue;
using zentu::AnalyticSites;

// 2019-03-05 01:15:23 UTC.
constexpr std::chrono::sys_seconds Start{std::chrono::sys_days{std::chrono::year{2019} / 3 / 5} +
                                         std::chrono::hours{1} + std::chrono::minutes{15} + std::chrono::seconds{23}};

std::vector<std::string> Names(const std::vector<engine::AnalyticsRecorder::Event>& events)
{
    std::vector<std::string> names;
    for (const auto& event : events)
        names.push_back(event.name);
    return names;
}

std::vector<std::string> Keys(const AnalyticsParameters& parameters)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : parameters)
        keys.push_back(key);
    return keys;
}

std::string Text(const AnalyticsParameters& parameters, std::string_view key)
{
    const AnalyticsValue* value = parameters.Find(key);
    return value != nullptr && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : "";
}

// The player data has arrived (as the player-data download announces it).
class PlayerDataArrived final : public zentu::EventMessage, public zentu::IGetDataServerAction
{
    ENGINE_TYPE(PlayerDataArrived)
};

// The core scene with the account and progression managers and the analytics manager, over a device that outlives
// the game, sending to a recorder; the clock is the test's.
class AnalyticsTest : public ::testing::Test
{
protected:
    // A start of the game on the device: registers a guest on the first, downloads the player data, and runs until
    // the core scene has started.
    void StartGame(const nlohmann::json& members = nlohmann::json::object())
    {
        m_Game.reset();
        m_Recorder = engine::AnalyticsRecorder{};
        if (!m_Registered)
            m_Http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
        m_Registered = true;
        m_Http.QueueReply(200, tests::PlayerDataReply(members));
        m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                          tests::AccountSettings("http://127.0.0.1:8731"));
        if (m_FrameDelta > 0.0)
            m_Game->World().World().Test().Backend().SetFrameDelta(m_FrameDelta);
        engine::Container& project = m_Game->World().World().Project();
        project.Bind<engine::IEngineAnalytics>().ToInstance(m_Recorder);
        project.Bind<engine::IAttribution>().ToInstance(m_Recorder);
        project.Bind<engine::ICrashReportEvents>().ToInstance(m_Recorder);
        project.Bind<engine::ISocialSdk>().ToInstance(m_Recorder);
        project.Bind<engine::IClock>().ToInstance(m_Clock);
        m_Game->Start(true, [this](tests::CoreSceneParts& parts) {
            if (m_Counters)
                AddCounters(parts, *m_Counters);
            engine::GameObject& analytics = parts.managers->CreateChild("Analytics");
            m_Manager = &analytics.AddComponent<zentu::AnalyticsManager>();
            m_Provider = &analytics.AddComponent<zentu::FacebookProvider>();
        });
        ASSERT_TRUE(m_Game->World().StepUntil([this] { return m_Game->Initialized(); }, 200));
    }

    // The counters module with an FPS counter, enabled or not, as the core scene ships it.
    void AddCounters(tests::CoreSceneParts& parts, bool fpsEnabled)
    {
        auto& module = parts.AddGameModule<zentu::FPSModule>("FPSModule");
        m_Fps = &module.Owner().CreateChild("FPSCounter").AddComponent<zentu::FPSCounter>();
        zentu::EditorCounterData entry;
        entry.counterEnabled = fpsEnabled;
        entry.counter = engine::Handle<zentu::BaseCounter>(*m_Fps);
        module.data.push_back(std::move(entry));
    }

    zentu::EventAggregator& Hub() { return m_Game->World().World().Hub(); }
    void Frames(int count) { m_Game->World().World().Test().Step(count, 1.0 / 64.0); }
    void Advance(std::chrono::seconds seconds) { m_Clock.Advance(static_cast<double>(seconds.count())); }
    void Pause(bool paused)
    {
        // As the platform reports it: the backend's next frame.
        m_Game->World().World().Test().Backend().RequestPause(paused);
        m_Game->World().Step();
    }
    std::vector<std::string> EngineEvents() const { return Names(m_Recorder.engineEvents); }
    // The last event of that name the engine's analytics service got.
    const AnalyticsParameters& Last(std::string_view name) const
    {
        for (auto event = m_Recorder.engineEvents.rbegin(); event != m_Recorder.engineEvents.rend(); ++event)
        {
            if (event->name == name && event->parameters)
                return *event->parameters;
        }
        static const AnalyticsParameters none;
        ADD_FAILURE() << "no " << name << " was sent";
        return none;
    }
    void ClearRecords()
    {
        m_Recorder.engineEvents.clear();
        m_Recorder.crashReportEvents.clear();
        m_Recorder.attributionEvents.clear();
        m_Recorder.socialEvents.clear();
    }

    tests::CapturedLog m_Log;
    engine::FakeHttpClient m_Http;
    tests::Device m_Device;
    tests::ProgressionContent m_Content;
    engine::ManualClock m_Clock{Start};
    engine::AnalyticsRecorder m_Recorder;
    bool m_Registered = false;
    std::unique_ptr<tests::ProgressionGame> m_Game; // last: it goes first
    zentu::AnalyticsManager* m_Manager = nullptr;
    zentu::FacebookProvider* m_Provider = nullptr;
    std::optional<bool> m_Counters; // the counters module, its FPS counter enabled or not; none without the module
    zentu::FPSCounter* m_Fps = nullptr;
    double m_FrameDelta = 0.0; // every frame's, from the start; 0 for the test scene's own
};

TEST(AnalyticsIds, AreTheDateTheSecondOfTheDayAndTheRandomNumber)
{
    EXPECT_EQ(zentu::SessionAnalytics::FormatId(Start, 12345), "20190305-04523-012345");
    EXPECT_EQ(zentu::SessionAnalytics::FormatId(
                  std::chrono::sys_days{std::chrono::year{2026} / 12 / 31} + std::chrono::seconds{86399}, 999999),
              "20261231-86399-999999");
}

TEST_F(AnalyticsTest, AFreshInstallSendsTheInstallAndASessionAndALaterStartOnlyASession)
{
    StartGame();

    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"game_loading_time", "app_installed", "session_start"}));
    EXPECT_EQ(Names(m_Recorder.crashReportEvents), (std::vector<std::string>{"app_installed", "session_start"}))
        << "the crash reports get every reporter's events, but not the loading time";
    EXPECT_TRUE(m_Recorder.attributionEvents.empty());
    EXPECT_TRUE(m_Recorder.socialEvents.empty());
    const AnalyticsParameters& installed = m_Recorder.engineEvents[1].parameters.value();
    EXPECT_EQ(installed,
              (AnalyticsParameters{{"event_timestamp", std::int64_t{1551748523}}, {"player_id", std::string("p-1")}}));
    const AnalyticsParameters& session = Last("session_start");
    EXPECT_EQ(Keys(session), (std::vector<std::string>{"event_timestamp", "player_id", "session_id",
                                                       "days_since_install", "energy_left", "soft_currency_balance"}));
    EXPECT_EQ(Text(session, "session_id").substr(0, 15), "20190305-04523-");
    EXPECT_EQ(*session.Find("days_since_install"), AnalyticsValue(std::int32_t{0}));
    EXPECT_EQ(*session.Find("energy_left"), AnalyticsValue(std::int32_t{20}));
    EXPECT_EQ(*session.Find("soft_currency_balance"), AnalyticsValue(std::int32_t{100}));
    ASSERT_EQ(m_Recorder.identityLinks.size(), 1u);
    EXPECT_EQ(m_Recorder.identityLinks[0], (engine::IAttribution::IdentityLink{{"playerId", "p-1"}}));

    // Three days and a bit later, the same device starts again.
    Advance(std::chrono::hours{3 * 24 + 5});
    StartGame();
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"game_loading_time", "session_start"}))
        << "the install time was kept: no second install";
    EXPECT_EQ(*Last("session_start").Find("days_since_install"), AnalyticsValue(std::int32_t{3}));
}

TEST_F(AnalyticsTest, AnotherDownloadForTheSamePlayerSendsNothingAndANewPlayerStartsANewSession)
{
    StartGame();
    const std::string firstSession = Text(Last("session_start"), "session_id");
    ClearRecords();

    Hub().Publish(PlayerDataArrived{});
    EXPECT_TRUE(m_Recorder.engineEvents.empty());

    auto other = std::make_shared<zentu::DatabasePlayerData>();
    other->playerId = "p-2";
    m_Game->Player().data().Load(other);
    Advance(std::chrono::seconds{5});
    Hub().Publish(PlayerDataArrived{});
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"session_start"})) << "no second install";
    EXPECT_EQ(Text(Last("session_start"), "player_id"), "p-2");
    EXPECT_NE(Text(Last("session_start"), "session_id"), firstSession);
}

struct PauseCase
{
    const char* name;
    std::chrono::seconds pause;
    bool sameSession;
};

class AnalyticsPauseTest : public AnalyticsTest, public ::testing::WithParamInterface<PauseCase>
{
};

TEST_P(AnalyticsPauseTest, APauseEndsTheSessionOnlyWhenLongerThanTenMinutes)
{
    StartGame();
    const std::string session = Text(Last("session_start"), "session_id");
    Advance(std::chrono::seconds{30});
    ClearRecords();

    Pause(true);
    ASSERT_EQ(EngineEvents(), (std::vector<std::string>{"session_end"}));
    const AnalyticsParameters& end = Last("session_end");
    EXPECT_EQ(*end.Find("session_length"), AnalyticsValue(std::int32_t{30}));
    EXPECT_EQ(Text(end, "session_id"), session);

    Advance(GetParam().pause);
    Pause(false);
    ASSERT_EQ(EngineEvents(), (std::vector<std::string>{"session_end", "session_start"}));
    const AnalyticsParameters& start = Last("session_start");
    EXPECT_FALSE(start.Contains("session_length")) << "the length belongs to the end only";
    EXPECT_EQ(Text(start, "session_id") == session, GetParam().sameSession);

    Advance(std::chrono::seconds{10});
    Pause(true);
    const std::int32_t expected =
        GetParam().sameSession ? static_cast<std::int32_t>(40 + GetParam().pause.count()) : std::int32_t{10};
    EXPECT_EQ(*Last("session_end").Find("session_length"), AnalyticsValue(expected))
        << "a session that goes on counts its paused time";
}

INSTANTIATE_TEST_SUITE_P(Boundary, AnalyticsPauseTest,
                         ::testing::Values(PauseCase{"TenMinutesExactly", std::chrono::seconds{600}, true},
                                           PauseCase{"TenMinutesAndASecond", std::chrono::seconds{601}, false},
                                           PauseCase{"AMinute", std::chrono::seconds{60}, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AnalyticsTest, APauseBeforeThePlayerDataIsAnErrorAndSendsNothing)
{
    m_Http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
    m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                      tests::AccountSettings("http://127.0.0.1:8731"));
    m_Game->World().World().Project().Bind<engine::IEngineAnalytics>().ToInstance(m_Recorder);
    m_Game->Start(true, [this](tests::CoreSceneParts& parts) {
        m_Manager = &parts.managers->CreateChild("Analytics").AddComponent<zentu::AnalyticsManager>();
    });

    Pause(true);
    Pause(false);

    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"game_loading_time"}));
    const auto errors = m_Log.Messages(engine::LogLevel::Error);
    EXPECT_EQ(
        std::count(errors.begin(), errors.end(), "#ANALYTICS# session analitics is on wrong state durign (un)pause"), 2)
        << "one for the pause, one for the resume";
}

TEST_F(AnalyticsTest, RequestTimesAreSentWhenANameRepeatsOrTenAreHeld)
{
    StartGame();
    ClearRecords();
    const auto done = [this](const char* name, float seconds) {
        Hub().Publish(zentu::RequestDoneEvent(name, seconds));
    };

    // The start's own requests are held: a repeated name sends them.
    done("getplayerdata", 0.25f);
    ASSERT_EQ(EngineEvents(), (std::vector<std::string>{"request_times"}));
    EXPECT_EQ(Keys(Last("request_times")), (std::vector<std::string>{"register", "getplayerdata"}));

    done("creategame", 0.5f);
    done("getplayerdata", 0.75f);
    ASSERT_EQ(m_Recorder.engineEvents.size(), 2u);
    EXPECT_EQ(Last("request_times"), (AnalyticsParameters{{"getplayerdata", 0.25f}, {"creategame", 0.5f}}));
    EXPECT_EQ(Names(m_Recorder.crashReportEvents), EngineEvents());

    for (int i = 1; i <= 8; ++i)
        done(("action" + std::to_string(i)).c_str(), 0.1f);
    EXPECT_EQ(m_Recorder.engineEvents.size(), 2u) << "nine names held";
    done("action9", 0.1f);
    ASSERT_EQ(m_Recorder.engineEvents.size(), 3u) << "sent right after the tenth name";
    EXPECT_EQ(Last("request_times").size(), 10u);
    EXPECT_EQ(Keys(Last("request_times")).front(), "getplayerdata");

    done("getplayerdata", 0.1f);
    EXPECT_EQ(m_Recorder.engineEvents.size(), 3u) << "the map started anew";
}

zentu::CommonAnalytlytics::CommonAnalyticsData ItemUpgraded(AnalyticsValue level)
{
    return {"item_upgraded", {{"item_id", std::string("h1-w1")}, {"level", std::move(level)}}};
}

TEST_F(AnalyticsTest, TheHeroModelsEventsAreSentAndTheItemMilestoneOnceAcrossRestarts)
{
    StartGame();
    m_Recorder.SetSocialInitialized(true);
    ClearRecords();

    Hub().Publish(ItemUpgraded(std::int32_t{2}));
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"item_upgraded"}));
    EXPECT_EQ(Keys(Last("item_upgraded")),
              (std::vector<std::string>{"player_id", "event_timestamp", "item_id", "level"}));
    EXPECT_EQ(Text(Last("item_upgraded"), "player_id"), "p-1");
    ASSERT_EQ(m_Recorder.attributionEvents.size(), 1u);
    EXPECT_EQ(m_Recorder.attributionEvents[0].Name(), "Upgrade_item_to_level_2");
    EXPECT_EQ(
        m_Recorder.attributionEvents[0].Values(),
        (std::vector<std::pair<std::string, engine::AttributionEvent::Value>>{{"item_id", std::string("h1-w1")}}));
    ASSERT_EQ(m_Recorder.socialEvents.size(), 1u);
    EXPECT_EQ(m_Recorder.socialEvents[0].name, "Upgrade_item_to_level_2");
    EXPECT_EQ(Names(m_Recorder.crashReportEvents), (std::vector<std::string>{"item_upgraded"}))
        << "the milestone goes to the light destinations only";
    EXPECT_EQ(m_Device.preferences.GetInt("Upgrade_item_to_level_2"), 1);

    Hub().Publish(ItemUpgraded(std::int32_t{2}));
    EXPECT_EQ(m_Recorder.attributionEvents.size(), 1u);

    StartGame();
    m_Recorder.SetSocialInitialized(true);
    ClearRecords();
    struct Case
    {
        const char* name;
        zentu::CommonAnalytlytics::CommonAnalyticsData data;
    };
    const Case cases[] = {
        {"again after a restart", ItemUpgraded(std::int32_t{2})},
        {"to level 3", ItemUpgraded(std::int32_t{3})},
        {"a hero level", {"hero_level_upgraded", {{"hero_id", std::string("h1")}, {"level", std::int32_t{2}}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hub().Publish(c.data);
        EXPECT_EQ(m_Recorder.engineEvents.back().name, c.data.name);
    }
    EXPECT_TRUE(m_Recorder.attributionEvents.empty()) << "the flag outlived the restart";
    EXPECT_TRUE(m_Recorder.socialEvents.empty());
}

TEST_F(AnalyticsTest, TheItemMilestoneWaitsForATextIdAndAnIntegerLevelOfTwo)
{
    StartGame();
    ClearRecords();
    Hub().Publish(ItemUpgraded(std::int64_t{2}));
    Hub().Publish(zentu::CommonAnalytlytics::CommonAnalyticsData{
        "item_upgraded", {{"item_id", std::int32_t{7}}, {"level", std::int32_t{2}}}});
    EXPECT_EQ(m_Recorder.engineEvents.size(), 2u);
    EXPECT_TRUE(m_Recorder.attributionEvents.empty());
    EXPECT_NE(m_Device.preferences.GetInt("Upgrade_item_to_level_2"), 1);

    // A published value named like a common one fails its delivery: nothing is sent.
    Hub().Publish(
        zentu::CommonAnalytlytics::CommonAnalyticsData{"hero_tier_upgraded", {{"player_id", std::string("x")}}});
    EXPECT_EQ(m_Recorder.engineEvents.size(), 2u);
}

struct SitesCase
{
    const char* name;
    AnalyticSites sites;
    bool socialInitialized;
    std::size_t engine, attribution, crashReports, social;
};

class AnalyticsSitesTest : public AnalyticsTest, public ::testing::WithParamInterface<SitesCase>
{
};

TEST_P(AnalyticsSitesTest, AnEventReachesExactlyTheDestinationsItsSitesName)
{
    StartGame();
    ClearRecords();
    m_Recorder.SetSocialInitialized(GetParam().socialInitialized);
    const AnalyticsParameters parameters{{"n", std::int32_t{1}}};

    m_Manager->ReportCustomEvent("probe", &parameters, GetParam().sites);

    EXPECT_EQ(m_Recorder.engineEvents.size(), GetParam().engine);
    EXPECT_EQ(m_Recorder.attributionEvents.size(), GetParam().attribution);
    EXPECT_EQ(m_Recorder.crashReportEvents.size(), GetParam().crashReports);
    EXPECT_EQ(m_Recorder.socialEvents.size(), GetParam().social);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#ANALYTICS# Analytics event report: probe\n"))
        << "every event is logged, whatever its destinations";
}

INSTANTIATE_TEST_SUITE_P(Sites, AnalyticsSitesTest,
                         ::testing::Values(SitesCase{"AwsAlone", AnalyticSites::AWS, true, 0, 0, 0, 0},
                                           SitesCase{"FullEvents", AnalyticSites::FullEvents, true, 1, 0, 1, 0},
                                           SitesCase{"LightEvents", AnalyticSites::LightEvents, true, 0, 1, 0, 1},
                                           SitesCase{"LightEventsBeforeTheSocialSdkStarted", AnalyticSites::LightEvents,
                                                     false, 0, 1, 0, 0},
                                           SitesCase{"All", AnalyticSites::All, true, 1, 1, 1, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AnalyticsTest, EachDestinationGetsTheValuesItTakes)
{
    StartGame();
    ClearRecords();
    m_Recorder.SetSocialInitialized(true);
    const AnalyticsParameters parameters{{"text", std::string("a")},
                                         {"int32", std::int32_t{-3}},
                                         {"int64", std::int64_t{1LL << 40}},
                                         {"single", 0.5f},
                                         {"double", 2.25},
                                         {"flag", true}};

    m_Manager->ReportCustomEvent("typed", &parameters, AnalyticSites::All);
    m_Manager->ReportCustomEvent("bare", nullptr, AnalyticSites::All);

    EXPECT_EQ(m_Recorder.engineEvents[0].parameters, parameters) << "the map unchanged";
    EXPECT_EQ(m_Recorder.crashReportEvents[0].parameters, parameters);
    EXPECT_EQ(m_Recorder.socialEvents[0].parameters, parameters);
    using Values = std::vector<std::pair<std::string, engine::AttributionEvent::Value>>;
    EXPECT_EQ(m_Recorder.attributionEvents[0].Values(), (Values{{"text", std::string("a")},
                                                                {"int32", -3.0},
                                                                {"int64", 1099511627776.0},
                                                                {"single", 0.5},
                                                                {"double", 2.25},
                                                                {"flag", true}}));

    EXPECT_FALSE(m_Recorder.engineEvents[1].parameters) << "no map";
    EXPECT_FALSE(m_Recorder.crashReportEvents[1].parameters);
    EXPECT_FALSE(m_Recorder.socialEvents[1].parameters);
    EXPECT_FALSE(m_Recorder.socialEvents[1].valueToSum);
    EXPECT_EQ(m_Recorder.attributionEvents[1].Name(), "bare");
    EXPECT_TRUE(m_Recorder.attributionEvents[1].Values().empty());
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#ANALYTICS# Analytics event report: typed\nparameters count 6\n"
                                                      "text = a\nint32 = -3\nint64 = 1099511627776\nsingle = 0.5\n"
                                                      "double = 2.25\nflag = True\n"));
    const auto lines = m_Log.Messages(engine::LogLevel::Log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "#ANALYTICS# Analytics event report: bare\n"), lines.end())
        << "an event without a map is the header line alone";
}

TEST_F(AnalyticsTest, AFailingEngineServiceIsWarnedAboutAndTheOthersAreStillServed)
{
    StartGame();
    ClearRecords();
    struct Case
    {
        const char* name;
        engine::AnalyticsStatus status;
        bool throws;
        const char* warning;
    };
    const Case cases[] = {
        {"a failure status", engine::AnalyticsStatus::TooManyRequests, false,
         "#ANALYTICS# Error sending analytics event probe with status TooManyRequests"},
        {"an exception", engine::AnalyticsStatus::Ok, true,
         "#ANALYTICS# Error sending analytics event probe with status NotInitialized"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Recorder.status = c.status;
        m_Recorder.throwOnSend = c.throws;
        const std::size_t before = m_Recorder.crashReportEvents.size();
        m_Manager->ReportCustomEvent("probe", nullptr, AnalyticSites::FullEvents);
        EXPECT_TRUE(m_Log.ContainsWarning(c.warning));
        EXPECT_EQ(m_Recorder.crashReportEvents.size(), before + 1);
    }
}

TEST_F(AnalyticsTest, TheSocialSdkIsStartedAndTheAppActivatedAtTheStartAndEachResume)
{
    StartGame();
    ASSERT_TRUE(m_Recorder.SocialInitRequested());
    EXPECT_EQ(m_Recorder.activations, 0);

    m_Recorder.CompleteSocialInit(true);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Facebook# init finished"));
    EXPECT_EQ(m_Recorder.activations, 1);
    EXPECT_EQ(m_Recorder.appLinkFetches, 1);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Facebook# The deferred app link was fetched"));

    m_Recorder.ChangeFocus(false);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Facebook# Facebook change focus to False"));
    Pause(true);
    EXPECT_EQ(m_Recorder.activations, 1) << "a pause does nothing";
    Pause(false);
    EXPECT_EQ(m_Recorder.activations, 2);

    m_Recorder.appLinkResult.error = "no link";
    m_Provider->HandleInit();
    EXPECT_TRUE(m_Log.ContainsError("#Facebook# Fetching the deferred app link failed: no link"));
    m_Recorder.SetSocialInitialized(false);
    m_Provider->HandleInit();
    EXPECT_TRUE(m_Log.ContainsError("#Facebook# The social network's SDK failed to initialise"));
}

TEST_F(AnalyticsTest, NoEventAndNoLogLineHoldsTheLoginOrThePassword)
{
    StartGame();
    Pause(true);
    Pause(false);
    Hub().Publish(zentu::RequestDoneEvent("getplayerdata", 0.1f));

    std::vector<std::string> texts;
    for (const auto& entry : m_Log.Entries())
        texts.push_back(entry.message);
    for (const auto& event : m_Recorder.engineEvents)
    {
        for (const auto& [key, value] : event.parameters.value_or(AnalyticsParameters{}))
            texts.push_back(key + "=" + engine::AnalyticsValueText(value));
    }
    ASSERT_GT(m_Recorder.engineEvents.size(), 4u);
    for (const std::string secret : {"tok-1", "hash-1", tests::GuestPassword})
    {
        SCOPED_TRACE(secret);
        for (const auto& text : texts)
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
}

// A mission as the scenes announce it: the game scene's batch starts loading, the game scene and then its level
// are initialised, the mission is played, and the game scene goes away.
struct PerformanceCase
{
    const char* name;
    std::optional<bool> counters; // as AnalyticsTest::m_Counters
    int fpsFigure; // avg, min and max sent
};

class MissionPerformanceTest : public AnalyticsTest, public ::testing::WithParamInterface<PerformanceCase>
{
};

TEST_P(MissionPerformanceTest, AGameSceneThatGoesReportsItsLoadingLengthAndFrameRate)
{
    const PerformanceCase& sample = GetParam();
    m_Counters = sample.counters;
    // Frames of 1/64 s from the start, so every interval of the FPS counter holds 32 whole frames.
    m_FrameDelta = 1.0 / 64.0;
    StartGame();
    ASSERT_NE(m_Manager->missionAnalytics(), nullptr);
    EXPECT_EQ(m_Manager->missionAnalytics()->fpsCounter() != nullptr, sample.counters.value_or(false));
    ClearRecords();

    // A menu's loading does not start a mission's.
    Hub().Publish(zentu::SceneLoadingStartedEvent("zentuGameScene"));
    Frames(32);
    Hub().Publish(zentu::SceneLoadingStartedEvent("zentuMenuScene"));
    Frames(32);
    Hub().Publish(zentu::SceneInitializedEvent("zentuGameScene"));
    Frames(16);
    Hub().Publish(zentu::SceneInitializedEvent("Level_1_1"));
    // The counter restarts with each scene initialised.
    if (m_Fps != nullptr && sample.counters == true)
    {
        EXPECT_EQ(m_Fps->maximumFPS(), -1);
        EXPECT_EQ(m_Fps->averageFPS(), 0);
    }
    Frames(64);
    // A scene that is no game scene goes: nothing is sent.
    Hub().Publish(zentu::SceneDestroyedEvent("Level_1_1"));
    Hub().Publish(zentu::SceneDestroyedEvent("zentuGameScene"));

    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"mission_performance"});
    ASSERT_EQ(m_Recorder.crashReportEvents.size(), 1U);
    EXPECT_TRUE(m_Recorder.attributionEvents.empty());
    const AnalyticsParameters& sent = Last("mission_performance");
    EXPECT_EQ(Keys(sent), (std::vector<std::string>{"mission", "mission_loading_time", "mission_duration", "fps_avg",
                                                    "fps_min", "fps_max"}));
    EXPECT_EQ(Text(sent, "mission"), "Level_1_1");
    // From the game scene's loading to the level's initialisation, then from there to the end.
    EXPECT_NEAR(std::get<float>(*sent.Find("mission_loading_time")), 80.0f / 64.0f, 1e-4f);
    EXPECT_NEAR(std::get<float>(*sent.Find("mission_duration")), 1.0f, 1e-4f);
    for (const char* figure : {"fps_avg", "fps_min", "fps_max"})
    {
        SCOPED_TRACE(figure);
        EXPECT_EQ(*sent.Find(figure), AnalyticsValue(std::int32_t{sample.fpsFigure}));
    }
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#ANALYTICS# Analytics event report: mission_performance"));
}

INSTANTIATE_TEST_SUITE_P(Counters, MissionPerformanceTest,
                         ::testing::Values(PerformanceCase{"WithAnFpsCounter", true, 64},
                                           PerformanceCase{"WithItsEntryDisabled", false, -1},
                                           PerformanceCase{"WithoutTheCountersModule", std::nullopt, -1}),
                         [](const ::testing::TestParamInfo<PerformanceCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
