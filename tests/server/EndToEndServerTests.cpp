/*
 * Starts the server program with chosen options, drives it over HTTP or raw sockets, and judges it
 * by its replies, exit code, output, log and files. A typical test starts a ServerProcess, points
 * an HttpTestClient at its base URL, registers a guest to get a token, uses the token in further
 * requests and ends with Stop. Tests on the plain fixture start servers of their own, so accounts,
 * faults and journals do not carry over. The parameterized fault suite shares one server instead,
 * so each case first clears the faults and measures accounts as a difference. Faults and the
 * journal are reached through routes under /__test, which answer only with --test-mode.
 */
#include "server/FormCodec.h"
#include "server/HttpListener.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestCertificate.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using tests::HttpResult;
using tests::HttpTestClient;
using tests::ServerProcess;
using zentu::server::FormFields;

// Puts the test content folder ahead of the given options, so {"--port", "0"} becomes
// {"--content", folder, "--port", "0"}. The vector is taken by value, so the caller's list stays
// as it was. Cases that name their own content folder must not go through here, or the option
// would be given twice.
std::vector<std::string> WithContent(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"--content", ZENTU_TEST_DATA_DIR});
    return arguments;
}

// Appends the four fields that the game requests here have in common after the request's own, so
// {password} goes out as password, clientVersion, variant, timestamp, token. Without a second
// argument the token is sent empty, which suits requests made before there is an account.
FormFields GameFields(FormFields own, const std::string& token = "")
{
    own.insert(own.end(), {{"clientVersion", "0.1.0"}, {"variant", ""}, {"timestamp", "0"}, {"token", token}});
    return own;
}

// A file that cannot be opened gives an empty string, not an error. A test that only checks that
// some text is absent would then pass for nothing, so it should also look for text that must be
// there.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A guest account as the client makes one.
struct Guest
{
    std::string token;
    std::string hashedId;
    std::string playerId;
};

// Makes two requests: register gives the token and hashedId, then getplayerdata with that token
// gives the playerId. The checks are EXPECT and not ASSERT because a googletest ASSERT can only
// return from a void function, so after a failed check the caller still gets a Guest, with the
// missing members empty.
Guest RegisterGuest(HttpTestClient& client, const std::string& password = "guest")
{
    Guest guest;
    const nlohmann::json registered = client.PostForm("/0-1-0/register", GameFields({{"password", password}})).Json();
    guest.token = registered.value("token", "");
    guest.hashedId = registered.value("hashedId", "");
    const nlohmann::json data = client.PostForm("/0-1-0/getplayerdata", GameFields({}, guest.token)).Json();
    if (data.contains("playerData") && data["playerData"].is_object())
        guest.playerId = data["playerData"].value("playerId", "");
    EXPECT_FALSE(guest.token.empty()) << registered.dump();
    EXPECT_FALSE(guest.playerId.empty()) << data.dump();
    return guest;
}

// The sequence number in "p-000042".
int PlayerNumber(const std::string& playerId)
{
    // For "p-000042" the text after the first two characters is "000042", which std::stoi reads in
    // base ten as 42. An id of two characters or fewer, such as the empty one of a failed
    // registration, gives -1.
    return playerId.size() > 2 ? std::stoi(playerId.substr(2)) : -1;
}

class EndToEndTest : public ::testing::Test
{
protected:
    // The ASSERT returns from this helper only, not from the test that called it. Callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, which ends the test too; without it the
    // test would go on against a server that never started.
    void Start(ServerProcess& server, const std::vector<std::string>& arguments)
    {
        std::string error;
        ASSERT_TRUE(server.Start(WithContent(arguments), error)) << error;
    }
};

TEST_F(EndToEndTest, TheServerGetsReadyOnAFreePortAndServesAccounts)
{
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {}));
    EXPECT_GT(server.Port(), 0);
    // The newline is part of the searched text so that the whole port number must match: port 4100
    // is not found in a line that says 41000.
    EXPECT_NE(server.Output().find("listening 127.0.0.1:" + std::to_string(server.Port()) + "\n"), std::string::npos)
        << server.Output();

    HttpTestClient client(server.BaseUrl());
    const HttpResult health = client.PostForm("/0-1-0/healthcheck", GameFields({}));
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(health.Json().value("id", 0), 1) << health.body;
    const Guest guest = RegisterGuest(client);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with the prefix. The same idiom is used for the usage text and the refusal records
    // below.
    EXPECT_EQ(guest.playerId.rfind("p-", 0), 0u) << guest.playerId;
    EXPECT_EQ(server.Stop().exitCode, 0);
}

