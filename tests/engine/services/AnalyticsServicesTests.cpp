/*
 * Checks the way of an analytics event from its typed parameters to a line of JSON in the data
 * folder. AnalyticsParameters keeps keys in order together with the kind of each value, and
 * AnalyticsServices offers one object per destination. Destinations that are switched on append to
 * the same file, and those that are off take the same calls and write nothing. The tests that look
 * at the file do so only after the services object is gone.
 */
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "engine/platform/DataFolder.h"
#include "engine/serial/Json.h"
#include "engine/services/AnalyticsValue.h"
#include "engine/services/JsonLinesAnalytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Gives the keys in iteration order, so that the order itself can be compared with a list.
std::vector<std::string> Keys(const engine::AnalyticsParameters& parameters)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : parameters)
        keys.push_back(key);
    return keys;
}

TEST(AnalyticsParameters, KeepTheOrderKeysWereFirstAddedIn)
{
    // The integer type is spelled out because it is part of the value: Int32 and Int64 are
    // different kinds.
    engine::AnalyticsParameters parameters{{"event_timestamp", std::int64_t{0}}, {"player_id", std::string("p-1")}};
    parameters.Set("session_id", std::string("s"));
    // Set on a key that exists replaces the 0 and leaves the key in first place.
    parameters.Set("event_timestamp", std::int64_t{1735689600});

    EXPECT_EQ(Keys(parameters), (std::vector<std::string>{"event_timestamp", "player_id", "session_id"}))
        << "a replaced value keeps its place";
    EXPECT_EQ(*parameters.Find("event_timestamp"), engine::AnalyticsValue(std::int64_t{1735689600}));

    EXPECT_TRUE(parameters.Remove("event_timestamp"));
    // The second removal finds nothing and says so by returning false.
    EXPECT_FALSE(parameters.Remove("event_timestamp"));
    parameters.Set("event_timestamp", std::int64_t{5});
    EXPECT_EQ(Keys(parameters), (std::vector<std::string>{"player_id", "session_id", "event_timestamp"}))
        << "a key added again after its removal goes last";
}

// Add throws on a key that exists, where Set would replace its value.
TEST(AnalyticsParameters, AddingAKeyTwiceIsRefusedNamingIt)
{
    engine::AnalyticsParameters parameters;
    parameters.Add("player_id", std::string("p-1"));
    try
    {
        parameters.Add("player_id", std::string("p-2"));
        // Reached only when Add did not throw. FAIL leaves the test at once, so the checks below
        // are not run.
        FAIL() << "a repeated key was added";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_NE(std::string(error.what()).find("'player_id'"), std::string::npos) << error.what();
    }
    // The refused call must leave the first value and the count as they were.
    EXPECT_EQ(*parameters.Find("player_id"), engine::AnalyticsValue(std::string("p-1")));
    EXPECT_EQ(parameters.size(), 1u);
}

TEST(AnalyticsValue, TextAndTypeNameOfEveryKind)
{
    struct Case
    {
        engine::AnalyticsValue value;
        const char* text;
        const char* type;
    };
    // The type names and the capitals in True and False match those of .NET. The fractions are
    // exact in binary, so their texts are short.
    const Case cases[] = {
        {std::string("Normal-1-1-1"), "Normal-1-1-1", "String"},
        {std::int32_t{-12}, "-12", "Int32"},
        {std::int64_t{1735689600123}, "1735689600123", "Int64"},
        {0.5f, "0.5", "Single"},
        {2.25, "2.25", "Double"},
        {true, "True", "Boolean"},
        {false, "False", "Boolean"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::AnalyticsValueText(c.value), c.text);
        EXPECT_EQ(engine::AnalyticsValueTypeName(c.value), c.type);
    }
}

class AnalyticsFileTest : public ::testing::Test
{
protected:
    // Each line is parsed by itself, so an event spread over two lines would fail here. A file
    // that does not exist gives an empty list.
    std::vector<engine::Json> Lines() const
    {
        std::vector<engine::Json> lines;
        std::ifstream file(m_Data.Path() / std::string(engine::JsonLinesAnalytics::FileName));
        std::string line;
        while (std::getline(file, line))
            lines.push_back(engine::Json::parse(line));
        return lines;
    }

    // Must stay above m_Folder, whose initialiser uses its path: members are initialised in the
    // order they are declared.
    tests::TempDir m_Data;
    engine::DataFolder m_Folder{m_Data.Path()};
};

