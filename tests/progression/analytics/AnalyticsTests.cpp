/*
 * Checks what the game's analytics send, by running a test game whose analytics services are one
 * recorder and whose clock stands still until a test moves it. StartGame builds the game over a
 * device that outlives it, so a second call acts as a restart with the install time and the sent
 * milestones still stored. Tests then publish hub events, pause the game or play missions, and
 * compare the recorder's event lists and the log. Derived fixtures add pause and destination
 * cases, a frame rate counter, and missions run through the real manager. Server replies must be
 * queued before the requests that take them.
 */
#include "progression/PlayerData.h"
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/PlayerManager.h"
#include "progression/analytics/AnalyticsManager.h"
#include "progression/analytics/CommonAnalytlytics.h"
#include "progression/analytics/FacebookProvider.h"
#include "progression/analytics/MissionInfoAnalytics.h"
#include "progression/analytics/MissionPerformanceAnalytics.h"
#include "progression/analytics/SessionAnalytics.h"
#include "progression/missions/Mission.h"
#include "progression/missions/MissionManager.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/progression/HeroTestContent.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "core/EventAggregator.h"
#include "core/MissionEndEventData.h"
#include "core/Scenes.h"
#include "core/SceneEvents.h"
#include "core/server/IGetDataServerAction.h"
#include "core/server/RequestDoneEvent.h"
#include "gui/diagnostics/counters/FPSCounter.h"
#include "gui/diagnostics/counters/FPSModule.h"

#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/FakeHttpClient.h"
#include "engine/platform/SqlitePreferences.h"
#include "engine/services/AnalyticsRecorder.h"
#include "engine/time/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using engine::AnalyticsParameters;
using engine::AnalyticsValue;
using zentu::AnalyticSites;

// 2019-03-05 01:15:23 UTC.
constexpr std::chrono::sys_seconds Start{std::chrono::sys_days{std::chrono::year{2019} / 3 / 5} +
                                         std::chrono::hours{1} + std::chrono::minutes{15} + std::chrono::seconds{23}};

// A file of the shipped content, by its path under the content folder.
std::string ShippedFile(const std::string& path)
{
    std::ifstream in(std::filesystem::path(ZENTU_SOURCE_DIR) / "content" / path, std::ios::binary);
    // An ASSERT cannot be used in a function that returns a value. A file that does not open marks
    // the test as failed here and yields an empty text.
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of recorded engine, crash-report or social events, in order.
template <typename Event>
std::vector<std::string> Names(const std::vector<Event>& events)
{
    std::vector<std::string> names;
    for (const auto& event : events)
        names.push_back(event.name);
    return names;
}

// Keeps the order in which the parameters are iterated. The tests compare the result as a list, so
// they fix the order of an event's parameters as well as their names.
std::vector<std::string> Keys(const AnalyticsParameters& parameters)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : parameters)
        keys.push_back(key);
    return keys;
}

// Gives an empty text both for a missing key and for a value of another type: an int32 under the
// key reads as "". A comparison with a non-empty text therefore checks the type too.
std::string Text(const AnalyticsParameters& parameters, std::string_view key)
{
    const AnalyticsValue* value = parameters.Find(key);
    return value != nullptr && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : "";
}

// The player data has arrived (as the player-data download announces it).
class PlayerDataArrived final : public zentu::EventMessage, public zentu::IGetDataServerAction
{
    // The event carries no player data of its own. A test that wants another player loads that
    // data into the game first and then publishes this.
    ENGINE_TYPE(PlayerDataArrived)
};

// The core scene with the account, progression and mission managers (over the shipped mission table) and the
// analytics manager, over a device that outlives the game, sending to a recorder; the clock is the test's.
class AnalyticsTest : public ::testing::Test
{
protected:
    AnalyticsTest()
    {
        // The two tables are copied from the shipped content into the test's own, so missions run
        // over the real table while a derived fixture can still write other content, such as its
        // heroes, beside them.
        for (const char* table : {"MissionsConfig", "RewardSets"})
        {
            const std::string file = std::string("Configurations/") + table + ".csv";
            m_Content.WriteFile(file, ShippedFile(file));
        }
    }