TEST_F(EndToEndTest, TheServerStartsOnTheShippedContentAndANewAccountHasEveryHeroOfIt)
{
    const std::string shipped = std::string(ZENTU_SOURCE_DIR) + "/content";
    ServerProcess server;
    std::string error;
    // Calls the process directly and not the fixture's Start, which would add the test content
    // folder to the options.
    ASSERT_TRUE(server.Start({"--content", shipped}, error)) << error;
    HttpTestClient client(server.BaseUrl());
    const Guest guest = RegisterGuest(client);
    const nlohmann::json data = client.PostForm("/0-1-0/getplayerdata", GameFields({}, guest.token)).Json();
    ASSERT_EQ(data.value("id", 0), 1) << data.dump();
    const nlohmann::json& record = data["playerData"];
    // The inner parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the commas inside them.
    EXPECT_EQ(record["energy"], (nlohmann::json{{"amount", 30}, {"next", -1}}));
    EXPECT_EQ(record["wallet"], (nlohmann::json{{"soft", 1500}, {"hard", 20}}));
    EXPECT_EQ(record["heroes"]["heroes"].size(), 8u) << "one record per row of the shipped heroes table";
    EXPECT_EQ(record["cards"]["cards"].value("Vanguard", 0), 4);
    EXPECT_EQ(data["configuration"].value("timestamp", 0), 1735689600);
    EXPECT_EQ(server.Stop().exitCode, 0);
}

TEST_F(EndToEndTest, AShippedTableWithACellThatDoesNotConvertStopsTheStartNamingFileRowAndColumn)
{
    tests::TempDir content;
    // The broken cell goes into a copy, so the content in the source tree is left as it is for the
    // other tests.
    std::filesystem::copy(std::string(ZENTU_SOURCE_DIR) + "/content", content.Path(),
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path table = content.Path() / "Configurations" / "HeroTierConfig.csv";
    std::string text = ReadFile(table.string());
    // The leading newline ties the match to the start of a line, so "13,20," is not taken for the
    // row of tier 3. The match is six characters long, which is the length replaced below.
    const std::size_t cell = text.find("\n3,20,");
    ASSERT_NE(cell, std::string::npos);
    text.replace(cell, 6, "\n3,twenty,");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the server reads it.
    std::ofstream(table, std::ios::trunc) << text;

    const ServerProcess::Finished finished =
        ServerProcess::Run({"--port", "0", "--db", ":memory:", "--content", content.Path().string()});
    EXPECT_EQ(finished.exitCode, 1) << finished.output << finished.errors;
    // The file, the place and the cell's text are looked for one by one, so the wording between
    // them may change without breaking the test.
    for (const char* part : {"HeroTierConfig.csv", " row 4, column \"tierCards\"", "\"twenty\""})
        EXPECT_NE(finished.errors.find(part), std::string::npos) << part << " not in: " << finished.errors;
    EXPECT_EQ(finished.output.find("listening"), std::string::npos);
}

// The member names as they follow one another in the text: each must come after the one before it.
void ExpectInTextOrder(const std::string& text, std::size_t from, const std::vector<std::string>& names)
{
    // Other members may stand between the listed names; only the order of the listed ones is
    // checked. The first name not found ends the check, since all later positions depend on it.
    std::size_t at = from;
    for (const std::string& name : names)
    {
        const std::size_t found = text.find("\"" + name + "\":", at);
        ASSERT_NE(found, std::string::npos) << name << " missing or out of order in " << text.substr(from, 400);
        // Moves to the last character of the name just found, past its opening quote, so the same
        // occurrence cannot match again. With "id" found at 10 the next search starts at 12. A
        // name listed twice in a row, such as "cards", "cards", therefore needs two occurrences,
        // the outer object and the map inside it.
        at = found + name.size();
    }
}

TEST_F(EndToEndTest, PlayerDataGoesOnTheWireInTheOrderItIsStored)
{
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {}));
    HttpTestClient client(server.BaseUrl());
    const Guest guest = RegisterGuest(client);
    // The raw body is kept because nlohmann::json sorts object keys when it parses, which would
    // hide the order under test.
    const std::string reply = client.PostForm("/0-1-0/getplayerdata", GameFields({}, guest.token)).body;

    ExpectInTextOrder(reply, 0, {"id",      "playerData",    "age",      "playerId",      "playerName", "energy",
                                 "amount",  "next",          "player",   "level",         "levelXp",    "wallet",
                                 "soft",    "hard",          "nanoBots", "nanoBots",      "cards",      "cards",
                                 "heroes",  "heroes",        "missions", "missionData",   "time",       "time",
                                 "sheets",  "configuration", "variant",  "sheetVersions", "userId",     "timestamp",
                                 "message", "clientVersion"});
    // Maps keep the order of the new-account record and of the heroes table, not the order of their keys.
    const std::size_t cards = reply.find("\"cards\":{\"cards\":");
    ASSERT_NE(cards, std::string::npos) << reply;
    // The search starts at this map because "Vanguard" is a key of the heroes map as well.
    ExpectInTextOrder(reply, cards, {"Vanguard", "IronAssaultRifle", "IronLightArmor", "Bulwark"});
    const std::size_t heroes = reply.find("\"heroes\":{\"heroes\":");
    ASSERT_NE(heroes, std::string::npos) << reply;
    ExpectInTextOrder(
        reply, heroes,
        {"Vanguard", "slots", "0", "1", "2", "levelIndex", "experience", "tier", "power", "isUnlocked", "Bulwark"});
}

TEST_F(EndToEndTest, AStopSignalEndsTheServerWithCodeZero)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(strsignal(signal));
        // A new server for each signal, since the one before it has ended.
        ServerProcess server;
        ASSERT_NO_FATAL_FAILURE(Start(server, {}));
        HttpTestClient client(server.BaseUrl());
        (void)client.PostForm("/0-1-0/healthcheck", GameFields({})); // leaves a kept-alive connection open
        const ServerProcess::Finished finished = server.Stop(signal);
        EXPECT_EQ(finished.exitCode, 0) << finished.errors;
        EXPECT_NE(finished.output.find("stopped"), std::string::npos) << finished.output;
    }
}

