/*
 * Runs the HTTP server in-process and talks to it over real connections, mostly with a fake game
 * service behind it. Game requests go in as forms under /0-1-0/ and come back as JSON records,
 * where id 1 means success and id 2 a refusal. The /__test/ routes install faults, set the clock,
 * seed accounts and read the journal, and the tests use them to steer the server and to see what
 * it received. Further tests cover foreign hosts and content types, the log, stopping with
 * requests in flight, a failed database reset on the real service, and parallel clients.
 */
#include "server/RequestJournal.h"
#include "tests/server/fixtures/GameServiceFixture.h"
#include "tests/server/support/FakeGameService.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/InProcessServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tests::HttpResult;
using tests::HttpTestClient;
using zentu::server::FormFields;

// The fields every game request carries after its own.
FormFields GameFields(FormFields own, const std::string& token = "", const std::string& clientVersion = "0.1.0")
{
    // The shared fields go after the caller's own. The order matters because one test compares the
    // whole list with what the service received.
    own.insert(own.end(),
               {{"clientVersion", clientVersion}, {"variant", "default"}, {"timestamp", "1"}, {"token", token}});
    return own;
}

class TransportServerTest : public ::testing::Test
{
protected:
    HttpResult Game(const std::string& action, const FormFields& fields)
    {
        return m_Client.PostForm("/0-1-0/" + action, fields);
    }

    // Registers a player and returns the token. The check is an EXPECT because ASSERT macros need
    // a function that returns void; a reply without a token gives an empty string.
    std::string Register(const std::string& password = "guest")
    {
        const HttpResult reply = Game("register", GameFields({{"password", password}}));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.Json().value("token", "");
    }

    // An ASSERT here leaves only this helper, so a test carries on after a failed one, although it
    // is marked as failed.
    void AddFault(const nlohmann::json& fault)
    {
        const HttpResult added = m_Client.PostJson("/__test/faults", fault);
        ASSERT_EQ(added.status, 200) << added.body;
        ASSERT_TRUE(added.Json().contains("faultId")) << added.body;
    }

    // Returns the entries whose sequence number is greater than since. Numbers start at 1, so the
    // default of 0 gives all that are kept.
    nlohmann::json Journal(std::int64_t since = 0)
    {
        const HttpResult journal = m_Client.Get("/__test/journal?since=" + std::to_string(since));
        EXPECT_EQ(journal.status, 200) << journal.body;
        return journal.Json();
    }

    // The order of these three members matters: the server takes the service and the client takes
    // the server's address. Destruction runs backwards, so the service outlives the server that
    // calls it.
    tests::FakeGameService m_Service;
    tests::InProcessServer m_Server{m_Service, {}};
    HttpTestClient m_Client{m_Server.BaseUrl()};
};

TEST_F(TransportServerTest, AGameRequestReachesTheServiceDecodedAndItsReplyComesBackAsJson)
{
    // The password holds a space, the form separators, a plus sign and a two-byte UTF-8 character,
    // so a slip in encoding or decoding shows in the field comparison below.
    const HttpResult reply = Game("register", GameFields({{"password", "p w&=+\xC3\xBC"}}));

    EXPECT_EQ(reply.code, CURLE_OK) << reply.error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(reply.Json().value("id", 0), 1) << reply.body;
    const zentu::server::GameRequest seen = m_Service.LastRequest();
    EXPECT_EQ(seen.path, "/0-1-0/register");
    EXPECT_EQ(seen.version, "0-1-0");
    EXPECT_EQ(seen.action, "register");
    EXPECT_EQ(seen.fields, GameFields({{"password", "p w&=+\xC3\xBC"}}));
}

// What a web page in the player's browser could send to the loopback port: under a host name of its own, or a
// body that is no form. Neither reaches the game.
struct ForeignRequestCase
{
    const char* name;
    std::string path;
    std::string contentType;
    std::vector<std::string> headers;
    long status; // the HTTP status
    int recordStatus; // the refusal record's; 0: served
};

void PrintTo(const ForeignRequestCase& foreign, std::ostream* out)
{
    *out << foreign.name;
}