    // A start of the game on the device: registers a guest on the first, downloads the player data, and runs until
    // the core scene has started.
    void StartGame(const nlohmann::json& members = nlohmann::json::object())
    {
        // The old game goes before the recorder is replaced and the store reopened, since it was
        // built on both. The fresh recorder also forgets that the social SDK was initialised, so a
        // test that needs it has to call SetSocialInitialized again after each start.
        m_Game.reset();
        m_Recorder = engine::AnalyticsRecorder{};
        // Replies are handed out in the order queued. The device keeps its login, so only the
        // first start registers; a registration reply queued on a later start would be taken by
        // the player data request instead.
        if (!m_Registered)
            m_Http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
        m_Registered = true;
        m_Http.QueueReply(200, tests::PlayerDataReply(members));
        if (m_RealPreferences)
        {
            // A new run reads the store's file afresh.
            m_Sqlite.reset();
            m_Sqlite = std::make_unique<engine::SqlitePreferences>(m_Device.dataFolder);
            m_Game = std::make_unique<tests::ProgressionGame>(m_Http, *m_Sqlite, m_Device.credentials,
                                                              m_Device.dataFolder, m_Content.Resources(),
                                                              tests::AccountSettings("http://127.0.0.1:8731"));
        }
        else
        {
            m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                              tests::AccountSettings("http://127.0.0.1:8731"));
        }
        // Set before the core scene is built, so that the frames of the start itself already have
        // this length.
        if (m_FrameDelta > 0.0)
            m_Game->World().World().Test().Backend().SetFrameDelta(m_FrameDelta);
        engine::Container& project = m_Game->World().World().Project();
        // One recorder stands behind four services, so a test can compare what each of them got
        // for the same event. The bindings come before StartWithMissions, because that call adds
        // the analytics components that use them.
        project.Bind<engine::IEngineAnalytics>().ToInstance(m_Recorder);
        project.Bind<engine::IAttribution>().ToInstance(m_Recorder);
        project.Bind<engine::ICrashReportEvents>().ToInstance(m_Recorder);
        project.Bind<engine::ISocialSdk>().ToInstance(m_Recorder);
        project.Bind<engine::IClock>().ToInstance(m_Clock);
        m_Game->StartWithMissions(false, [this](tests::CoreSceneParts& parts) {
            // This asks whether the optional holds a value, not whether the value is true. With
            // false the module is still added, but its FPS entry is disabled; with no value there
            // is no module at all.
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
        // The counter object exists either way; this flag on its entry decides whether the
        // analytics find it. MissionPerformanceTest expects a null fpsCounter() when it is false.
        entry.counterEnabled = fpsEnabled;
        entry.counter = engine::Handle<zentu::BaseCounter>(*m_Fps);
        module.data.push_back(std::move(entry));
    }

    zentu::EventAggregator& Hub() { return m_Game->World().World().Hub(); }
    // A frame of 1/64 s is exact in binary, so a count of frames adds up to a time without
    // rounding: 32 frames are exactly 0.5 s.
    void Frames(int count) { m_Game->World().World().Test().Step(count, 1.0 / 64.0); }
    // Moves the bound clock, which event timestamps and session lengths follow, and runs no frame.
    // Mission loading times and durations are driven with Frames instead.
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
        // Static, so that the reference returned after a failure still refers to a living object.
        static const AnalyticsParameters none;
        ADD_FAILURE() << "no " << name << " was sent";
        return none;
    }
    // Neither the log nor an event sent holds the login's token, its hashed id or the guest password.
    void ExpectNoSecrets() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : m_Log.Entries())
            texts.push_back(entry.message);
        for (const auto& event : m_Recorder.engineEvents)
        {
            for (const auto& [key, value] : event.parameters.value_or(AnalyticsParameters{}))
                texts.push_back(key + "=" + engine::AnalyticsValueText(value));
        }
        // The first two texts are the token and hashed id that StartGame puts into its
        // registration reply. If that reply changes, they must change with it, or the search would
        // look for values that no longer occur.
        for (const std::string secret : {"tok-1", "hash-1", tests::GuestPassword})
        {
            SCOPED_TRACE(secret);
            for (const auto& text : texts)
                EXPECT_EQ(text.find(secret), std::string::npos) << text;
        }
    }
    // Empties the four event lists and nothing else. The social SDK's state, the identity links
    // and the activation count stay, as does whatever the analytics manager itself still holds,
    // such as request times not yet sent.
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
    // Belongs to the fixture, not the game, so time advanced before a restart still counts after
    // it.
    engine::ManualClock m_Clock{Start};
    engine::AnalyticsRecorder m_Recorder;
    bool m_Registered = false;
    bool m_RealPreferences = false; // the SQLite store in the device's data folder instead of its memory one
    std::unique_ptr<engine::SqlitePreferences> m_Sqlite;
    std::unique_ptr<tests::ProgressionGame> m_Game; // last: it goes first
    // This pointer and the two other component pointers do not own what they point to: the
    // components live in the game's scene. Each StartGame destroys them with the old game and sets
    // m_Manager and m_Provider anew, so a copy taken before a restart must not be used after it.
    zentu::AnalyticsManager* m_Manager = nullptr;
    zentu::FacebookProvider* m_Provider = nullptr;
    std::optional<bool> m_Counters; // the counters module, its FPS counter enabled or not; none without the module
    zentu::FPSCounter* m_Fps = nullptr;
    double m_FrameDelta = 0.0; // every frame's, from the start; 0 for the test scene's own
};