TEST_F(EndToEndTest, SigtermWhileAClientHangsStopsAtOnceAndDropsIt)
{
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {"--test-mode"}));
    HttpTestClient control(server.BaseUrl());
    // The hang lasts ten minutes and the client below waits five, so neither can run out during
    // the test. If the request ends soon, it is because the signal ended it.
    ASSERT_EQ(control.PostJson("/__test/faults", {{"action", "*"}, {"mode", "hang"}, {"hangMs", 600000}}).status, 200);
    HttpResult hung;
    std::thread hanging([&] {
        HttpTestClient client(server.BaseUrl());
        client.SetTimeout(std::chrono::minutes(5));
        hung = client.PostForm("/0-1-0/healthcheck", GameFields({}));
    });
    // Waits up to 6000 times 10 ms, one minute, until the hanging request shows up in the journal.
    // Without this the signal could arrive before the request does, and the test would not cover a
    // request in progress.
    for (int i = 0; i < 6000 && control.Get("/__test/journal").Json().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const ServerProcess::Finished finished = server.Stop(SIGTERM);
    // The other thread writes hung, so it may be read only after the join.
    hanging.join();
    EXPECT_EQ(finished.exitCode, 0) << finished.errors;
    // The connection was closed without a reply. A client that had waited out its own limit would
    // report CURLE_OPERATION_TIMEDOUT instead.
    EXPECT_EQ(hung.code, CURLE_GOT_NOTHING) << hung.error;
}

TEST_F(EndToEndTest, ARefusedCommandLineExitsTwoWithTheReasonAndTheUsage)
{
    // The arguments are passed just as listed, with no content folder added. Exit code 2 stands
    // for a command line that is refused, as opposed to 1 for a valid one whose server cannot
    // start, which the next test covers.
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {"UnknownOption", {"--verbose"}, "unknown option '--verbose'"},
        {"BadPort", {"--port", "eighty"}, "--port"},
        {"AnyAddress", {"--host", "0.0.0.0"}, "loopback"},
        {"LanAddress", {"--host", "10.0.0.7"}, "loopback"},
        {"CertificateWithoutKey", {"--tls-cert", "server.crt"}, "go together"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ServerProcess::Finished finished = ServerProcess::Run(c.arguments);
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_NE(finished.errors.find(c.reason), std::string::npos) << finished.errors;
        EXPECT_NE(finished.errors.find("Usage: zentu-server"), std::string::npos) << finished.errors;
        EXPECT_EQ(finished.output.find("listening"), std::string::npos);
    }
    // Asked-for help is a success: the usage text goes to the output with code 0, while a refusal
    // puts it in the error text.
    const ServerProcess::Finished help = ServerProcess::Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind("Usage: zentu-server", 0), 0u) << help.output;
}

TEST_F(EndToEndTest, AServerThatCannotStartExitsOneAndSaysWhy)
{
    // Holds its port for the whole test, which is what makes the PortInUse case fail to listen.
    ServerProcess first;
    ASSERT_NO_FATAL_FAILURE(Start(first, {}));
    tests::TempDir folder;
    // The cases other than PortInUse ask for port 0, a free port picked by the system, so a port
    // clash cannot be the cause of their failure. MissingContent leaves out WithContent so that
    // the absent folder is the only one named.
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {"PortInUse", WithContent({"--port", std::to_string(first.Port())}), "cannot listen"},
        {"MissingCertificate",
         WithContent({"--port", "0", "--tls-cert", folder.File("no.crt"), "--tls-key", folder.File("no.key")}),
         "certificate"},
        {"LogIsAFolder", WithContent({"--port", "0", "--log", folder.Path().string()}), "log file"},
        {"MissingContent", {"--port", "0", "--content", folder.File("no-content")}, "cannot start"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ServerProcess::Finished finished = ServerProcess::Run(c.arguments);
        EXPECT_EQ(finished.exitCode, 1) << finished.output << finished.errors;
        EXPECT_NE(finished.errors.find(c.reason), std::string::npos) << finished.errors;
        EXPECT_EQ(finished.output.find("listening"), std::string::npos);
    }
}

TEST_F(EndToEndTest, TheControlRoutesExistOnlyInTestMode)
{
    for (const bool testMode : {false, true})
    {
        SCOPED_TRACE(testMode ? "with --test-mode" : "without --test-mode");
        ServerProcess server;
        ASSERT_NO_FATAL_FAILURE(
            Start(server, testMode ? std::vector<std::string>{"--test-mode"} : std::vector<std::string>{}));
        HttpTestClient client(server.BaseUrl());
        EXPECT_EQ(client.Get("/__test/journal").status, testMode ? 200 : 404);
        // The action "*" makes the fault apply to the healthcheck sent below. That request then
        // shows whether a fault was really installed, beyond the status of the route.
        EXPECT_EQ(client.PostJson("/__test/faults", {{"action", "*"}, {"mode", "close"}}).status, testMode ? 200 : 404);
        // A fresh connection: libcurl quietly retries a request once when a reused one closes without a reply.
        HttpTestClient fresh(server.BaseUrl());
        EXPECT_EQ(fresh.PostForm("/0-1-0/healthcheck", GameFields({})).code, testMode ? CURLE_GOT_NOTHING : CURLE_OK);
    }
}