TEST_F(AnalyticsFileTest, DestinationsThatAreOnWriteOneTypedLineEachAndTheOthersNothing)
{
    // Destinations not set here have to be off by default, which the crash report and social calls
    // below rely on.
    engine::AppSettings::AnalyticsDestinations on;
    on.engineAnalytics = true;
    on.attribution = true;
    {
        // The inner block destroys the services before the file is read, so the checks do not
        // depend on when lines reach the disk.
        engine::AnalyticsServices services(on, m_Folder);
        // One value of each of five kinds, to show that numbers and booleans are written as such
        // and not as text.
        const engine::AnalyticsParameters parameters{{"player_id", std::string("p-1")},
                                                     {"energy_left", std::int32_t{20}},
                                                     {"event_timestamp", std::int64_t{1735689600}},
                                                     {"loading_time", 1.5f},
                                                     {"finished", true}};
        EXPECT_EQ(services.EngineAnalytics().SendCustomEvent("session_start", &parameters),
                  engine::AnalyticsStatus::Ok);
        // No map at all is passed as a null pointer and is written as null, which keeps it apart
        // from an empty map.
        services.EngineAnalytics().SendCustomEvent("no_map", nullptr);
        engine::AttributionEvent event("Finish_mission_1");
        event.SetNumber("level", 2.0);
        services.Attribution().Send(event);
        // Off: nothing written, and the social SDK never starts.
        services.CrashReports().LogCustomEvent("session_start", &parameters);
        bool initialised = false;
        // While the destination is off the callback must not run, so code waiting for the social
        // SDK to start is never told that it did.
        services.Social().Initialize([&] { initialised = true; }, nullptr);
        EXPECT_FALSE(initialised);
        EXPECT_FALSE(services.Social().IsInitialized());
        services.Social().LogAppEvent("x", std::nullopt, nullptr);
    }

    const auto lines = Lines();
    // Five events were sent. The two for engine analytics and the one for attribution are written,
    // and the crash report and social ones are not.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["destination"], "engineAnalytics");
    EXPECT_EQ(lines[0]["name"], "session_start");
    EXPECT_EQ(lines[0]["parameters"].dump(),
              R"({"player_id":"p-1","energy_left":20,"event_timestamp":1735689600,"loading_time":1.5,"finished":true})")
        << "the keys in order, each value of its own kind";
    // Only the kind is checked, since the time differs from run to run.
    EXPECT_TRUE(lines[0]["time"].is_number_integer());
    EXPECT_TRUE(lines[1]["parameters"].is_null()) << "an event without a map";
    EXPECT_EQ(lines[2]["destination"], "attribution");
    EXPECT_EQ(lines[2]["parameters"]["level"], 2.0);

    const auto mode = std::filesystem::status(m_Data.Path() / std::string(engine::JsonLinesAnalytics::FileName))
                          .permissions();
    // The mask keeps the read, write and execute bits. What remains must be reading and writing
    // for the owner alone, mode 600.
    EXPECT_EQ(mode & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(AnalyticsFileTest, ALaterRunAppendsAndTheFileSocialSdkStartsAtOnce)
{
    engine::AppSettings::AnalyticsDestinations on;
    on.socialNetwork = true;
    on.crashReports = true;
    // Each round builds its own services on the same folder, as two starts of the program would.
    for (int run = 0; run < 2; ++run)
    {
        engine::AnalyticsServices services(on, m_Folder);
        bool initialised = false;
        services.Social().Initialize([&] { initialised = true; }, nullptr);
        // Checked straight after the call, so the callback must have run before Initialize
        // returned.
        EXPECT_TRUE(initialised);
        ASSERT_TRUE(services.Social().IsInitialized());
        // Empty until the callback assigns it, which tells a callback that never ran from a result
        // without an error.
        std::optional<engine::ISocialSdk::AppLinkResult> link;
        services.Social().FetchDeferredAppLink([&](const auto& result) { link = result; });
        ASSERT_TRUE(link);
        EXPECT_FALSE(link->error);
        const engine::AnalyticsParameters item{{"item_id", std::string("h1-w1")}};
        services.Social().LogAppEvent("Upgrade_item_to_level_2", std::nullopt, &item);
        EXPECT_EQ(services.EngineAnalytics().SendCustomEvent("off", nullptr), engine::AnalyticsStatus::Ok)
            << "a destination that is off takes the event quietly";
    }

    const auto lines = Lines();
    // One line per run, from LogAppEvent. Starting the SDK and fetching the link write nothing,
    // and crash reports are on but were sent no event.
    ASSERT_EQ(lines.size(), 2u) << "the second run appends";
    for (const auto& line : lines)
    {
        EXPECT_EQ(line["destination"], "socialNetwork");
        EXPECT_EQ(line["call"], "appEvent");
        EXPECT_EQ(line["parameters"]["item_id"], "h1-w1");
    }
}

TEST_F(AnalyticsFileTest, EveryDestinationOffMakesNoFile)
{
    {
        // The empty braces leave each destination at its default, which is off.
        engine::AnalyticsServices services({}, m_Folder);
        services.EngineAnalytics().SendCustomEvent("session_start", nullptr);
        services.CrashReports().LogCustomEvent("session_start", nullptr);
    }
    // Even an empty file would fail this, so the file may not be created ahead of need.
    EXPECT_FALSE(std::filesystem::exists(m_Data.Path() / std::string(engine::JsonLinesAnalytics::FileName)));
}

TEST_F(AnalyticsFileTest, AFileThatCannotBeOpenedIsLoggedOnceAndEventsAreDropped)
{
    // A folder takes the place of the file, so opening it for writing fails whatever rights the
    // user running the test has.
    std::filesystem::create_directories(m_Data.Path() / std::string(engine::JsonLinesAnalytics::FileName));
    // Created before the services, so an error is caught whether the file is opened at
    // construction or at the first event.
    tests::CapturedLog log;
    engine::AppSettings::AnalyticsDestinations on;
    on.engineAnalytics = true;
    engine::AnalyticsServices services(on, m_Folder);
    // The caller still gets Ok although the event is dropped; only the log tells of the failure.
    EXPECT_EQ(services.EngineAnalytics().SendCustomEvent("a", nullptr), engine::AnalyticsStatus::Ok);
    // A second event after the failure must not log again, hence the single error below.
    services.EngineAnalytics().SendCustomEvent("b", nullptr);
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.ContainsError("cannot be opened"));
}

} // namespace