TEST(AnalyticsIds, AreTheDateTheSecondOfTheDayAndTheRandomNumber)
{
    // The id is the date, the second of the day in five digits and the number in six. 01:15:23 is
    // 3600 + 900 + 23 = 4523, padded to 04523, and 12345 becomes 012345. The second example is the
    // last second of a day, 86399, which still fits five digits.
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
    // 1551748523 is the fixture's Start in Unix seconds. The whole map is compared, so an extra
    // parameter on the install event would fail here.
    EXPECT_EQ(installed,
              (AnalyticsParameters{{"event_timestamp", std::int64_t{1551748523}}, {"player_id", std::string("p-1")}}));
    const AnalyticsParameters& session = Last("session_start");
    EXPECT_EQ(Keys(session), (std::vector<std::string>{"event_timestamp", "player_id", "session_id",
                                                       "days_since_install", "energy_left", "soft_currency_balance"}));
    // The first 15 characters are the date, the second of the day and both dashes; the random
    // number after them cannot be predicted.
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
    // Moves the second within the session id from 04523 to 04528. The new id then differs from the
    // first even if both draw the same random number.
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
    // Whether the resume carries on the old session id, or starts a new session with its length
    // counted from zero.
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

    // The end is sent at the pause itself, before it is known whether the session will go on. A
    // session that survives its pause therefore has several session_end events with the same id,
    // each with the length up to then.
    Pause(true);
    ASSERT_EQ(EngineEvents(), (std::vector<std::string>{"session_end"}));
    const AnalyticsParameters& end = Last("session_end");
    EXPECT_EQ(*end.Find("session_length"), AnalyticsValue(std::int32_t{30}));
    EXPECT_EQ(Text(end, "session_id"), session);

    Advance(GetParam().pause);
    Pause(false);
    // A session_start is sent on the resume in either case; the session id is what tells a
    // continued session from a new one.
    ASSERT_EQ(EngineEvents(), (std::vector<std::string>{"session_end", "session_start"}));
    const AnalyticsParameters& start = Last("session_start");
    EXPECT_FALSE(start.Contains("session_length")) << "the length belongs to the end only";
    EXPECT_EQ(Text(start, "session_id") == session, GetParam().sameSession);

    Advance(std::chrono::seconds{10});
    Pause(true);
    // A continued session counts 30 s before the pause, the pause, and 10 s after it: for a pause
    // of 600 s that is 640. A new session counts from the resume, so its length is 10.
    const std::int32_t expected =
        GetParam().sameSession ? static_cast<std::int32_t>(40 + GetParam().pause.count()) : std::int32_t{10};
    EXPECT_EQ(*Last("session_end").Find("session_length"), AnalyticsValue(expected))
        << "a session that goes on counts its paused time";
}

// The limit itself still belongs to the old session: 600 s keeps the id and 601 s gives a new one.
INSTANTIATE_TEST_SUITE_P(Boundary, AnalyticsPauseTest,
                         ::testing::Values(PauseCase{"TenMinutesExactly", std::chrono::seconds{600}, true},
                                           PauseCase{"TenMinutesAndASecond", std::chrono::seconds{601}, false},
                                           PauseCase{"AMinute", std::chrono::seconds{60}, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AnalyticsTest, APauseBeforeThePlayerDataIsAnErrorAndSendsNothing)
{
    // StartGame is not used because it also queues a player data reply. Here only the registration
    // is answered, so the player data does not arrive and the analytics have no session when the
    // pause comes.
    m_Http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
    m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                      tests::AccountSettings("http://127.0.0.1:8731"));
    m_Game->World().World().Project().Bind<engine::IEngineAnalytics>().ToInstance(m_Recorder);
    m_Game->StartWithMissions(false, [this](tests::CoreSceneParts& parts) {
        m_Manager = &parts.managers->CreateChild("Analytics").AddComponent<zentu::AnalyticsManager>();
    });

    Pause(true);
    Pause(false);

    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"game_loading_time"}));
    const auto errors = m_Log.Messages(engine::LogLevel::Error);
    // The text has to match the logged message letter for letter, its spelling included. The count
    // of 2 shows that pause and resume each log it.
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
    // The start left "register" and "getplayerdata" waiting, and ClearRecords does not touch
    // those. The second "getplayerdata" sends the two old times first and only then is stored
    // itself, which is why its 0.25 turns up in the next event and not in this one.
    ASSERT_EQ(EngineEvents(), (std::vector<std::string>{"request_times"}));
    EXPECT_EQ(Keys(Last("request_times")), (std::vector<std::string>{"register", "getplayerdata"}));

    done("creategame", 0.5f);
    done("getplayerdata", 0.75f);
    ASSERT_EQ(m_Recorder.engineEvents.size(), 2u);
    // These are the times held since the last event. The 0.75 that set off the sending is not
    // among them; it opens the next map.
    EXPECT_EQ(Last("request_times"), (AnalyticsParameters{{"getplayerdata", 0.25f}, {"creategame", 0.5f}}));
    EXPECT_EQ(Names(m_Recorder.crashReportEvents), EngineEvents());

    // "getplayerdata" is already held from the step before, so eight more names make nine, one
    // below the limit.
    for (int i = 1; i <= 8; ++i)
        done(("action" + std::to_string(i)).c_str(), 0.1f);
    EXPECT_EQ(m_Recorder.engineEvents.size(), 2u) << "nine names held";
    // The tenth name is added before the map is sent, unlike a repeated name, which sends the map
    // without its own time. The map is then empty, so the "getplayerdata" at the end of the test
    // is held as a first name and sends nothing.
    done("action9", 0.1f);
    ASSERT_EQ(m_Recorder.engineEvents.size(), 3u) << "sent right after the tenth name";
    EXPECT_EQ(Last("request_times").size(), 10u);
    EXPECT_EQ(Keys(Last("request_times")).front(), "getplayerdata");

    done("getplayerdata", 0.1f);
    EXPECT_EQ(m_Recorder.engineEvents.size(), 3u) << "the map started anew";
}

