/*
 * Runs argument lists through zentu::ParseCommandLine and checks what comes back: an optional set
 * of options and an error text. Accepted lists are checked field by field. Refused lists are rows
 * of a parameter table that share one test body, which expects no options and an error holding the
 * row's fragment.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <string_view>
#include <vector>

namespace
{

// The braced lists in the tests become this vector. Its views point at string literals, so the
// result can be read after the vector has gone.
zentu::CommandLineResult Parse(std::vector<std::string_view> arguments)
{
    return zentu::ParseCommandLine(arguments);
}

TEST(CommandLine, EveryDocumentedOptionIsRead)
{
    const auto result = Parse({"--headless", "--server", "http://127.0.0.1:8080", "--data-dir", "/tmp/d", "--content",
                               "content", "--frames", "120", "--autoplay", "--log", "run.log", "--screenshot",
                               "shot.png", "--at", "2.5", "--settings", "s.json", "--realtime"});
    // This must stop the test on failure, because the next line dereferences the optional.
    ASSERT_TRUE(result.options) << result.error;
    const zentu::CommandLineOptions& o = *result.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.autoplay);
    EXPECT_TRUE(o.realtime);
    EXPECT_EQ(o.serverUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.contentDir, "content");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.logFile, "run.log");
    EXPECT_EQ(o.screenshotFile, "shot.png");
    // With value_or a missing time fails as 0.0 against 2.5 instead of reading an empty optional.
    EXPECT_DOUBLE_EQ(o.screenshotAtSeconds.value_or(0.0), 2.5);
    EXPECT_EQ(o.settingsFile, "s.json");
    // The one limit left out above: --frames and --seconds together are refused, as the BothLimits
    // case shows.
    EXPECT_FALSE(o.seconds);
}

TEST(CommandLine, NoArgumentsMeansAWindowedRunWithoutLimit)
{
    const auto result = Parse({});
    ASSERT_TRUE(result.options);
    EXPECT_FALSE(result.options->headless);
    EXPECT_FALSE(result.options->frames);
    EXPECT_FALSE(result.options->seconds);
}

struct RefusedCase
{
    const char* name;
    std::vector<std::string_view> arguments;
    // A fragment of the error, not always the option that was passed: --screenshot alone must be
    // answered with the missing --at.
    const char* errorMentions;
};

void PrintTo(const RefusedCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedCommandLine, IsRefusedWithAReasonNamingTheOption)
{
    const RefusedCase& c = GetParam();
    const auto result = zentu::ParseCommandLine(c.arguments);
    EXPECT_FALSE(result.options);
    EXPECT_NE(result.error.find(c.errorMentions), std::string::npos) << result.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCommandLine,
                         ::testing::Values(RefusedCase{"UnknownFlag", {"--fly"}, "--fly"},
                                           RefusedCase{"MissingValue", {"--frames"}, "--frames"},
                                           RefusedCase{"ZeroFrames", {"--frames", "0"}, "--frames"},
                                           RefusedCase{"NegativeSeconds", {"--seconds", "-3"}, "--seconds"},
                                           RefusedCase{"TextForANumber", {"--frames", "ten"}, "--frames"},
                                           RefusedCase{"TrailingJunk", {"--seconds", "2s"}, "--seconds"},
                                           RefusedCase{"BothLimits", {"--frames", "10", "--seconds", "1"}, "together"},
                                           RefusedCase{"ScreenshotWithoutTime", {"--screenshot", "a.png"}, "--at"},
                                           RefusedCase{"EmptyServer", {"--server", ""}, "--server"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& testInfo) {
                             // GoogleTest builds the test's name from this, so each case name must
                             // be unique and hold only letters, digits or underscores.
                             return std::string(testInfo.param.name);
                         });

TEST(CommandLine, SecondsAreReadWithAPointWhateverTheLocale)
{
    const auto result = Parse({"--seconds", "1.5"});
    ASSERT_TRUE(result.options);
    EXPECT_DOUBLE_EQ(*result.options->seconds, 1.5);
}

} // namespace