// Adds the parameter to the shared fixture through WithParamInterface, because TransportServerTest
// is also used by plain TEST_F tests and so does not derive from TestWithParam.
class ForeignRequestTest : public TransportServerTest, public ::testing::WithParamInterface<ForeignRequestCase>
{
};

TEST_P(ForeignRequestTest, OnlyFormsForThisServersOwnHostAreServed)
{
    const ForeignRequestCase& foreign = GetParam();
    std::vector<std::string> headers;
    for (std::string header : foreign.headers)
    {
        // The port is known only once the server runs, so the table holds a six-character
        // placeholder. On port 5000, for instance, "Host: LocalHost:<port>" becomes "Host:
        // LocalHost:5000".
        const std::size_t port = header.find("<port>");
        if (port != std::string::npos)
            header.replace(port, 6, std::to_string(m_Server.Port()));
        headers.push_back(std::move(header));
    }
    // The body is the same well-formed form in every case, so a refusal can only stem from the
    // path, the content type or the headers.
    const HttpResult reply = m_Client.Send("POST", foreign.path, zentu::server::FormCodec::Encode(GameFields({})),
                                           foreign.contentType, headers);

    EXPECT_EQ(reply.status, foreign.status) << reply.body;
    const nlohmann::json record = reply.Json();
    // Checks the effect as well as the reply: a refused request must not have been carried out by
    // the service.
    EXPECT_EQ(m_Service.Applied("healthcheck"), foreign.recordStatus == 0 ? 1 : 0);
    if (foreign.recordStatus == 0)
    {
        EXPECT_EQ(record.value("id", 0), 1) << reply.body;
        return;
    }
    EXPECT_EQ(record.value("id", 0), 2) << reply.body;
    EXPECT_EQ(record.value("error", ""), "bad_form");
    EXPECT_EQ(record.value("status", 0), foreign.recordStatus);
    EXPECT_FALSE(record.value("message", "").empty());
}

const char* const Form = "application/x-www-form-urlencoded";