// The level is passed as an AnalyticsValue, so a caller picks the integer type as well as the
// number. The milestone depends on both.
zentu::CommonAnalytlytics::CommonAnalyticsData ItemUpgraded(AnalyticsValue level)
{
    return {"item_upgraded", {{"item_id", std::string("h1-w1")}, {"level", std::move(level)}}};
}

TEST_F(AnalyticsTest, TheHeroModelsEventsAreSentAndTheItemMilestoneOnceAcrossRestarts)
{
    StartGame();
    // Without this the social network would get nothing, since an event for it is dropped while
    // its SDK is not initialised.
    m_Recorder.SetSocialInitialized(true);
    ClearRecords();

    Hub().Publish(ItemUpgraded(std::int32_t{2}));
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"item_upgraded"}));
    EXPECT_EQ(Keys(Last("item_upgraded")),
              (std::vector<std::string>{"player_id", "event_timestamp", "item_id", "level"}));
    EXPECT_EQ(Text(Last("item_upgraded"), "player_id"), "p-1");
    ASSERT_EQ(m_Recorder.attributionEvents.size(), 1u);
    EXPECT_EQ(m_Recorder.attributionEvents[0].Name(), "Upgrade_item_to_level_2");
    // The milestone keeps the item's id and leaves out the level, which its name already tells.
    EXPECT_EQ(
        m_Recorder.attributionEvents[0].Values(),
        (std::vector<std::pair<std::string, engine::AttributionEvent::Value>>{{"item_id", std::string("h1-w1")}}));
    ASSERT_EQ(m_Recorder.socialEvents.size(), 1u);
    EXPECT_EQ(m_Recorder.socialEvents[0].name, "Upgrade_item_to_level_2");
    EXPECT_EQ(Names(m_Recorder.crashReportEvents), (std::vector<std::string>{"item_upgraded"}))
        << "the milestone goes to the light destinations only";
    // The flag is stored under the milestone's own name in the device's preferences. These outlive
    // the game, so the restart below finds it set.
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
        // The ordinary event still goes out each time; the flag holds back the milestone alone.
        EXPECT_EQ(m_Recorder.engineEvents.back().name, c.data.name);
    }
    EXPECT_TRUE(m_Recorder.attributionEvents.empty()) << "the flag outlived the restart";
    EXPECT_TRUE(m_Recorder.socialEvents.empty());
}

TEST_F(AnalyticsTest, TheItemMilestoneWaitsForATextIdAndAnIntegerLevelOfTwo)
{
    StartGame();
    ClearRecords();
    // An int64 of 2 is a different alternative of the value type than an int32 of 2, so it does
    // not count as level two. The next event has the right level but a number for its item id.
    // Both are still sent as ordinary events.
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
    // How many events each destination should have after a single report: 1 if it is reached, 0 if
    // not.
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

    // Calls the manager directly instead of publishing on the hub, so that the test itself names
    // the destinations.
    m_Manager->ReportCustomEvent("probe", &parameters, GetParam().sites);

    EXPECT_EQ(m_Recorder.engineEvents.size(), GetParam().engine);
    EXPECT_EQ(m_Recorder.attributionEvents.size(), GetParam().attribution);
    EXPECT_EQ(m_Recorder.crashReportEvents.size(), GetParam().crashReports);
    EXPECT_EQ(m_Recorder.socialEvents.size(), GetParam().social);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#ANALYTICS# Analytics event report: probe\n"))
        << "every event is logged, whatever its destinations";
}

// FullEvents stands for the engine's service and the crash reports, LightEvents for attribution
// and the social network, and All for the four together. AWS alone reaches none of these recorded
// lists. Before the social SDK has started, a light event still reaches attribution.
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
    // One value of each type, with numbers a double holds exactly: 0.5, 2.25 and 1 << 40 =
    // 1099511627776. The conversions can therefore be compared with equality instead of a
    // tolerance.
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
    // Attribution gets its numbers as doubles, so the int32 -3 arrives as -3.0 and the float 0.5
    // as a double, while text and flag keep their types. The other three destinations get the map
    // as it was given.
    EXPECT_EQ(m_Recorder.attributionEvents[0].Values(), (Values{{"text", std::string("a")},
                                                                {"int32", -3.0},
                                                                {"int64", 1099511627776.0},
                                                                {"single", 0.5},
                                                                {"double", 2.25},
                                                                {"flag", true}}));

    // A null map must stay absent and not turn into an empty one. Attribution events have no such
    // difference and simply hold no values.
    EXPECT_FALSE(m_Recorder.engineEvents[1].parameters) << "no map";
    EXPECT_FALSE(m_Recorder.crashReportEvents[1].parameters);
    EXPECT_FALSE(m_Recorder.socialEvents[1].parameters);
    EXPECT_FALSE(m_Recorder.socialEvents[1].valueToSum);
    EXPECT_EQ(m_Recorder.attributionEvents[1].Name(), "bare");
    EXPECT_TRUE(m_Recorder.attributionEvents[1].Values().empty());
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#ANALYTICS# Analytics event report: typed\nparameters count 6\n"
                                                      "text = a\nint32 = -3\nint64 = 1099511627776\nsingle = 0.5\n"
                                                      "double = 2.25\nflag = True\n"));
    // The whole message is compared here, so any text after the header line, such as a parameter
    // count of 0, would fail the test.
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
    // A status returned by the service is named in the warning as it is. An exception brings no
    // status, so the warning says NotInitialized, even though the recorder's own status is Ok in
    // that case.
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
        // The crash reports get the event whether the engine's service returned a failure or
        // threw, so neither may end the report early.
        EXPECT_EQ(m_Recorder.crashReportEvents.size(), before + 1);
    }
}