TEST_F(EndToEndTest, UnreadableAndUnservedRequestsGetRefusalRecords)
{
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {}));
    const struct
    {
        const char* name;
        const char* method;
        std::string path;
        // BodyOverOneMiB sends "buffer=" and 1,048,576 more characters, 1,048,583 bytes in all, so
        // it is seven bytes over the limit.
        std::string body;
        long httpStatus; // a game request's refusal goes out as 200, with its class in the record
        // The status inside the record. It differs from the HTTP status only for MalformedEscape,
        // which goes out as HTTP 200 with 400 in the record.
        long status;
        const char* error;
    } cases[] = {
        {"BodyOverOneMiB", "POST", "/0-1-0/processbuffer", "buffer=" + std::string(1024 * 1024, 'x'), 413, 413,
         "bad_form"},
        {"MalformedEscape", "POST", "/0-1-0/getplayerdata", "token=abc%zz&clientVersion=0.1.0", 200, 400, "bad_form"},
        {"UnknownPath", "POST", "/nothing/here/at/all", "", 404, 404, "unknown_action"},
        {"GetOnAGamePath", "GET", "/0-1-0/getplayerdata", "", 405, 405, "unknown_action"},
        {"DeleteOnAGamePath", "DELETE", "/0-1-0/register", "", 405, 405, "unknown_action"},
        {"UnknownAction", "POST", "/0-1-0/nosuchaction", zentu::server::FormCodec::Encode(GameFields({})), 404, 404,
         "unknown_action"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpTestClient client(server.BaseUrl());
        const HttpResult reply = client.Send(c.method, c.path, c.body, "application/x-www-form-urlencoded");
        EXPECT_EQ(reply.status, c.httpStatus) << reply.error;
        const nlohmann::json refusal = reply.Json();
        EXPECT_EQ(refusal.value("id", 0), 2) << reply.body;
        EXPECT_EQ(refusal.value("error", ""), c.error);
        EXPECT_EQ(refusal.value("status", 0), c.status);
        EXPECT_FALSE(refusal.value("message", "").empty());
        EXPECT_EQ(refusal.value("path", ""), c.path);
        // Builds the start of the expected text, for example
        // {"id":2,"error":"bad_form","status":413, for the oversized body. It is compared with the
        // raw body because the parsed record no longer tells the order of its members.
        const std::string head =
            R"({"id":2,"error":")" + std::string(c.error) + R"(","status":)" + std::to_string(c.status) + ",";
        EXPECT_EQ(reply.body.rfind(head, 0), 0u) << "the members out of the refusal record's order: " << reply.body;
        EXPECT_EQ(client.PostForm("/0-1-0/healthcheck", GameFields({})).status, 200) << "not served afterwards";
    }
}

TEST_F(EndToEndTest, HttpsIsServedWithTheGivenCertificateOnly)
{
    tests::TempDir folder;
    const tests::TestCertificate certificate = tests::TestCertificate::Make(folder.Path().string(), "server");
    // A second certificate that the server is never given. A client that trusts only this one must
    // refuse the connection.
    const tests::TestCertificate stranger = tests::TestCertificate::Make(folder.Path().string(), "stranger");
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(
        Start(server, {"--tls-cert", certificate.certificateFile, "--tls-key", certificate.keyFile}));

    HttpTestClient trusting(server.BaseUrl(true));
    // The server's own certificate serves as the authority, so the client accepts this server
    // without any entry in the system's trust store.
    trusting.SetCertificateAuthority(certificate.certificateFile);
    const HttpResult health = trusting.PostForm("/0-1-0/healthcheck", GameFields({}));
    EXPECT_EQ(health.code, CURLE_OK) << health.error;
    EXPECT_EQ(health.Json().value("id", 0), 1) << health.body;
    EXPECT_FALSE(RegisterGuest(trusting).token.empty());
    // Three requests have gone out by now, the healthcheck and the two of RegisterGuest, and all
    // must have used one connection.
    EXPECT_EQ(trusting.ConnectionsOpened(), 1) << "https connections are not kept alive";

    HttpTestClient other(server.BaseUrl(true));
    other.SetCertificateAuthority(stranger.certificateFile);
    EXPECT_EQ(other.PostForm("/0-1-0/healthcheck", GameFields({})).code, CURLE_PEER_FAILED_VERIFICATION);
    HttpTestClient plain(server.BaseUrl(false));
    // Plain HTTP against the TLS server has to fail, but which curl error it gives is left open.
    EXPECT_NE(plain.PostForm("/0-1-0/healthcheck", GameFields({})).code, CURLE_OK);
    EXPECT_EQ(server.Stop().exitCode, 0);
}

