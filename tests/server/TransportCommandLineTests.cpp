/*
 * Checks how a list of arguments becomes a ServerCommandLine, or is refused with a reason. The
 * tests go through one helper that returns an empty optional on refusal and puts the reason in a
 * string. They cover the defaults, the full set of options, the accepted loopback hosts, the
 * refused lines and the usage text.
 */
#include "server/ServerCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using zentu::server::ServerCommandLine;

// Lets the tests write the arguments as a braced list. The views do not own their text, which is
// fine for string literals as they live as long as the program.
std::optional<ServerCommandLine> Parse(const std::vector<std::string_view>& arguments, std::string& error)
{
    return ServerCommandLine::Parse(arguments, error);
}

TEST(ServerCommandLineParse, NoArgumentsGiveTheDefaults)
{
    std::string error;
    const std::optional<ServerCommandLine> line = Parse({}, error);
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->host, "127.0.0.1");
    EXPECT_EQ(line->port, ServerCommandLine::DefaultPort);
    EXPECT_EQ(line->game.databasePath, ":memory:");
    // Kept beside the seed itself, so that a seed left out can be told from one that was passed.
    EXPECT_FALSE(line->game.seedGiven);
    EXPECT_FALSE(line->testMode);
    EXPECT_TRUE(line->tlsCertificateFile.empty());
}

// The values all differ, so one stored in the wrong field would show.
TEST(ServerCommandLineParse, EveryOptionIsRead)
{
    std::string error;
    // --test-mode and --adopt-unknown-tokens take no value, so the word after each is read as the
    // next option. Both TLS options are present because one alone is refused.
    const std::optional<ServerCommandLine> line = Parse({"--host",      "::1",
                                                         "--port",      "0",
                                                         "--db",        "a.db",
                                                         "--content",   "c",
                                                         "--sheets",    "s",
                                                         "--variant",   "v2",
                                                         "--seed",      "18446744073709551615",
                                                         "--test-mode", "--adopt-unknown-tokens",
                                                         "--log",       "l.txt",
                                                         "--bundles",   "b",
                                                         "--tls-cert",  "c.pem",
                                                         "--tls-key",   "k.pem"},
                                                        error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->host, "::1");
    // Zero is a valid port here; by socket convention it lets the system choose a free one.
    EXPECT_EQ(line->port, 0);
    EXPECT_EQ(line->game.databasePath, "a.db");
    EXPECT_EQ(line->game.contentDir, "c");
    EXPECT_EQ(line->game.sheetsDir, "s");
    EXPECT_EQ(line->game.variant, "v2");
    // The largest 64-bit unsigned number, 2^64 - 1, which a signed 64-bit parse could not hold.
    EXPECT_EQ(line->game.seed, 18446744073709551615ull);
    EXPECT_TRUE(line->game.seedGiven);
    EXPECT_TRUE(line->game.adoptUnknownTokens);
    EXPECT_TRUE(line->testMode);
    EXPECT_EQ(line->logFile, "l.txt");
    EXPECT_EQ(line->bundlesFolder, "b");
    EXPECT_EQ(line->tlsCertificateFile, "c.pem");
    EXPECT_EQ(line->tlsKeyFile, "k.pem");
}

TEST(ServerCommandLineParse, LoopbackHostsAreAcceptedInTheirListeningForm)
{
    // Pairs of what is typed and what is stored: localhost becomes an address and [::1] loses its
    // brackets, while other 127.x.x.x addresses stay as given.
    const std::pair<const char*, const char*> hosts[] = {
        {"127.0.0.1", "127.0.0.1"}, {"127.0.0.2", "127.0.0.2"}, {"localhost", "127.0.0.1"}, {"[::1]", "::1"}};
    for (const auto& [given, listened] : hosts)
    {
        SCOPED_TRACE(given);
        std::string error;
        const std::optional<ServerCommandLine> line = Parse({"--host", given}, error);
        // A refused host ends the whole test here, so the hosts after it are not tried.
        ASSERT_TRUE(line) << error;
        EXPECT_EQ(line->host, listened);
    }
}

TEST(ServerCommandLineParse, ABadLineIsRefusedWithWhatIsWrong)
{
    const struct
    {
        const char* name;
        std::vector<std::string_view> arguments;
        // A part of the message, not all of it, so the wording around it may change.
        const char* reason;
    } cases[] = {
        {"UnknownOption", {"--fast"}, "unknown option '--fast'"},
        {"PortNotANumber", {"--port", "http"}, "--port"},
        {"PortTooLarge", {"--port", "65536"}, "--port"},
        {"NegativePort", {"--port", "-1"}, "--port"},
        {"PortWithoutValue", {"--port"}, "--port needs"},
        {"NegativeSeed", {"--seed", "-3"}, "--seed"},
        {"EmptyDatabase", {"--db", ""}, "--db needs"},
        {"CertificateWithoutKey", {"--tls-cert", "c.pem"}, "go together"},
        {"KeyWithoutCertificate", {"--tls-key", "k.pem"}, "go together"},
        {"AnyAddress", {"--host", "0.0.0.0"}, "loopback"},
        {"LanAddress", {"--host", "192.168.1.20"}, "loopback"},
        {"AnyIpv6Address", {"--host", "::"}, "loopback"},
        {"HostName", {"--host", "example.com"}, "loopback"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        // EXPECT and not ASSERT, so one failing case does not hide the ones after it.
        EXPECT_FALSE(Parse(c.arguments, error).has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ServerCommandLineUsage, ListsEveryOption)
{
    const std::string usage = ServerCommandLine::Usage();
    // rfind with position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(usage.rfind("Usage: zentu-server", 0), 0u);
    // The list is written by hand: a new option is checked only once it is added here.
    for (const char* option :
         {"--host", "--port", "--db", "--content", "--sheets", "--variant", "--seed", "--test-mode",
          "--adopt-unknown-tokens", "--bundles", "--log", "--tls-cert", "--tls-key", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