TEST_F(AnalyticsTest, TheSocialSdkIsStartedAndTheAppActivatedAtTheStartAndEachResume)
{
    StartGame();
    ASSERT_TRUE(m_Recorder.SocialInitRequested());
    // The SDK has only been asked to start at this point. The activation waits for its answer,
    // which CompleteSocialInit gives next.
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
    // One activation came from the finished start and one from this resume; the lost focus and the
    // pause added none.
    EXPECT_EQ(m_Recorder.activations, 2);

    // Calling HandleInit directly plays the end of the SDK's start again: first with a failing
    // link fetch, then with the SDK not initialised. The two failures log different errors.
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

    // Makes sure there is something to search. Six events are expected: the loading time, the
    // install, the session start, its end, the start on resume, and the request times sent by the
    // repeated "getplayerdata".
    ASSERT_GT(m_Recorder.engineEvents.size(), 4u);
    ExpectNoSecrets();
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
    // The counters and the frame length have to be set before StartGame, which reads both while it
    // builds the game.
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
    // The last scene initialised gives the mission its name in the report, and its moment divides
    // loading from playing.
    Hub().Publish(zentu::SceneInitializedEvent("Level_1_1"));
    // The counter restarts with each scene initialised.
    if (m_Fps != nullptr && sample.counters == true)
    {
        // The values of a counter that has no full interval yet: -1 for the maximum and 0 for the
        // average. They show that the frames of the loading are not mixed into the mission's frame
        // rate.
        EXPECT_EQ(m_Fps->maximumFPS(), -1);
        EXPECT_EQ(m_Fps->averageFPS(), 0);
    }
    // 64 frames are two full intervals of the counter and one second of play.
    Frames(64);
    // A scene that is no game scene goes: nothing is sent.
    Hub().Publish(zentu::SceneDestroyedEvent("Level_1_1"));
    Hub().Publish(zentu::SceneDestroyedEvent("zentuGameScene"));

    // One event after two destroyed scenes: the level's going sent nothing and the game scene's
    // sent the report.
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

// Frames of 1/64 s give 64 frames a second for average, minimum and maximum alike. Without an
// enabled counter the three values are still sent, as -1.
INSTANTIATE_TEST_SUITE_P(Counters, MissionPerformanceTest,
                         ::testing::Values(PerformanceCase{"WithAnFpsCounter", true, 64},
                                           PerformanceCase{"WithItsEntryDisabled", false, -1},
                                           PerformanceCase{"WithoutTheCountersModule", std::nullopt, -1}),
                         [](const ::testing::TestParamInfo<PerformanceCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Missions played through the real mission manager over the shipped mission table (missions 1, 2 and 3 are world 1,
// district 1, missions 1 to 3: MovingForward, DrivingBackward, StaticHigh), with three heroes of tiers 1, 2 and 3
// (powers 100, 240 and 400, as stored). The game scene and the level scenes carry a scene root, so they announce
// their initialisation as in the game; the mission runtime's end is published by the test.
class MissionInfoTest : public AnalyticsTest
{
protected:
    using Difficulty = zentu::Mission::Difficulty;

    MissionInfoTest()
    {
        tests::WriteHeroContent(m_Content, {{.id = "Vanguard"},
                                            {.id = "Bulwark", .classType = "LMG"},
                                            {.id = "Breacher", .classType = "Shotgun"}});
    }

    void StartMissionGame()
    {
        StartGame({{"heroes",
                    {{"heroes",
                      {{"Vanguard", tests::HeroRecord(1, 0, 0, 0, 100)},
                       {"Bulwark", tests::HeroRecord(2, 0, 0, 0, 240)},
                       {"Breacher", tests::HeroRecord(3, 0, 0, 0, 400)}}}}}});
        // The scene manager belongs to the running game, so the scenes are registered after
        // StartGame, again on each restart, and before a mission can load them.
        engine::SceneManager& scenes = m_Game->World().World().Scenes();
        scenes.Register(zentu::Scenes::gameScene, [](engine::Scene& scene) { tests::AddSceneRoot(scene); });
        // The menu scene gets a plain object instead of a scene root, so loading it does not
        // announce an initialisation.
        scenes.Register(zentu::Scenes::menuScene, [](engine::Scene& scene) { scene.CreateObject("Root"); });
        for (const auto& mission : Missions().missions())
        {
            // Missions may share a level scene, so a name that is already registered is passed
            // over.
            if (!scenes.IsRegistered(mission->levelName()))
                scenes.Register(mission->levelName(), [](engine::Scene& scene) { tests::AddSceneRoot(scene); });
        }
        // Counts the game scene's initialisations, which StartMission waits on. The subscription
        // is kept in the fixture so that it outlasts this call.
        m_Subscriptions.push_back(Hub().GetEvent<zentu::SceneInitializedEvent>().Subscribe(
            [this](const zentu::SceneInitializedEvent& initialized) {
                if (initialized.sceneName == zentu::Scenes::gameScene)
                    ++m_GameScenes;
            }));
        m_Recorder.SetSocialInitialized(true);
        ClearRecords();
    }

    zentu::MissionManager& Missions() { return m_Game->Missions(); }
    // A null id gives a null hero, which stands for an empty place in the squad.
    zentu::Hero* HeroOf(const char* id) { return id != nullptr ? m_Game->Heroes().GetHero(id) : nullptr; }

    // The manager starts the mission with that squad; its "creategame" is answered (17 energy left) and the scenes
    // switch until the game scene has been initialised.
    void StartMission(int missionId, Difficulty difficulty, const char* leader = "Vanguard",
                      const char* wingman1 = "Bulwark", const char* wingman2 = "Breacher")
    {
        Missions().SetDifficulty(difficulty);
        std::shared_ptr<zentu::Mission> mission;
        for (const auto& candidate : Missions().missions())
        {
            if (candidate->missionId() == missionId)
                mission = candidate;
        }
        ASSERT_NE(mission, nullptr) << "mission " << missionId;
        // The counter runs on over several missions of one game, so the wait is for a value above
        // this one. Waiting for a count above 0 would end at once on the second mission.
        const int started = m_GameScenes;
        // The reply has to be queued before LoadMission, which sends the request. Its 17 energy is
        // the default 20 less the mission's cost of 3, and is what "energy_left" should show.
        m_Http.QueueReply(200, R"({"id":1,"energyCost":3,"energy":{"amount":17,"next":1735690300},"time":{"time":1735689700}})");
        Missions().LoadMission(mission, HeroOf(leader), HeroOf(wingman1), HeroOf(wingman2));
        ASSERT_TRUE(m_Game->World().StepUntil([&] { return m_GameScenes > started; }, 200));
        m_Game->World().Step(3);
    }

    // The mission's end as the mission runtime tells it: "endgame" to the manager, then the end event, then back to
    // the menu once the reply is in.
    void EndMission(bool win, const zentu::MissionEndEventData& end)
    {
        // Taken before the end is sent, so that the wait below is for the "endgame" request and
        // not for an older one that is already done.
        const std::size_t requests = m_Http.Requests().size();
        m_Http.QueueReply(200, R"({"id":1,"rewards":[]})");
        // The returned task is complete at once, while the reply is still on its way. The wait on
        // the client's last request is therefore needed before the scene is taken down.
        ASSERT_TRUE(Missions().SendGameEndToServer(win).IsCompleted());
        Hub().Publish(end);
        ASSERT_TRUE(m_Game->World().StepUntil(
            [&] { return m_Http.Requests().size() > requests && m_Http.Requests().back().done; }, 200));
        Missions().DestroysGameSceneAndLoadsMenuScene();
        ASSERT_TRUE(m_Game->World().StepUntil(
            [&] { return !m_Game->World().World().Scenes().IsLoaded(zentu::Scenes::gameScene); }, 200));
        m_Game->World().Step(3);
    }
    void Play(int missionId, Difficulty difficulty, bool win)
    {
        StartMission(missionId, difficulty);
        // Health, length, abilities and autoplay are fixed here, as the milestone tests look only
        // at which mission was ended and how often.
        EndMission(win, zentu::MissionEndEventData(10.0f, 60.0f, win, 1, 0.0f));
    }

    int m_GameScenes = 0;
    std::vector<engine::Subscription> m_Subscriptions;
};

// One mission start: its mission, difficulty and squad, and what "mission_start" says of them (nothing is sent
// without a leader).
struct MissionStartCase
{
    const char* name;
    int missionId;
    zentu::Mission::Difficulty difficulty;
    const char* leader;
    const char* wingman1;
    const char* wingman2;
    // Difficulty, world, district, number within the district and name, joined by dashes.
    const char* missionIdText;
    const char* squad; // null: no "mission_start"
    std::int32_t teamPower;
};

class MissionStartTest : public MissionInfoTest, public ::testing::WithParamInterface<MissionStartCase>
{
};

TEST_P(MissionStartTest, TheGameScenesInitialisationStartsABattleAndReportsTheSquad)
{
    const MissionStartCase& sample = GetParam();
    StartMissionGame();
    const std::string session = m_Manager->sessionAnalytics()->GetSessionId();
    ASSERT_FALSE(session.empty());

    StartMission(sample.missionId, sample.difficulty, sample.leader, sample.wingman1, sample.wingman2);
    const std::string battle = m_Manager->missionInfo()->runId();
    EXPECT_EQ(battle.substr(0, 15), "20190305-04523-") << "a battle id is made, leader or not";
    // The clock has not moved since the start, so both ids begin with the same date and second.
    // Only the random number tells them apart.
    EXPECT_NE(battle, session);

    const std::vector<std::string> events = EngineEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "mission_start"), sample.squad != nullptr ? 1 : 0)
        << "once for the game scene, none for its level scene, none without a leader";
    if (sample.squad != nullptr)
    {
        const AnalyticsParameters& start = Last("mission_start");
        EXPECT_EQ(Keys(start), (std::vector<std::string>{"event_timestamp", "session_id", "player_id", "battle_id",
                                                         "mission_id", "days_since_install", "energy_left",
                                                         "soft_currency_balance", "squad", "team_power"}));
        EXPECT_EQ(*start.Find("event_timestamp"), AnalyticsValue(std::int64_t{1551748523}));
        EXPECT_EQ(Text(start, "session_id"), session);
        EXPECT_EQ(Text(start, "player_id"), "p-1");
        EXPECT_EQ(Text(start, "battle_id"), battle);
        EXPECT_EQ(Text(start, "mission_id"), sample.missionIdText);
        EXPECT_EQ(*start.Find("days_since_install"), AnalyticsValue(std::int32_t{0}));
        EXPECT_EQ(*start.Find("energy_left"), AnalyticsValue(std::int32_t{17})) << "as the creategame reply left it";
        EXPECT_EQ(*start.Find("soft_currency_balance"), AnalyticsValue(std::int32_t{100}));
        EXPECT_EQ(Text(start, "squad"), sample.squad);
        EXPECT_EQ(*start.Find("team_power"), AnalyticsValue(sample.teamPower));
    }

    // The end carries the battle id of this start, and nothing of the start's own values.
    EndMission(false, zentu::MissionEndEventData(0.0f, 1.0f, false, 0, 0.0f));
    const AnalyticsParameters& end = Last("mission_end");
    EXPECT_EQ(Text(end, "battle_id"), battle);
    EXPECT_EQ(Text(end, "mission_id"), sample.missionIdText);
    EXPECT_FALSE(end.Contains("squad"));
    EXPECT_FALSE(end.Contains("energy_left"));
}

// The power is the sum of the heroes present: 100 + 240 + 400 = 740 for the full squad, 100 + 400
// = 500 without the first wingman. An empty place leaves no gap in the squad text. Without a
// leader the wingmen do not count as a squad, and the power in that case is not compared.
INSTANTIATE_TEST_SUITE_P(
    Squads, MissionStartTest,
    ::testing::Values(MissionStartCase{"FullSquad", 1, zentu::Mission::Difficulty::Normal, "Vanguard", "Bulwark",
                                       "Breacher", "Normal-1-1-1-MovingForward", "Vanguard;Bulwark;Breacher", 740},
                      MissionStartCase{"SecondWingmanOnly", 2, zentu::Mission::Difficulty::Normal, "Vanguard",
                                       nullptr, "Breacher", "Normal-1-1-2-DrivingBackward", "Vanguard;Breacher", 500},
                      MissionStartCase{"LeaderAloneInHardMode", 3, zentu::Mission::Difficulty::Hard, "Bulwark",
                                       nullptr, nullptr, "Hard-1-1-3-StaticHigh", "Bulwark", 240},
                      MissionStartCase{"NoLeader", 1, zentu::Mission::Difficulty::Normal, nullptr, "Bulwark",
                                       "Breacher", "Normal-1-1-1-MovingForward", nullptr, 0}),
    [](const ::testing::TestParamInfo<MissionStartCase>& tested) { return std::string(tested.param.name); });

TEST_F(MissionInfoTest, OnlyTheGameScenesOwnInitialisationStartsABattle)
{
    StartMissionGame();
    StartMission(1, Difficulty::Normal);
    const std::string battle = m_Manager->missionInfo()->runId();
    ClearRecords();

    // The names come close to the game scene's: one only begins with it and one differs only in a
    // capital letter. The match must be on the whole name, with its case.
    for (const char* scene : {"zentuMenuScene", "zentuGameSceneTutorial", "zentuLevelStreets", "ZentuGameScene"})
    {
        SCOPED_TRACE(scene);
        Hub().Publish(zentu::SceneInitializedEvent(scene));
        EXPECT_TRUE(m_Recorder.engineEvents.empty());
        EXPECT_EQ(m_Manager->missionInfo()->runId(), battle);
    }
    Hub().Publish(zentu::SceneInitializedEvent("zentuGameScene"));
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"mission_start"});
    EXPECT_NE(m_Manager->missionInfo()->runId(), battle) << "each initialisation is a new battle";
}