TEST_F(EndToEndTest, ARestartOnTheSameDatabaseFileKeepsTheAccounts)
{
    tests::TempDir folder;
    const std::string database = folder.File("zentu.db");
    // Declared outside the block so that the token and playerId outlive the first server and can
    // be tried on the second.
    Guest guest;
    {
        ServerProcess server;
        ASSERT_NO_FATAL_FAILURE(Start(server, {"--db", database}));
        HttpTestClient client(server.BaseUrl());
        guest = RegisterGuest(client);
        // The first server must have ended before the second opens the same file, and with code 0,
        // so that what is tested is an orderly restart.
        ASSERT_EQ(server.Stop().exitCode, 0);
    }
    ServerProcess restarted;
    ASSERT_NO_FATAL_FAILURE(Start(restarted, {"--db", database}));
    HttpTestClient client(restarted.BaseUrl());
    const nlohmann::json data = client.PostForm("/0-1-0/getplayerdata", GameFields({}, guest.token)).Json();
    ASSERT_EQ(data.value("id", 0), 1) << "the token was forgotten: " << data.dump();
    EXPECT_EQ(data.at("playerData").value("playerId", ""), guest.playerId);
}

TEST_F(EndToEndTest, TheDatabaseItsJournalsAndTheLogAreMadeReadableByTheOwnerOnly)
{
    tests::TempDir folder;
    const std::string database = folder.File("zentu.db");
    const std::string logFile = folder.File("server.log");
    // A child process inherits the umask, so it is set before the start and put back after it.
    // Under 022 a file created with mode 0666 ends up as 0644, so finding 0600 below shows that
    // the server narrows the mode itself.
    const mode_t before = ::umask(022); // as a login shell usually has it
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {"--db", database, "--log", logFile}));
    ::umask(before);
    HttpTestClient client(server.BaseUrl());
    // Registering makes the server write to the database, so there is something for the journal
    // files to hold.
    static_cast<void>(RegisterGuest(client));

    // The files are checked while the server is still running: SQLite normally removes its -wal
    // and -shm files when the last connection closes, so after Stop they could be gone.
    for (const std::string& file : {database, database + "-wal", database + "-shm", logFile})
    {
        SCOPED_TRACE(file);
        struct stat status{};
        ASSERT_EQ(::stat(file.c_str(), &status), 0) << std::strerror(errno);
        // The mask drops the file type bits of st_mode: a regular file with 0100600 compares as
        // 0600.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(server.Stop().exitCode, 0);
}

TEST_F(EndToEndTest, TheLogNeverHoldsATokenPasswordOrHashedId)
{
    tests::TempDir folder;
    const std::string logFile = folder.File("server.log");
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {"--log", logFile}));
    HttpTestClient client(server.BaseUrl());
    // An unusual text, so that finding it in the log can only mean that the password was written
    // there.
    const std::string password = "pw-e2e-Secret-91";
    const Guest guest = RegisterGuest(client, password);
    const std::string loginToken =
        client.PostForm("/0-1-0/login", GameFields({{"password", password}, {"hashedId", guest.hashedId}}))
            .Json()
            .value("token", "");
    // Must end the test when empty: an empty string is found in every text, and the search below
    // would report a leak that is not there.
    ASSERT_FALSE(loginToken.empty());
    const nlohmann::json data = client.PostForm("/0-1-0/getplayerdata", GameFields({}, loginToken)).Json();
    EXPECT_EQ(data.value("id", 0), 1) << data.dump();
    (void)client.PostForm("/0-1-0/getplayerdata", GameFields({}, "not-a-known-token-55"));
    const ServerProcess::Finished finished = server.Stop();

    // Read after Stop, so the lines written during shutdown are searched as well.
    const std::string log = ReadFile(logFile);
    for (const std::string& text : {log, finished.output, finished.errors})
    {
        for (const std::string& secret :
             {guest.token, loginToken, password, guest.hashedId, std::string("not-a-known-token-55")})
            EXPECT_EQ(text.find(secret), std::string::npos) << "'" << secret << "' was logged:\n" << text;
    }
    // These lines must be present, which also proves that the log was read and the requests were
    // logged; an empty log would pass the search for secrets. The unknown token's request shows
    // "-" in place of a player. The last entry is wrapped in std::string because all elements of
    // the braced list must have one type.
    for (const std::string& line :
         {" register " + guest.playerId + " id=1 ", " login " + guest.playerId + " id=1 ",
          " getplayerdata " + guest.playerId + " id=1 ", std::string(" getplayerdata - id=2 ")})
        EXPECT_NE(log.find(line), std::string::npos) << "no line with '" << line << "' in:\n" << log;
}

