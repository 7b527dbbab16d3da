#include "tests/server/support/FakeGameService.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/InProcessServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

    std::string Register(const std::string& password = "guest")
    {
        const HttpResult reply = Game("register", GameFields({{"password", password}}));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.Json().value("token", "");
    }

    void AddFault(const nlohmann::json& fault)
    {
        const HttpResult added = m_Client.PostJson("/__test/faults", fault);
        ASSERT_EQ(added.status, 200) << added.body;
        ASSERT_TRUE(added.Json().contains("faultId")) << added.body;
    }

    nlohmann::json Journal(std::int64_t since = 0)
    {
        const HttpResult journal = m_Client.Get("/__test/journal?since=" + std::to_string(since));
        EXPECT_EQ(journal.status, 200) << journal.body;
        return journal.Json();
    }

    tests::FakeGameService m_Service;
    tests::InProcessServer m_Server{m_Service, {}};
    HttpTestClient m_Client{m_Server.BaseUrl()};
};

TEST_F(TransportServerTest, AGameRequestReachesTheServiceDecodedAndItsReplyComesBackAsJson)
{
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

TEST_F(TransportServerTest, RequestsOfOneClientShareOneKeptAliveConnection)
{
    const std::string token = Register();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Game("getplayerdata", GameFields({}, token)).status, 200) << "request " << i;
    EXPECT_EQ(m_Client.ConnectionsOpened(), 1);
}

TEST_F(TransportServerTest, AHeadRequestIsAnsweredWithoutABodyAndTheConnectionStaysUsable)
{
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
    EXPECT_EQ(failed.status, 500);
    const nlohmann::json refusal = failed.Json();
    EXPECT_EQ(refusal.value("id", 0), 2);
    EXPECT_EQ(refusal.value("error", ""), "server_error");
    EXPECT_EQ(refusal.value("path", ""), "/0-1-0/explode");
    EXPECT_FALSE(refusal.value("message", "").empty());

    EXPECT_EQ(Game("healthcheck", GameFields({})).Json().value("id", 0), 1);
    EXPECT_NE(m_Server.LogText().find("the fake blew up on purpose"), std::string::npos) << "not logged";
}

TEST_F(TransportServerTest, AFaultMatchesItsSubActionAndLastsUntilCleared)
{
    AddFault(
        {{"action", "processbuffer"}, {"subAction", "evolvehero"}, {"mode", "refuse"}, {"error", "x"}, {"count", -1}});
    const FormFields evolve = GameFields({{"buffer", R"([{"Item1":"evolvehero","Item2":{"heroId":"Vanguard"}}])"}});
    const FormFields power = GameFields({{"buffer", R"([{"Item1":"cacheheropower","Item2":{"power":"5"}}])"}});

    EXPECT_EQ(Game("processbuffer", evolve).Json().value("error", ""), "x");
    EXPECT_EQ(Game("processbuffer", evolve).Json().value("error", ""), "x");
    EXPECT_EQ(Game("processbuffer", power).Json().value("error", ""), "unknown_action") << "reached the fake";

    ASSERT_EQ(m_Client.Delete("/__test/faults").status, 200);
    EXPECT_EQ(Game("processbuffer", evolve).Json().value("error", ""), "unknown_action") << "fault not cleared";
}