TEST_F(MissionInfoTest, TheEndCarriesTheRuntimesFiveValuesToTheFullDestinations)
{
    StartMissionGame();
    StartMission(1, Difficulty::Normal);
    const std::string battle = Text(Last("mission_start"), "battle_id");
    Advance(std::chrono::seconds{95});
    ClearRecords();

    // The arguments are, in order, the health left, the mission's length, whether it was won, the
    // abilities used and the autoplay time, as the expected map below shows. The length of 95.25
    // differs from the 95 s the clock moved, so the test can tell that it is taken from the event.
    EndMission(true, zentu::MissionEndEventData(73.5f, 95.25f, true, 4, 12.5f));

    // The game scene going away after it reports its performance.
    const std::vector<std::string> full{"mission_end", "mission_performance"};
    EXPECT_EQ(EngineEvents(), full);
    EXPECT_EQ(Names(m_Recorder.crashReportEvents), full);
    const AnalyticsParameters& end = Last("mission_end");
    // Five values that place the event, then the five from the runtime. The timestamp is that of
    // the end, 1551748618, while the battle id is still the one sent with the start.
    EXPECT_EQ(end, (AnalyticsParameters{{"event_timestamp", std::int64_t{1551748523 + 95}},
                                        {"session_id", m_Manager->sessionAnalytics()->GetSessionId()},
                                        {"player_id", std::string("p-1")},
                                        {"battle_id", battle},
                                        {"mission_id", std::string("Normal-1-1-1-MovingForward")},
                                        {"hp_left", 73.5f},
                                        {"abilities_used", std::int32_t{4}},
                                        {"autoplay_on_time", 12.5f},
                                        {"finished", true},
                                        {"mission_length", 95.25f}}));
    // The first mission's milestone goes to the light destinations alone.
    EXPECT_EQ(Names(m_Recorder.socialEvents), std::vector<std::string>{"Finish_mission_1"});
    ASSERT_EQ(m_Recorder.attributionEvents.size(), 1u);
    EXPECT_EQ(m_Recorder.attributionEvents[0].Name(), "Finish_mission_1");
    EXPECT_TRUE(m_Recorder.attributionEvents[0].Values().empty()) << "a milestone has no map";
    EXPECT_FALSE(m_Recorder.socialEvents[0].parameters);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#ANALYTICS# Analytics event report: mission_end\n"
                                                      "parameters count 10\n"));
    ExpectNoSecrets();
}