// Objects nested `depth` deep, each holding the next as its only member: text the JSON library would recurse on.
std::string DeepObject(std::size_t depth)
{
    std::string text;
    // Each level takes five characters to open and one to close, and the innermost value is "1".
    // Depth 2 gives {"a":{"a":1}}, which is 2 * 6 + 1 = 13 characters; depth 0 gives just "1".
    text.reserve(depth * 6 + 1);
    for (std::size_t i = 0; i < depth; ++i)
        text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

TEST_F(EndToEndTest, JsonNestedTooDeepIsMalformedAndNeverBreaksTheServer)
{
    tests::TempDir folder;
    const std::string logFile = folder.File("server.log");
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {"--test-mode", "--log", logFile}));
    HttpTestClient client(server.BaseUrl());
    const Guest guest = RegisterGuest(client);
    // The account as it is before the deep requests, compared at the end to show that the skipped
    // buffer changed nothing.
    const nlohmann::json before = client.Get("/__test/accounts/" + guest.playerId).Json();
    // Within the 1 MiB a request may carry; another member after the deep value makes the library copy it.
    const std::string deep = DeepObject(90'000);
    // A fault that looks into the buffers of every processbuffer, so its reader meets the deep text too.
    ASSERT_EQ(client.PostJson("/__test/faults", {{"action", "processbuffer"}, {"subAction", "cacheheropower"},
                                                 {"mode", "refuse"}, {"error", "x"}})
                  .status,
              200);

    // With 90,000 levels the deep text is 540,001 bytes. Escaping would turn five of the six
    // characters of a level into three each, 16 per level, so about 1.44 million bytes in all.
    const std::string buffer =
        R"([{"Item1":"cacheheropower","Item2":{"heroId":"Vanguard","power":)" + deep + R"(,"after":"1"}}])";
    // Sent as an attacker would, unescaped: escaped, it would not fit the 1 MiB a request may carry.
    const HttpResult batch =
        client.Send("POST", "/0-1-0/processbuffer",
                    "buffer=" + buffer + "&" + zentu::server::FormCodec::Encode(GameFields({}, guest.token)),
                    "application/x-www-form-urlencoded");
    EXPECT_EQ(batch.code, CURLE_OK) << batch.error;
    // The plain success record also shows that the fault did not fire: had its reader found
    // cacheheropower in the buffer, the reply would be a refusal with error "x".
    EXPECT_EQ(batch.body, R"({"id":1})") << "an unreadable buffer is skipped, never refused";
    const HttpResult seeded =
        client.Send("POST", "/__test/accounts", R"({"playerData":)" + deep + R"(,"password":"x"})", "application/json");
    EXPECT_EQ(seeded.status, 400);
    EXPECT_NE(seeded.body.find("nests deeper than 64 levels"), std::string::npos) << seeded.body;

    EXPECT_EQ(client.PostForm("/0-1-0/healthcheck", GameFields({})).Json().value("id", 0), 1) << "the server is up";
    EXPECT_EQ(client.Get("/__test/accounts/" + guest.playerId).Json(), before);
    EXPECT_EQ(server.Stop().exitCode, 0);
    EXPECT_NE(ReadFile(logFile).find("rule: processbuffer: the buffer is not a JSON list (it nests deeper than 64"),
              std::string::npos);
}

// A plain TCP connection to the server that sends what it is given and then nothing more; -1 when it fails.
int ConnectIdle(int port, std::string_view send = {})
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The checks run in order and stop at the first failure, so connect never sees a bad
    // descriptor. A send that takes only part of the text counts as a failure. MSG_NOSIGNAL turns
    // a write to a closed connection into an error return instead of a SIGPIPE that would end the
    // test program.
    if (socket < 0 || ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (!send.empty() && ::send(socket, send.data(), send.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(send.size())))
    {
        if (socket >= 0)
            ::close(socket);
        return -1;
    }
    return socket;
}

