/*
 * Reads the application settings from JSON and checks what comes out: the fields of a good file,
 * the defaults for what is left out and the message for what is refused. GoodSettings() is the
 * base that tests change, dump to text and parse again. ParseAppSettings() takes the text and the
 * file name to show in messages, while ReadAppSettings() takes a path. Either way the result holds
 * settings or an error. Where a password is involved, tests also check that its value is not
 * repeated in errors or warnings.
 */
#include "engine/content/AppSettings.h"

#include "engine/content/Resources.h"
#include "engine/serial/Json.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace
{

// Must be the same text as guestPassword in GoodSettings(): the malformed cases search the error
// for it, and with another value that search would prove nothing.
constexpr const char* TestPassword = "test-guest-secret";

// A complete, valid settings document; the malformed cases each change one thing in it.
engine::Json GoodSettings()
{
    // Staging is current though it comes second, so a lookup that took the first environment would
    // fail. Local may use plain http because its host is a loopback address. Two analytics flags
    // are absent, which lets the good-file test check their default.
    return engine::Json::parse(R"({
        "environments": [
            {"name": "Local", "url": "http://127.0.0.1:8731", "isProduction": false, "isLocalhost": true},
            {"name": "Staging", "url": "https://staging.example.org/api", "isProduction": false,
             "isLocalhost": false}
        ],
        "currentEnvironment": "Staging",
        "clientVersion": "0.1.0",
        "guestPassword": "test-guest-secret",
        "pinnedCertificatePem": "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n",
        "assetBundleServerUrl": "http://127.0.0.1:8731/bundles/",
        "analytics": {"engineAnalytics": true, "crashReports": true}
    })");
}

// The content as it lies in the source tree, used by the one test that looks at the real settings.
std::filesystem::path SourceContentRoot()
{
    return std::filesystem::path(ZENTU_SOURCE_DIR) / "content";
}

TEST(AppSettings, AGoodFileGivesEveryField)
{
    tests::ResourcesTestContent content;
    // Written to disk because this test goes through ReadAppSettings(); the tests with changed
    // documents hand their text straight to the parser.
    content.Write("Settings/App.json", GoodSettings().dump(4));

    const engine::AppSettingsReadResult result = engine::ReadAppSettings(content.Root() / engine::AppSettingsPath);

    ASSERT_TRUE(result.settings) << result.error;
    EXPECT_TRUE(result.error.empty());
    const engine::AppSettings& settings = *result.settings;
    ASSERT_EQ(settings.environments.size(), 2u);
    EXPECT_EQ(settings.environments[0].name, "Local");
    EXPECT_EQ(settings.environments[0].url, "http://127.0.0.1:8731");
    EXPECT_TRUE(settings.environments[0].isLocalhost);
    EXPECT_FALSE(settings.environments[1].isLocalhost);
    EXPECT_EQ(settings.clientVersion, "0.1.0");
    EXPECT_EQ(settings.guestPassword, TestPassword);
    EXPECT_NE(settings.pinnedCertificatePem.find("MIIB"), std::string::npos);
    EXPECT_EQ(settings.assetBundleServerUrl, "http://127.0.0.1:8731/bundles/");
    ASSERT_NE(settings.CurrentEnvironment(), nullptr);
    EXPECT_EQ(settings.CurrentEnvironment()->url, "https://staging.example.org/api");
    EXPECT_FALSE(settings.safeArea) << "none authored: the whole window";
    EXPECT_TRUE(settings.analytics.engineAnalytics);
    EXPECT_TRUE(settings.analytics.crashReports);
    EXPECT_FALSE(settings.analytics.attribution) << "a destination left out is off";
    EXPECT_FALSE(settings.analytics.socialNetwork);
}

TEST(AppSettings, WithoutAnalyticsEveryDestinationIsOff)
{
    engine::Json document = GoodSettings();
    // The whole member goes, not just its flags, and the file must still be valid without it.
    document.erase("analytics");

    const auto result = engine::ParseAppSettings(document.dump(), "Settings/App.json");

    ASSERT_TRUE(result.settings) << result.error;
    const auto& on = result.settings->analytics;
    EXPECT_FALSE(on.engineAnalytics || on.attribution || on.crashReports || on.socialNetwork);
}

TEST(AppSettings, ADesktopSafeAreaIsRead)
{
    engine::Json document = GoodSettings();
    // The list is x, y, width and height: Min() gives back the first two and Size() the last two.
    // The 1080.5 shows that fractions are kept, and a float holds it exactly, so comparing for
    // equality works.
    document["safeArea"] = engine::Json::parse("[88, 0, 2224, 1080.5]");

    const auto result = engine::ParseAppSettings(document.dump(), "Settings/App.json");

    ASSERT_TRUE(result.settings) << result.error;
    ASSERT_TRUE(result.settings->safeArea);
    EXPECT_EQ(result.settings->safeArea->Min(), (engine::Vector2{88.0f, 0.0f}));
    EXPECT_EQ(result.settings->safeArea->Size(), (engine::Vector2{2224.0f, 1080.5f}));
}