// The two kinds of refusal differ on the wire. A wrong or absent host gets HTTP status 421,
// repeated in the record, and this holds for a control route too. A wrong content type on a game
// route keeps HTTP status 200 and carries 415 only in the record. The accepted variants show that
// host name and media type are compared without regard to case, and that a charset parameter is
// allowed.
INSTANTIATE_TEST_SUITE_P(
    , ForeignRequestTest,
    ::testing::Values(
        ForeignRequestCase{"TheServersOwnAddress", "/0-1-0/healthcheck", Form, {}, 200, 0},
        ForeignRequestCase{"LocalhostAndItsPort", "/0-1-0/healthcheck", Form, {"Host: LocalHost:<port>"}, 200, 0},
        ForeignRequestCase{"AFormWithItsCharset", "/0-1-0/healthcheck",
                           "Application/X-WWW-Form-UrlEncoded ; charset=UTF-8", {}, 200, 0},
        ForeignRequestCase{"ARebindingPagesHost", "/0-1-0/healthcheck", Form, {"Host: attacker.example:<port>"}, 421,
                           421},
        ForeignRequestCase{"AnotherPort", "/0-1-0/healthcheck", Form, {"Host: 127.0.0.1:1"}, 421, 421},
        ForeignRequestCase{"NoHost", "/0-1-0/healthcheck", Form, {"Host:"}, 421, 421},
        ForeignRequestCase{"AControlRouteForAnotherHost", "/__test/reset", "application/json",
                           {"Host: attacker.example:<port>"}, 421, 421},
        ForeignRequestCase{"PlainText", "/0-1-0/healthcheck", "text/plain", {}, 200, 415},
        ForeignRequestCase{"Json", "/0-1-0/healthcheck", "application/json", {}, 200, 415},
        ForeignRequestCase{"NoContentType", "/0-1-0/healthcheck", "", {}, 200, 415},
        ForeignRequestCase{"AFormTypeAsAPrefixOnly", "/0-1-0/healthcheck", "application/x-www-form-urlencodedx", {},
                           200, 415}),
    [](const ::testing::TestParamInfo<ForeignRequestCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(TransportServerTest, RequestsOfOneClientShareOneKeptAliveConnection)
{
    const std::string token = Register();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Game("getplayerdata", GameFields({}, token)).status, 200) << "request " << i;
    // Six requests have gone out by now, the registration and five reads, all over the first
    // connection.
    EXPECT_EQ(m_Client.ConnectionsOpened(), 1);
}

TEST_F(TransportServerTest, AHeadRequestIsAnsweredWithoutABodyAndTheConnectionStaysUsable)
{
    // If the server sent a body with this reply, its bytes would be read as the start of the next
    // one. The healthcheck that follows on the same connection would then fail or need a new
    // connection.
    const HttpResult head = m_Client.Send("HEAD", "/0-1-0/getplayerdata", "", "");
    EXPECT_EQ(head.code, CURLE_OK) << head.error;
    EXPECT_EQ(head.status, 405);
    EXPECT_TRUE(head.body.empty());
    EXPECT_EQ(Game("healthcheck", GameFields({})).Json().value("id", 0), 1);
    EXPECT_EQ(m_Client.ConnectionsOpened(), 1);
}

TEST_F(TransportServerTest, AFailingServiceCostsOneServerErrorReplyAndTheServerGoesOn)
{
    const HttpResult failed = Game("explode", GameFields({}));
    EXPECT_EQ(failed.status, 200) << "the refusal's class is in the record";
    const nlohmann::json refusal = failed.Json();
    EXPECT_EQ(refusal.value("id", 0), 2);
    EXPECT_EQ(refusal.value("error", ""), "server_error");
    EXPECT_EQ(refusal.value("path", ""), "/0-1-0/explode");
    EXPECT_FALSE(refusal.value("message", "").empty());
    // rfind with position 0 matches only at the start of the text. It pins the order of the keys
    // in the raw body, which the parsed JSON above cannot show.
    EXPECT_EQ(failed.body.rfind(R"({"id":2,"error":"server_error","status":500,"message":)", 0), 0u) << failed.body;

    EXPECT_EQ(Game("healthcheck", GameFields({})).Json().value("id", 0), 1);
    EXPECT_NE(m_Server.LogText().find("the fake blew up on purpose"), std::string::npos) << "not logged";
}

TEST_F(TransportServerTest, AFaultMatchesItsSubActionAndLastsUntilCleared)
{
    // The count of -1 keeps the fault in force for every match, which is why the same request is
    // sent twice below.
    AddFault(
        {{"action", "processbuffer"}, {"subAction", "evolvehero"}, {"mode", "refuse"}, {"error", "x"}, {"count", -1}});
    const FormFields evolve = GameFields({{"buffer", R"([{"Item1":"evolvehero","Item2":{"heroId":"Vanguard"}}])"}});
    const FormFields power = GameFields({{"buffer", R"([{"Item1":"cacheheropower","Item2":{"power":"5"}}])"}});

    EXPECT_EQ(Game("processbuffer", evolve).Json().value("error", ""), "x");
    EXPECT_EQ(Game("processbuffer", evolve).Json().value("error", ""), "x");
    // This request has the same action but another Item1 in its buffer, so the fault must let it
    // pass. The fake does not know processbuffer and answers unknown_action, which proves that the
    // request got through to it.
    EXPECT_EQ(Game("processbuffer", power).Json().value("error", ""), "unknown_action") << "reached the fake";

    ASSERT_EQ(m_Client.Delete("/__test/faults").status, 200);
    EXPECT_EQ(Game("processbuffer", evolve).Json().value("error", ""), "unknown_action") << "fault not cleared";
}

TEST_F(TransportServerTest, TheJournalRecordsEveryGameRequestWithItsFieldsFaultAndReply)
{
    const std::string token = Register("secret-pw");
    // No count is given, so the fault is used up by one request: the next getplayerdata below is
    // served normally.
    AddFault({{"action", "getplayerdata"}, {"mode", "close"}});
    // A fresh connection: libcurl quietly retries a request once when a reused one closes without a reply.
    HttpTestClient fresh(m_Server.BaseUrl());
    EXPECT_EQ(fresh.PostForm("/0-1-0/getplayerdata", GameFields({}, token)).code, CURLE_GOT_NOTHING);
    EXPECT_EQ(Game("getplayerdata", GameFields({}, token)).status, 200);

    const nlohmann::json journal = Journal();
    // The register call and both getplayerdata calls are journalled, the one closed without a
    // reply included. The request that installed the fault is not.
    ASSERT_EQ(journal.size(), 3u) << journal.dump(1);
    EXPECT_EQ(journal[0]["action"], "register");
    EXPECT_EQ(journal[0]["path"], "/0-1-0/register");
    EXPECT_EQ(journal[0]["fields"]["password"], "secret-pw");
    EXPECT_EQ(journal[0]["faultMode"], nullptr);
    EXPECT_EQ(journal[0]["replyStatus"], 200);
    // The journal keeps the reply as text, not as nested JSON, so it has to be parsed again.
    EXPECT_EQ(nlohmann::json::parse(journal[0]["replyBody"].get<std::string>())["token"], token);
    EXPECT_EQ(journal[1]["fields"]["token"], token);
    EXPECT_EQ(journal[1]["faultMode"], "close");
    EXPECT_EQ(journal[1]["replyStatus"], nullptr) << "nothing was sent";
    EXPECT_EQ(journal[1]["replyBody"], nullptr);
    for (std::size_t i = 1; i < journal.size(); ++i)
    {
        EXPECT_EQ(journal[i]["seq"].get<int>(), journal[i - 1]["seq"].get<int>() + 1);
        EXPECT_GE(journal[i]["receivedAtMs"].get<std::int64_t>(), journal[i - 1]["receivedAtMs"].get<std::int64_t>());
    }

    // With entries numbered 1, 2 and 3, last is 3 and since=2 returns just the third, because the
    // bound itself is excluded.
    const std::int64_t last = journal[2]["seq"];
    EXPECT_EQ(Journal(last - 1).size(), 1u) << "since= keeps only the later entries";
    ASSERT_EQ(m_Client.Delete("/__test/journal").status, 200);
    EXPECT_TRUE(Journal().empty());
    (void)Game("healthcheck", GameFields({}));
    // Clearing empties the list but leaves the counter alone, so a caller that polls with an old
    // since value misses nothing and sees no number twice.
    EXPECT_EQ(Journal().at(0)["seq"], last + 1) << "sequence numbers are never reused";
}

TEST(TransportJournal, KeepsTheNewestRequestsWithinItsBoundsOfCountAndBytes)
{
    using zentu::server::RequestJournal;
    RequestJournal journal;
    // Ten entries over the limit push out numbers 1 to 10, so the oldest one kept is 11 and the
    // newest equals the number sent. Begin alone creates an entry; no Finish is needed for it to
    // count.
    const std::size_t sent = RequestJournal::MaxEntries + 10;
    for (std::size_t i = 0; i < sent; ++i)
        static_cast<void>(journal.Begin("/0-1-0/healthcheck", "healthcheck", {{"n", std::to_string(i)}}, std::nullopt));
    nlohmann::json kept = journal.Since(0);
    ASSERT_EQ(kept.size(), RequestJournal::MaxEntries);
    EXPECT_EQ(kept.front()["seq"], 11) << "the oldest went first";
    EXPECT_EQ(kept.back()["seq"], sent);

    journal.Clear();
    // Entries of 1 MiB each make the byte limit act long before the entry count could.
    const std::string large(1024 * 1024, 'x');
    std::int64_t last = 0;
    for (int i = 0; i < 80; ++i)
    {
        last = journal.Begin("/0-1-0/processbuffer", "processbuffer", {{"buffer", large}}, std::nullopt);
        journal.Finish(last, 200, R"({"id":1})");
    }
    kept = journal.Since(0);
    EXPECT_EQ(kept.back()["seq"], last);
    // The two checks enclose the result. If MaxBytes were 64 MiB, 64 or 63 entries would pass:
    // more would break the limit, and fewer would mean that too much was thrown away. The spare
    // entry leaves room for the smaller fields, which count towards the size as well.
    EXPECT_LE(kept.size() * large.size(), RequestJournal::MaxBytes);
    EXPECT_GE(kept.size() + 1, RequestJournal::MaxBytes / large.size());
}

TEST_F(TransportServerTest, TheControlRoutesDriveTheServiceAndRefuseMalformedRequests)
{
    // offsetSeconds moves the clock relative to the fake's base time, while now sets it outright.
    // A request with both is refused in the table below.
    EXPECT_EQ(m_Client.PostJson("/__test/clock", {{"offsetSeconds", 90}}).Json()["now"],
              tests::FakeGameService::BaseNow + 90);
    EXPECT_EQ(m_Client.PostJson("/__test/clock", {{"now", 2000000000}}).Json()["now"], 2000000000);
    EXPECT_EQ(m_Client.PostJson("/__test/seed", {{"seed", 77}}).status, 200);
    EXPECT_EQ(m_Service.Seed(), 77u);

    // Seeds an account from a ready player record. The reply gives the token, which must work on
    // the game routes, and the id used in the account routes.
    const nlohmann::json account =
        m_Client.PostJson("/__test/accounts", {{"playerData", {{"wallet", {{"soft", 5}}}}}}).Json();
    ASSERT_TRUE(account.contains("token")) << account.dump();
    const std::string playerId = account["playerId"];
    EXPECT_EQ(Game("getplayerdata", GameFields({}, account["token"])).status, 200) << "the seeded token works";
    EXPECT_EQ(m_Client.Get("/__test/accounts/" + playerId).Json()["wallet"]["soft"], 5);
    EXPECT_EQ(
        m_Client.Send("PUT", "/__test/accounts/" + playerId, R"({"wallet":{"soft":9}})", "application/json").status,
        200);
    EXPECT_EQ(m_Client.Get("/__test/accounts/" + playerId).Json()["wallet"]["soft"], 9);
    EXPECT_EQ(m_Client.PostJson("/__test/reset", nlohmann::json::object()).status, 200);
    EXPECT_EQ(m_Client.Get("/__test/accounts/" + playerId).status, 404) << "reset kept the account";

    // Control routes report a refusal through the HTTP status itself, unlike game routes, where it
    // usually sits in the record. The clock values of 100000000000 seconds are about 3,170 years,
    // and both directions must be turned down.
    const struct
    {
        const char* name;
        const char* method;
        const char* path;
        const char* body;
        long status;
    } refused[] = {
        {"FaultNotJson", "POST", "/__test/faults", "{mode", 400},
        {"FaultWithoutAction", "POST", "/__test/faults", R"({"mode":"close"})", 400},
        {"ClockWithBoth", "POST", "/__test/clock", R"({"now":1,"offsetSeconds":1})", 400},
        {"ClockOffsetOfMillennia", "POST", "/__test/clock", R"({"offsetSeconds":100000000000})", 400},
        {"ClockNowOfMillennia", "POST", "/__test/clock", R"({"now":-100000000000})", 400},
        {"NegativeSeed", "POST", "/__test/seed", R"({"seed":-1})", 400},
        {"AccountWithoutRecord", "POST", "/__test/accounts", R"({"password":"x"})", 400},
        {"UnknownAccount", "GET", "/__test/accounts/p-999999", "", 404},
        {"SinceNotANumber", "GET", "/__test/journal?since=abc", "", 400},
        {"WrongMethod", "GET", "/__test/faults", "", 405},
        {"UnknownRoute", "POST", "/__test/nothing", "{}", 404},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        const HttpResult reply = m_Client.Send(c.method, c.path, c.body, "application/json");
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_FALSE(reply.Json().value("error", "").empty()) << reply.body;
    }
}

TEST(TransportServerStop, AHangingOrDelayedRequestHoldsUpNoOtherClientAndStoppingDropsItUnapplied)
{
    // Both modes hold the request for 600000 ms, ten minutes, so within the test only the stop can
    // end it.
    for (const nlohmann::json& fault :
         {nlohmann::json{{"action", "healthcheck"}, {"mode", "hang"}, {"hangMs", 600000}},
          nlohmann::json{{"action", "healthcheck"}, {"mode", "delay"}, {"delayMs", 600000}}})
    {
        SCOPED_TRACE(fault["mode"].get<std::string>());
        tests::FakeGameService service;
        tests::InProcessServer server(service, {});
        HttpTestClient control(server.BaseUrl());
        ASSERT_EQ(control.PostJson("/__test/faults", fault).status, 200);
        HttpResult held;
        // PostForm blocks until the connection ends, so the held request needs its own thread and
        // client. The thread writes held by reference, and it may be read only after the join.
        std::thread holding([&] {
            HttpTestClient client(server.BaseUrl());
            // Shorter than the ten-minute hold on purpose: a server that failed to close the
            // connection would end the call with a timeout code instead of CURLE_GOT_NOTHING, and
            // the test would fail, not hang.
            client.SetTimeout(std::chrono::minutes(5));
            held = client.PostForm("/0-1-0/healthcheck", GameFields({}));
        });
        const auto journal = [&] { return control.Get("/__test/journal").Json(); };
        // Waits for the request to show up in the journal, which lists it on arrival, before any
        // reply. Without this the registration and the stop below could overtake it and prove
        // nothing. 6000 rounds of 10 ms give it at least a minute.
        for (int i = 0; i < 6000 && journal().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(journal().empty()) << "the held request never arrived";

        const HttpResult registered = control.PostForm("/0-1-0/register", GameFields({{"password", "x"}}));
        EXPECT_EQ(registered.status, 200) << "held up by the other client";
        // Must come before the join, which would otherwise wait for the client's own timeout.
        server.Stop();
        holding.join();
        EXPECT_EQ(held.code, CURLE_GOT_NOTHING) << "the held connection was not closed by the stop: " << held.error;
        // A delayed request must be dropped by the stop, not hurried through: its client got no
        // reply and could not know that it had taken effect.
        EXPECT_EQ(service.Applied("healthcheck"), 0);
    }
}

TEST_F(TransportServerTest, TheLogHasALinePerRequestAndNoSecret)
{
    const std::string token = Register("pw-never-logged");
    // An empty token would be found at position 0 of any log, and the search for secrets below
    // would fail for the wrong reason.
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(Game("getplayerdata", GameFields({}, token)).status, 200);
    EXPECT_EQ(Game("getplayerdata", GameFields({}, token, "0.2.0")).status, 200) << "a version mismatch is refused";
    EXPECT_EQ(Game("getplayerdata", GameFields({}, "wrong-token-value")).Json().value("status", 0), 401);
    EXPECT_EQ(m_Client.Get("/nowhere?token=query-token-value").status, 404);

    const std::string log = m_Server.LogText();
    for (const std::string& secret : {token, std::string("pw-never-logged"), std::string("fakehash1"),
                                      std::string("wrong-token-value"), std::string("query-token-value")})
        EXPECT_EQ(log.find(secret), std::string::npos) << "'" << secret << "' is in the log:\n" << log;
    EXPECT_NE(log.find(" register p-000001 id=1 "), std::string::npos) << log;
    EXPECT_NE(log.find("rule: a new account"), std::string::npos) << log;
    EXPECT_NE(log.find(" getplayerdata p-000001 id=1 "), std::string::npos) << log;
    EXPECT_NE(log.find("clientVersion says 0.2.0"), std::string::npos) << log;
    EXPECT_NE(log.find(" getplayerdata - id=2 error=unknown_token "), std::string::npos) << log;
    // One line for each request: the registration, three getplayerdata calls and the unknown path.
    // A message with a line break in it would upset the count.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;
}

TEST(TransportServerModes, WithoutTestModeTheControlRoutesAreUnknownPaths)
{
    tests::FakeGameService service;
    tests::InProcessServer::Options options;
    options.testMode = false;
    tests::InProcessServer server(service, options);
    HttpTestClient client(server.BaseUrl());
    for (const auto& [method, path] :
         {std::pair{"POST", "/__test/faults"}, std::pair{"GET", "/__test/journal"}, std::pair{"POST", "/__test/reset"}})
    {
        SCOPED_TRACE(path);
        // The same body goes to all three routes and is a valid fault for any action. Had the
        // first route taken it, the healthcheck below would be closed without a reply.
        const HttpResult reply = client.Send(method, path, R"({"action":"*","mode":"close"})", "application/json");
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.Json().value("error", ""), "unknown_action");
    }
    EXPECT_EQ(client.PostForm("/0-1-0/healthcheck", GameFields({})).status, 200) << "a fault got installed";
}

TEST(TransportServerModes, AResetTheDatabaseRefusesIsReportedAndUndoneWhole)
{
    // Declared before the service, so the folder is removed only after the service that uses the
    // database in it has been destroyed.
    tests::TempDir folder;
    zentu::server::GameServiceOptions options = tests::server::FixtureOptions();
    options.databasePath = folder.File("zentu.db");
    std::string error;
    const std::unique_ptr<zentu::server::GameService> service = zentu::server::GameService::Open(options, error);
    ASSERT_TRUE(service) << error;
    tests::InProcessServer server(*service, {});
    HttpTestClient client(server.BaseUrl());
    const std::string token =
        client.PostForm("/0-1-0/register", GameFields({{"password", "x"}})).Json().value("token", "");
    // The clock is set to this same moment before each creategame call, so the energy compared at
    // the end does not depend on the time that passes in between.
    const nlohmann::json clock = {{"now", tests::server::FixtureTimestamp}};
    ASSERT_EQ(client.PostJson("/__test/clock", clock).status, 200);
    ASSERT_EQ(client.PostForm("/0-1-0/creategame", GameFields({{"missionId", "1"}, {"isHard", "False"}}, token)).status,
              200);

    // The trigger stands in for any failure half-way through a reset: a full disk, a lock held by another program.
    sqlite3* file = nullptr;
    // Opens a second connection to the service's own database file. A trigger is stored in the
    // schema, so it also takes effect on the connection the service already has.
    ASSERT_EQ(sqlite3_open(options.databasePath.c_str(), &file), SQLITE_OK);
    const int created = sqlite3_exec(
        file, "CREATE TRIGGER keep_accounts BEFORE DELETE ON accounts BEGIN SELECT RAISE(ABORT, 'kept'); END;", nullptr,
        nullptr, nullptr);
    // Closed before the result is checked, since a failing ASSERT returns at once and would leave
    // the handle open.
    sqlite3_close(file);
    ASSERT_EQ(created, SQLITE_OK);

    const HttpResult reset = client.PostJson("/__test/reset", nlohmann::json::object());
    EXPECT_EQ(reset.status, 500) << reset.body;
    EXPECT_NE(reset.Json().value("error", "").find("kept"), std::string::npos) << reset.body;
    // The trigger itself protects the rows in accounts, so this shows only that the token still
    // works. Whether the rest of the reset was undone is shown by the open game below.
    EXPECT_EQ(client.PostForm("/0-1-0/getplayerdata", GameFields({}, token)).Json().value("id", 0), 1)
        << "the account is gone";
    ASSERT_EQ(client.PostJson("/__test/clock", clock).status, 200);
    const HttpResult repeated =
        client.PostForm("/0-1-0/creategame", GameFields({{"missionId", "1"}, {"isHard", "False"}}, token));
    EXPECT_EQ(repeated.Json()["energy"]["amount"], 27) << "the open game was deleted: the repeat was charged again";
}

TEST(TransportServerLoad, ConcurrentClientsAreEachServedInFull)
{
    tests::FakeGameService service;
    tests::InProcessServer server(service, {});
    constexpr int Clients = 8;
    constexpr int RoundsEach = 15;
    // Shared by all the client threads, so it has to be atomic. A round counts only if both of its
    // requests succeeded in full.
    std::atomic<int> served = 0;
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
    {
        threads.emplace_back([&] {
            // Each thread has its own client and so its own connection, which makes the server
            // handle several at once.
            HttpTestClient client(server.BaseUrl());
            for (int round = 0; round < RoundsEach; ++round)
            {
                const HttpResult registered = client.PostForm("/0-1-0/register", GameFields({{"password", "x"}}));
                const std::string token = registered.Json().value("token", "");
                const HttpResult data = client.PostForm("/0-1-0/getplayerdata", GameFields({}, token));
                if (registered.status == 200 && !token.empty() && data.status == 200 && data.Json().value("id", 0) == 1)
                    ++served;
            }
        });
    }
    // The threads use the server and the counter by reference, so they must end before the totals
    // are read and the locals are destroyed.
    for (std::thread& thread : threads)
        thread.join();
    // 8 clients with 15 rounds each make 120. The service's own counts must match too, which would
    // expose a request that was lost or applied twice.
    EXPECT_EQ(served.load(), Clients * RoundsEach);
    EXPECT_EQ(service.Applied("register"), Clients * RoundsEach);
    EXPECT_EQ(service.Applied("getplayerdata"), Clients * RoundsEach);
}

} // namespace