// True when the server has closed the connection (and sent nothing on it).
bool ClosedByTheServer(int socket)
{
    // With a timeout of 0 the poll only looks. A quiet open connection gives 0 and so false. When
    // it is readable, recv returns 0 only at the end of the stream; a received byte or an error
    // gives false. The end of the stream stays readable, so a socket may be asked more than once.
    pollfd wait{socket, POLLIN, 0};
    char byte = 0;
    return ::poll(&wait, 1, 0) == 1 && ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST_F(EndToEndTest, IdleConnectionsBeyondTheCapNeverLockANewClientOut)
{
    // More connections than the server may have descriptors; this process needs them all, and a few of its own.
    constexpr int ServerDescriptors = 1024;
    constexpr int IdleConnections = 1100;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The test needs 1100 sockets and 200 descriptors to spare, 1300 in all. A process may raise
    // its soft limit up to the hard one, so that is tried first. The limit is then read again and
    // decides: with a hard limit of 1200 the test is skipped.
    if (limit.rlim_cur < IdleConnections + 200)
    {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, IdleConnections + 200);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        if (limit.rlim_cur < IdleConnections + 200)
            GTEST_SKIP() << "this process may open only " << limit.rlim_cur << " descriptors";
    }
    ServerProcess server;
    // Has to come before Start, so that the server runs under the limit from the beginning.
    server.SetOpenFileLimit(ServerDescriptors);
    ASSERT_NO_FATAL_FAILURE(Start(server, {"--test-mode"}));

    // A request the server is handling when the flood comes: it is the oldest connection, but not an idle one.
    HttpTestClient control(server.BaseUrl());
    // The delay is tied to healthcheck, so the registration sent after the flood is not slowed by
    // it.
    ASSERT_EQ(control.PostJson("/__test/faults", {{"action", "healthcheck"}, {"mode", "delay"}, {"delayMs", 3000}})
                  .status,
              200);
    HttpResult delayed;
    std::thread slow([&] {
        HttpTestClient client(server.BaseUrl());
        client.SetTimeout(std::chrono::seconds(30));
        delayed = client.PostForm("/0-1-0/healthcheck", GameFields({}));
    });
    // The idle connections may be opened only once the slow request is in the journal; otherwise
    // it might not be the oldest connection.
    while (control.Get("/__test/journal").Json().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // Idle sockets, and sockets that began a request and went quiet, as a local attacker would leave them.
    std::vector<int> idle;
    for (int i = 0; i < IdleConnections; ++i)
    {
        // Even numbers stay silent. Odd ones send a request line without the blank line that ends
        // the headers, so the server has a request that is begun but never complete.
        const int socket = ConnectIdle(server.Port(), i % 2 == 0 ? "" : "POST /0-1-0/healthcheck HTTP/1.1\r\n");
        ASSERT_GE(socket, 0) << "connection " << i;
        idle.push_back(socket);
    }

    HttpTestClient fresh(server.BaseUrl());
    // Far shorter than the default patience of a test would need to be: a client that is locked
    // out must show up as a timeout here.
    fresh.SetTimeout(std::chrono::seconds(5));
    const HttpResult served = fresh.PostForm("/0-1-0/register", GameFields({{"password", "guest"}}));
    EXPECT_EQ(served.code, CURLE_OK) << served.error;
    EXPECT_EQ(served.Json().value("id", 0), 1) << served.body;
    slow.join();
    EXPECT_EQ(delayed.Json().value("id", 0), 1) << "the request under way was closed: " << delayed.error;

    const auto closedByTheServer = std::count_if(idle.begin(), idle.end(), ClosedByTheServer);
    // The cast keeps the subtraction signed. With R reserved descriptors the cap is 1024 - R, so
    // of the 1100 idle connections at least 76 + R must have been closed.
    constexpr auto Cap = ServerDescriptors - static_cast<int>(zentu::server::HttpListener::ReservedDescriptors);
    EXPECT_GE(closedByTheServer, IdleConnections - Cap) << "the server keeps at most " << Cap << " open";
    EXPECT_TRUE(ClosedByTheServer(idle.front())) << "the longest-idle connection goes first";
    EXPECT_FALSE(ClosedByTheServer(idle.back())) << "the newest idle connection stays";
    for (const int socket : idle)
        ::close(socket);
    EXPECT_EQ(server.Stop().exitCode, 0);
}

TEST_F(EndToEndTest, SeveralClientsAtOnceAreAllServed)
{
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {}));
    constexpr int Clients = 6;
    constexpr int RoundsEach = 8;
    // Counted by all threads at once, hence atomic. A round that fails just leaves the count short
    // of 6 * 8 = 48, and the check is made once, after the joins.
    std::atomic<int> served = 0;
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
    {
        threads.emplace_back([&] {
            HttpTestClient client(server.BaseUrl());
            for (int round = 0; round < RoundsEach; ++round)
            {
                const std::string token =
                    client.PostForm("/0-1-0/register", GameFields({{"password", "guest"}})).Json().value("token", "");
                const nlohmann::json data = client.PostForm("/0-1-0/getplayerdata", GameFields({}, token)).Json();
                if (!token.empty() && data.value("id", 0) == 1 && data.contains("playerData"))
                    ++served;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(served.load(), Clients * RoundsEach);
}

// One fault on "register", seen from the client; applied tells whether the faulted register made an account.
struct FaultCase
{
    const char* name;
    // Given without an action; the test adds "register" to a copy.
    nlohmann::json fault;
    // 30 seconds where the client is not meant to time out, so that a slow machine does not change
    // the outcome.
    long clientTimeoutMs;
    CURLcode code;
    // 0 when no reply arrived at all.
    long status;
    std::optional<std::string> body; // when the fault gives one: the text the client receives
    bool applied;
};

// googletest finds this function through the namespace of FaultCase and uses it to print the
// parameter; without it, the parameter would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

// Starts one server before the first case and deletes it after the last, so the cases must not
// depend on an empty account list or journal.
class EndToEndFaultTest : public ::testing::TestWithParam<FaultCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_Server = new ServerProcess();
        std::string error;
        // The error is only stored here; each case then fails on it by itself with the reason,
        // before it touches the server.
        if (!s_Server->Start(WithContent({"--test-mode"}), error))
            s_StartError = error;
    }

    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }

    static ServerProcess* s_Server;
    static std::string s_StartError;
};

ServerProcess* EndToEndFaultTest::s_Server = nullptr;
std::string EndToEndFaultTest::s_StartError;