TEST(AppSettings, TheShippedFileReadsCleanlyAndAgreesWithTheBundleAddressText)
{
    tests::CapturedLog log;

    const auto result = engine::ReadAppSettings(SourceContentRoot() / engine::AppSettingsPath);

    ASSERT_TRUE(result.settings) << result.error;
    // Checked before the resources are opened below, so only messages from reading the settings
    // count.
    EXPECT_TRUE(log.Entries().empty()) << "no warnings about the shipped settings";
    const auto* environment = result.settings->CurrentEnvironment();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->name, "Local");
    EXPECT_FALSE(result.settings->guestPassword.empty());
    const auto& analytics = result.settings->analytics;
    EXPECT_TRUE(analytics.engineAnalytics && analytics.attribution && analytics.crashReports &&
                analytics.socialNetwork)
        << "local play writes every destination to the analytics file";

    // The bundle address is kept twice, in the settings and in a text asset of its own, so the two
    // must be changed together.
    engine::Resources resources(SourceContentRoot());
    const auto bundleAddress = resources.LoadText("AssetBundleServerURL");
    ASSERT_TRUE(bundleAddress);
    // Cuts the line end off the text. If it were all blanks, find_last_not_of would give npos,
    // npos + 1 would wrap to 0, and the comparison would be with an empty string.
    EXPECT_EQ(bundleAddress->substr(0, bundleAddress->find_last_not_of(" \r\n") + 1),
              result.settings->assetBundleServerUrl);
}

TEST(AppSettings, AMissingFileIsAnErrorNamingIt)
{
    tests::ResourcesTestContent content;

    // Nothing was written to this folder, so the read fails on opening, before there is any JSON
    // to judge.
    const auto result = engine::ReadAppSettings(content.Root() / "Settings" / "Nope.json");

    EXPECT_FALSE(result.settings);
    EXPECT_NE(result.error.find("Nope.json: the settings file cannot be opened"), std::string::npos) << result.error;
}

struct MalformedSettings
{
    const char* name;
    // Changes the document in place, or replaces it whole as NotAnObject does.
    std::function<void(engine::Json&)> damage;
    const char* error; // what the message says after the file name
};

void PrintTo(const MalformedSettings& malformed, std::ostream* out)
{
    *out << malformed.name;
}

class AppSettingsMalformedTest : public ::testing::TestWithParam<MalformedSettings>
{
};