// The missions played in order and the milestones they send, each once.
struct MilestoneCase
{
    const char* name;
    std::vector<std::tuple<int, zentu::Mission::Difficulty, bool>> plays; // mission id, difficulty, won
    std::vector<std::string> milestones;
};

class MissionMilestoneTest : public MissionInfoTest, public ::testing::WithParamInterface<MilestoneCase>
{
};

TEST_P(MissionMilestoneTest, TheFirstEndOfAMilestoneMissionSendsItOnce)
{
    StartMissionGame();
    // The missions are played one after another in the same game, so a flag set by the first play
    // is already there for the second.
    for (const auto& [missionId, difficulty, won] : GetParam().plays)
        Play(missionId, difficulty, won);

    std::vector<std::string> attributed;
    for (const auto& event : m_Recorder.attributionEvents)
        attributed.push_back(event.Name());
    EXPECT_EQ(attributed, GetParam().milestones);
    EXPECT_EQ(Names(m_Recorder.socialEvents), GetParam().milestones);
    const std::vector<std::string> events = EngineEvents();
    // The milestone is sent once, but each play still has its own end event.
    EXPECT_EQ(static_cast<std::size_t>(std::count(events.begin(), events.end(), "mission_end")),
              GetParam().plays.size());
    for (const char* milestone : {"Finish_mission_1", "Finish_mission_1_hard", "Finish_mission_3"})
    {
        SCOPED_TRACE(milestone);
        const bool sent = std::find(GetParam().milestones.begin(), GetParam().milestones.end(), milestone) !=
                          GetParam().milestones.end();
        // The flags of the milestones that were not sent are checked too: a mission must not mark
        // one that belongs to another mission or difficulty.
        EXPECT_EQ(m_Device.preferences.GetInt(milestone, 0) == 1, sent);
        EXPECT_EQ(std::find(events.begin(), events.end(), milestone) == events.end(), true)
            << "milestones go to the light destinations only";
    }
}