TEST_P(EndToEndFaultTest, TheClientSeesTheFaultAndTheServerAppliesOnlyWhatTheModeSays)
{
    const FaultCase& c = GetParam();
    ASSERT_TRUE(s_StartError.empty()) << s_StartError;
    HttpTestClient control(s_Server->BaseUrl());
    // Removes what an earlier case may have left, so that only the fault of this case can act.
    ASSERT_EQ(control.Delete("/__test/faults").status, 200);
    // Registered before the fault is set, since the fault would otherwise hit this request and not
    // the client's.
    const int before = PlayerNumber(RegisterGuest(control).playerId);
    nlohmann::json fault = c.fault;
    fault["action"] = "register";
    ASSERT_EQ(control.PostJson("/__test/faults", fault).status, 200);

    // Not the control client, whose connection is already in use: on a reused connection libcurl
    // could repeat the request after a close and hide the fault.
    HttpTestClient client(s_Server->BaseUrl());
    client.SetTimeout(std::chrono::milliseconds(c.clientTimeoutMs));
    const HttpResult reply = client.PostForm("/0-1-0/register", GameFields({{"password", "guest"}}));
    EXPECT_EQ(reply.code, c.code) << reply.error;
    EXPECT_EQ(reply.status, c.status);
    // Without a value the body is not checked. An empty string is a value, so BodyEmpty does
    // demand an empty body.
    if (c.body)
    {
        EXPECT_EQ(reply.body, *c.body);
    }

    const int after = PlayerNumber(RegisterGuest(control).playerId);
    // The registration just above takes one number itself. With 7 before, 8 means that the faulted
    // request made no account and 9 that it made one. This counts on the fault being used up by
    // the client's single request.
    EXPECT_EQ(after - before, c.applied ? 2 : 1) << (c.applied ? "the request was not applied" : "it was applied");
    const nlohmann::json journal = control.Get("/__test/journal").Json();
    // Searched from the end because the shared journal also holds the entries of earlier cases.
    // Requests that met no fault have a null faultMode and are passed over, such as the
    // registration made for the count.
    const auto faulted = std::find_if(journal.rbegin(), journal.rend(),
                                      [](const nlohmann::json& entry) { return !entry["faultMode"].is_null(); });
    ASSERT_NE(faulted, journal.rend());
    EXPECT_EQ((*faulted)["faultMode"], c.fault["mode"]);
}

// Serves both as the body the fault is told to send and as the text the client must receive, so
// any change on the way shows up.
const char* const WebFrameworkError =
    R"({"timestamp":"2025-01-01T00:00:00.000+00:00","status":503,"error":"Service Unavailable","message":"",)"
    R"("path":"/0-1-0/register"})";

// The two hang cases differ in who gives up first. With a hang of 60000 ms and a client limit of
// 300 ms the client times out; with 50 ms against 30000 ms the server closes the connection
// without a reply. The last argument names each case after its name member, which must therefore
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, EndToEndFaultTest,
    ::testing::Values(
        FaultCase{"Close", {{"mode", "close"}}, 30000, CURLE_GOT_NOTHING, 0, std::nullopt, false},
        FaultCase{"CloseAfterApply", {{"mode", "close-after-apply"}}, 30000, CURLE_GOT_NOTHING, 0, std::nullopt, true},
        FaultCase{"HangPastTheClientTimeOut",
                  {{"mode", "hang"}, {"hangMs", 60000}},
                  300,
                  CURLE_OPERATION_TIMEDOUT,
                  0,
                  std::nullopt,
                  false},
        FaultCase{"ShortHang", {{"mode", "hang"}, {"hangMs", 50}}, 30000, CURLE_GOT_NOTHING, 0, std::nullopt, false},
        FaultCase{"Delay", {{"mode", "delay"}, {"delayMs", 50}}, 30000, CURLE_OK, 200, std::nullopt, true},
        FaultCase{"Status",
                  {{"mode", "status"}, {"status", 503}, {"body", WebFrameworkError}},
                  30000,
                  CURLE_OK,
                  503,
                  WebFrameworkError,
                  false},
        FaultCase{"Refuse",
                  {{"mode", "refuse"}, {"error", "server_error"}, {"message", "down for a moment"}},
                  30000,
                  CURLE_OK,
                  200,
                  R"({"id":2,"error":"server_error","message":"down for a moment"})",
                  false},
        FaultCase{"BodyNotJson", {{"mode", "body"}, {"body", "<html>oops"}}, 30000, CURLE_OK, 200, "<html>oops", false},
        FaultCase{"BodyEmpty", {{"mode", "body"}, {"body", ""}}, 30000, CURLE_OK, 200, "", false},
        FaultCase{"BodyNull", {{"mode", "body"}, {"body", "null"}}, 30000, CURLE_OK, 200, "null", false}),
    [](const ::testing::TestParamInfo<FaultCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(EndToEndTest, TheLostReplyOfCloseAfterApplyIsInTheJournalAndItsAccountWorks)
{
    ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(Start(server, {"--test-mode"}));
    HttpTestClient client(server.BaseUrl());
    ASSERT_EQ(client.PostJson("/__test/faults", {{"action", "register"}, {"mode", "close-after-apply"}}).status, 200);
    HttpTestClient fresh(server.BaseUrl());
    EXPECT_EQ(fresh.PostForm("/0-1-0/register", GameFields({{"password", "guest"}})).code, CURLE_GOT_NOTHING);

    // The faulted registration is the first game request to this server, and the setup call to the
    // fault route is not expected to have an entry, so the entry is at index 0.
    const nlohmann::json entry = client.Get("/__test/journal").Json().at(0);
    EXPECT_EQ(entry["faultMode"], "close-after-apply");
    EXPECT_EQ(entry["replyStatus"], 200);
    // replyBody is a string that holds JSON, so it is parsed a second time to get the token the
    // client never received.
    const std::string token = nlohmann::json::parse(entry["replyBody"].get<std::string>()).value("token", "");
    ASSERT_FALSE(token.empty()) << entry.dump();
    // The token from the lost reply must open an account, which shows that the registration was
    // really carried out before the connection closed.
    EXPECT_EQ(client.PostForm("/0-1-0/getplayerdata", GameFields({}, token)).Json().value("id", 0), 1);
}

} // namespace