TEST_P(AppSettingsMalformedTest, IsRefusedWithAMessageNamingTheFileAndTheMember)
{
    const MalformedSettings& malformed = GetParam();
    // A fresh document for each case, so the damage of one does not carry into the next.
    engine::Json document = GoodSettings();
    malformed.damage(document);

    const auto result = engine::ParseAppSettings(document.dump(), "Settings/App.json");

    EXPECT_FALSE(result.settings);
    // Starting at 0, rfind can match only at the very beginning, so this tests for a prefix.
    EXPECT_EQ(result.error.rfind("Settings/App.json: ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(malformed.error), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find(TestPassword), std::string::npos) << "the password is never shown";
}

// TwoEnvironmentsOneName also leaves currentEnvironment naming nothing, as Staging is gone, yet
// the message expected is the one about the duplicate. PlainHttpToALookalikeHost starts like a
// loopback address but is another host, so comparing only the start would let it through. BadPort
// uses 99999, above the highest port, 65535. A safe area needs four numbers and a width above
// zero: three numbers and a width of 0 get the same message, while text in the list is reported by
// its index, 1. BundleAddressWithoutSlash differs from the good address in its last character
// only.
INSTANTIATE_TEST_SUITE_P(
    AppSettings, AppSettingsMalformedTest,
    ::testing::Values(
        MalformedSettings{"NotAnObject", [](engine::Json& d) { d = engine::Json::array(); },
                          "the settings must be a JSON object, found a list"},
        MalformedSettings{"MissingVersion", [](engine::Json& d) { d.erase("clientVersion"); },
                          "clientVersion: missing member"},
        MalformedSettings{"MissingEnvironments", [](engine::Json& d) { d.erase("environments"); },
                          "environments: missing member"},
        MalformedSettings{"NoEnvironment", [](engine::Json& d) { d["environments"] = engine::Json::array(); },
                          "environments: at least one environment is needed"},
        MalformedSettings{"EnvironmentFlagIsText", [](engine::Json& d) { d["environments"][1]["isProduction"] = "no"; },
                          "environments[1].isProduction: expected true or false, found text"},
        MalformedSettings{"EnvironmentWithoutUrl", [](engine::Json& d) { d["environments"][0].erase("url"); },
                          "environments[0].url: missing member"},
        MalformedSettings{"TwoEnvironmentsOneName", [](engine::Json& d) { d["environments"][1]["name"] = "Local"; },
                          "environments[1].name: 'Local' names two environments"},
        MalformedSettings{"CurrentNamesNoEnvironment", [](engine::Json& d) { d["currentEnvironment"] = "Prod"; },
                          "currentEnvironment: 'Prod' names no environment (there are: Local, Staging)"},
        MalformedSettings{"FtpAddress", [](engine::Json& d) { d["environments"][0]["url"] = "ftp://127.0.0.1"; },
                          "environments[0].url: 'ftp://127.0.0.1' is neither an http nor an https address"},
        MalformedSettings{"PlainHttpToTheInternet",
                          [](engine::Json& d) { d["environments"][1]["url"] = "http://staging.example.org"; },
                          "environments[1].url: 'http://staging.example.org' uses plain http"},
        MalformedSettings{"PlainHttpToALookalikeHost",
                          [](engine::Json& d) { d["environments"][0]["url"] = "http://127.0.0.1.example.org"; },
                          "uses plain http for a host that is not a loopback address"},
        MalformedSettings{"BadPort", [](engine::Json& d) { d["environments"][0]["url"] = "http://127.0.0.1:99999"; },
                          "has a port that is not a number from 1 to 65535"},
        MalformedSettings{"PasswordIsANumber", [](engine::Json& d) { d["guestPassword"] = 804; },
                          "guestPassword: expected text, found a number"},
        MalformedSettings{"EmptyPassword", [](engine::Json& d) { d["guestPassword"] = ""; },
                          "guestPassword: must not be empty"},
        MalformedSettings{"VersionWithASlash", [](engine::Json& d) { d["clientVersion"] = "0.1/../x"; },
                          "clientVersion: must be non-empty and hold only"},
        MalformedSettings{"CertificateIsNotPem", [](engine::Json& d) { d["pinnedCertificatePem"] = "abc"; },
                          "pinnedCertificatePem: is not a PEM certificate"},
        MalformedSettings{"BundleAddressWithoutSlash",
                          [](engine::Json& d) { d["assetBundleServerUrl"] = "http://127.0.0.1:8731/bundles"; },
                          "assetBundleServerUrl: 'http://127.0.0.1:8731/bundles' must end in \"/\""},
        MalformedSettings{"SafeAreaOfThreeNumbers", [](engine::Json& d) { d["safeArea"] = {0, 0, 100}; },
                          "safeArea: expected [x, y, width, height]"},
        MalformedSettings{"SafeAreaOfNoWidth", [](engine::Json& d) { d["safeArea"] = {0, 0, 0, 100}; },
                          "safeArea: expected [x, y, width, height]"},
        MalformedSettings{"SafeAreaWithText", [](engine::Json& d) { d["safeArea"] = {0, "top", 10, 100}; },
                          "safeArea[1]: expected a number, found text"},
        MalformedSettings{"AnalyticsIsAList", [](engine::Json& d) { d["analytics"] = engine::Json::array(); },
                          "analytics: expected an object, found a list"},
        MalformedSettings{"AnalyticsFlagIsText", [](engine::Json& d) { d["analytics"]["attribution"] = "yes"; },
                          "analytics.attribution: expected true or false, found text"}),
    [](const ::testing::TestParamInfo<MalformedSettings>& testCase) { return std::string(testCase.param.name); });

TEST(AppSettings, DamagedJsonIsRefusedSayingWhere)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"MissingValue", "{\n  \"clientVersion\": \"0.1.0\",\n  \"guestPassword\": }", "line 3"},
        {"NumberTooLarge", "{\"environments\": [], \"clientVersion\": 1e999}", "1e999"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = engine::ParseAppSettings(c.text, "custom.json");

        EXPECT_FALSE(result.settings);
        EXPECT_EQ(result.error.rfind("custom.json: unreadable JSON", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.where), std::string::npos) << result.error;
    }
}

TEST(AppSettings, AnUnterminatedPasswordIsNotQuotedInTheError)
{
    // The text ends inside the password, so a message quoting what was read last would show it.
    // The error is expected to give a byte position.
    const auto result = engine::ParseAppSettings(R"({"guestPassword": "test-guest-secret)", "Settings/App.json");

    EXPECT_FALSE(result.settings);
    EXPECT_NE(result.error.find("unreadable JSON at byte"), std::string::npos) << result.error;
    // Searches for a part of the password, so a message that quotes only its end is caught as
    // well.
    EXPECT_EQ(result.error.find("guest-secret"), std::string::npos) << result.error;
}

TEST(AppSettings, UnknownMembersAreWarnedAboutAndIgnored)
{
    tests::CapturedLog log;
    engine::Json document = GoodSettings();
    // Added beside the correct guestPassword, so the document stays complete and the settings are
    // still expected.
    document["guestPasword"] = "typo";

    const auto result = engine::ParseAppSettings(document.dump(), "Settings/App.json");

    ASSERT_TRUE(result.settings) << result.error;
    EXPECT_TRUE(log.ContainsWarning("Settings/App.json: guestPasword: unknown member, ignored"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "typo")) << "the value of a misspelt secret is not shown";
}

} // namespace