// The first mission has a milestone for each difficulty, the third for Normal only and the second
// none. Winning is not needed: the first case sends its milestone at the lost play and nothing at
// the won one, and the Hard one is sent after a loss.
INSTANTIATE_TEST_SUITE_P(
    Missions, MissionMilestoneTest,
    ::testing::Values(
        MilestoneCase{"FirstMissionLostThenWon",
                      {{1, zentu::Mission::Difficulty::Normal, false}, {1, zentu::Mission::Difficulty::Normal, true}},
                      {"Finish_mission_1"}},
        MilestoneCase{"ThirdMissionNormal", {{3, zentu::Mission::Difficulty::Normal, true}}, {"Finish_mission_3"}},
        MilestoneCase{"FirstMissionHard", {{1, zentu::Mission::Difficulty::Hard, false}}, {"Finish_mission_1_hard"}},
        MilestoneCase{"SecondMissionNormal", {{2, zentu::Mission::Difficulty::Normal, true}}, {}},
        MilestoneCase{"ThirdMissionHard", {{3, zentu::Mission::Difficulty::Hard, true}}, {}}),
    [](const ::testing::TestParamInfo<MilestoneCase>& tested) { return std::string(tested.param.name); });

TEST_F(MissionInfoTest, AMilestoneSentIsKeptInThePreferencesAcrossARestart)
{
    // Has to be set before the start, which then builds the game on the SQLite store. Each start
    // closes that store and opens its file again, so the flag can reach the second run only
    // through the file.
    m_RealPreferences = true;
    StartMissionGame();
    Play(1, Difficulty::Normal, true);
    ASSERT_EQ(Names(m_Recorder.socialEvents), std::vector<std::string>{"Finish_mission_1"});

    StartMissionGame();
    Play(1, Difficulty::Normal, false);
    Play(3, Difficulty::Normal, true);
    EXPECT_EQ(Names(m_Recorder.socialEvents), std::vector<std::string>{"Finish_mission_3"})
        << "the first mission's flag outlived the restart; the third's was still to send";
    // Reads the file through a second store while the game's own is still open, so the flag has to
    // be written by now and not only when the game closes.
    EXPECT_EQ(engine::SqlitePreferences(m_Device.dataFolder).GetInt("Finish_mission_1", 0), 1);
}

} // namespace