TEST_F(TransportServerTest, TheJournalRecordsEveryGameRequestWithItsFieldsFaultAndReply)
{
    const std::string token = Register("secret-pw");
    AddFault({{"action", "getplayerdata"}, {"mode", "close"}});
    // A fresh connection: libcurl quietly retries a request once when a reused one closes without a reply.
    HttpTestClient fresh(m_Server.BaseUrl());
    EXPECT_EQ(fresh.PostForm("/0-1-0/getplayerdata", GameFields({}, token)).code, CURLE_GOT_NOTHING);
    EXPECT_EQ(Game("getplayerdata", GameFields({}, token)).status, 200);

    const nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 3u) << journal.dump(1);
    EXPECT_EQ(journal[0]["action"], "register");
    EXPECT_EQ(journal[0]["path"], "/0-1-0/register");
    EXPECT_EQ(journal[0]["fields"]["password"], "secret-pw");
    EXPECT_EQ(journal[0]["faultMode"], nullptr);
    EXPECT_EQ(journal[0]["replyStatus"], 200);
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

    const std::int64_t last = journal[2]["seq"];
    EXPECT_EQ(Journal(last - 1).size(), 1u) << "since= keeps only the later entries";
    ASSERT_EQ(m_Client.Delete("/__test/journal").status, 200);
    EXPECT_TRUE(Journal().empty());
    (void)Game("healthcheck", GameFields({}));
    EXPECT_EQ(Journal().at(0)["seq"], last + 1) << "sequence numbers are never reused";
}

TEST_F(TransportServerTest, TheControlRoutesDriveTheServiceAndRefuseMalformedRequests)
{
    EXPECT_EQ(m_Client.PostJson("/__test/clock", {{"offsetSeconds", 90}}).Json()["now"],
              tests::FakeGameService::BaseNow + 90);
    EXPECT_EQ(m_Client.PostJson("/__test/clock", {{"now", 2000000000}}).Json()["now"], 2000000000);
    EXPECT_EQ(m_Client.PostJson("/__test/seed", {{"seed", 77}}).status, 200);
    EXPECT_EQ(m_Service.Seed(), 77u);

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

TEST_F(TransportServerTest, AHangingRequestHoldsUpNoOtherClientAndStoppingEndsIt)
{
    AddFault({{"action", "healthcheck"}, {"mode", "hang"}, {"hangMs", 600000}});
    HttpResult hung;
    std::thread hanging([&] {
        HttpTestClient client(m_Server.BaseUrl());
        client.SetTimeout(std::chrono::minutes(5));
        hung = client.PostForm("/0-1-0/healthcheck", GameFields({}));
    });
    for (int i = 0; i < 6000 && Journal().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Journal().empty()) << "the hanging request never arrived";

    const std::string token = Register();
    EXPECT_EQ(Game("getplayerdata", GameFields({}, token)).status, 200) << "held up by the hanging client";
    m_Server.Stop();
    hanging.join();
    EXPECT_EQ(hung.code, CURLE_GOT_NOTHING) << "the hanging connection was not closed by the stop: " << hung.error;
    EXPECT_EQ(m_Service.Applied("healthcheck"), 0);
}

TEST_F(TransportServerTest, TheLogHasALinePerRequestAndNoSecret)
{
    const std::string token = Register("pw-never-logged");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(Game("getplayerdata", GameFields({}, token)).status, 200);
    EXPECT_EQ(Game("getplayerdata", GameFields({}, token, "0.2.0")).status, 200) << "a version mismatch is refused";
    EXPECT_EQ(Game("getplayerdata", GameFields({}, "wrong-token-value")).status, 401);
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
        const HttpResult reply = client.Send(method, path, R"({"action":"*","mode":"close"})", "application/json");
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.Json().value("error", ""), "unknown_action");
    }
    EXPECT_EQ(client.PostForm("/0-1-0/healthcheck", GameFields({})).status, 200) << "a fault got installed";
}

TEST(TransportServerLoad, ConcurrentClientsAreEachServedInFull)
{
    tests::FakeGameService service;
    tests::InProcessServer server(service, {});
    constexpr int Clients = 8;
    constexpr int RoundsEach = 15;
    std::atomic<int> served = 0;
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
    {
        threads.emplace_back([&] {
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
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(served.load(), Clients * RoundsEach);
    EXPECT_EQ(service.Applied("register"), Clients * RoundsEach);
    EXPECT_EQ(service.Applied("getplayerdata"), Clients * RoundsEach);
}

} // namespace
