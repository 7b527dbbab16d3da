/*
 * Runs the game's server client over the libcurl HTTP client against a local server process and
 * compares what both ends saw. A test starts the server, may order a fault from it, starts a game,
 * loads a request or buffers actions, and steps frames until a reply or an error arrives. It then
 * reads the game's events on one side and the server's journal and account records on the other.
 * Faults must be added before the request they are meant for. The preferences, the HTTP client and
 * its post count belong to the fixture, so they outlive a game that a test destroys and starts
 * again.
 */
#include "core/server/CacheHeroPowerAction.h"
#include "core/server/DownloadError.h"
#include "core/server/EvolveHeroAction.h"
#include "core/server/RequestBuffer.h"
#include "core/server/ServerModule.h"
#include "core/server/ServerRequest.h"
#include "core/server/UnlockHeroAction.h"
#include "core/server/UpgradeSlotAction.h"
#include "core/server/UseNanoBotAction.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestCertificate.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TempDir.h"

#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/MemoryPreferences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using tests::Probe;
using zentu::ServerRequest;

// Wall time between frames, so the server has time to answer while the client's manual clock runs.
constexpr int PauseMs = 1;
// Bounds for waits that end on a reply of the local server or on the client's own timers; only a broken build
// reaches them.
constexpr int ReplyFrames = 5000;
// The larger bound serves waits that may span several attempts and the pauses between them, or the
// time a batch stays buffered before it is due.
constexpr int AttemptsFrames = 20000;

// The server's rules read the tables the server's own tests use: the game's content has none of its own yet.
const std::string ServerContent = std::string(ZENTU_SOURCE_DIR) + "/tests/server/fixtures";

// Hands every call to the real client and counts the posts, so a test can see the client's attempts even when no
// server receives them.
class CountingHttpClient final : public engine::IHttpClient
{
public:
    // Keeps only a pointer, so the inner client must outlive this one; the fixture ensures that by
    // declaring m_Curl before m_Http.
    explicit CountingHttpClient(engine::IHttpClient& inner)
        : m_Inner(&inner)
    {
    }

    engine::HttpTransfer Post(const std::string& url, const engine::HttpForm& fields, double timeoutSeconds,
                              std::shared_ptr<engine::ICertificateHandler> certificateHandler) override
    {
        // Counted before the call is passed on, so an attempt that ends in a refused connection or
        // a failed handshake counts as well.
        ++m_Posts;
        return m_Inner->Post(url, fields, timeoutSeconds, std::move(certificateHandler));
    }
    // Passed on without counting: Posts() is compared with numbers of attempts, and those are
    // posts.
    engine::HttpTransfer Get(const std::string& url, double timeoutSeconds) override
    {
        return m_Inner->Get(url, timeoutSeconds);
    }
    void Cancel(engine::HttpRequestId id) override { m_Inner->Cancel(id); }
    void CancelAll() override { m_Inner->CancelAll(); }
    void Pump() override { m_Inner->Pump(); }

    [[nodiscard]] std::size_t Posts() const { return m_Posts; }

private:
    engine::IHttpClient* m_Inner;
    // Runs on for the whole test and is not reset when a game is replaced, so a count taken after
    // a restart includes the posts of the first run.
    std::size_t m_Posts = 0;
};

// A game on the real HTTP client. The local server, when a test starts one, runs in test mode on an empty database.
class ServerClientServerTest : public ::testing::Test
{
protected:
    // A non-empty authorityFile does two things: it gives the control client the https address and
    // makes it trust that file. The assertion inside returns from this method only, so callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void StartServer(const std::vector<std::string>& extraArguments = {}, const std::string& authorityFile = {})
    {
        std::vector<std::string> arguments{"--db", ":memory:", "--test-mode", "--content", ServerContent};
        // Appended after the defaults, which is how the TLS test passes its certificate and key to
        // the server.
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        std::string error;
        ASSERT_TRUE(m_Server.Start(arguments, error)) << error;
        m_Control = std::make_unique<tests::HttpTestClient>(m_Server.BaseUrl(!authorityFile.empty()));
        if (!authorityFile.empty())
            m_Control->SetCertificateAuthority(authorityFile);
    }

    // The game gets the fixture's preferences, so a second game finds what the first one saved.
    // Assigning over a running game would build the new world before the old one is destroyed,
    // with both on the same client and preferences; tests that restart therefore reset m_Game
    // first.
    void StartGame(const std::string& url, const std::string& pinnedCertificatePem = {})
    {
        m_Game = std::make_unique<tests::ServerClientWorld>(m_Http, m_Preferences,
                                                            tests::ServerSettings(url, "0.1.0", pinnedCertificatePem));
        m_Game->Start();
    }
    void StartGameOnServer() { StartGame(m_Server.BaseUrl()); }

    // The fault names an action ("*" in one test), a mode and, where it should hit more than one
    // request, a count. With {"mode":"close"}, {"count":2} the first two matching requests are
    // closed and the third is answered normally.
    void AddFault(const nlohmann::json& fault)
    {
        const tests::HttpResult added = m_Control->PostJson("/__test/faults", fault);
        ASSERT_EQ(added.status, 200) << added.body;
    }
    // Every game request the server received, oldest first.
    [[nodiscard]] nlohmann::json Journal() { return m_Control->Get("/__test/journal").Json(); }
    // Reads the journal every few milliseconds of wall time, with or without a game, until the condition holds on
    // a journal of `entries` requests; false when that takes longer than a broken build would.
    bool WaitForJournal(std::size_t entries, const std::function<bool(const nlohmann::json&)>& condition)
    {
        // Measured in wall time, not in the game's manual clock, because the server works on by
        // itself, even while no game exists.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp)
        {
            const nlohmann::json journal = Journal();
            // The size is compared first, so a condition may index into the journal without
            // checking it. The match is exact: a journal that has grown past `entries` makes the
            // wait run out and return false.
            if (journal.size() == entries && condition(journal))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    bool StepUntil(const std::function<bool()>& condition, int maxFrames = ReplyFrames)
    {
        return m_Game->StepUntil(condition, maxFrames, PauseMs);
    }
    bool StepUntilDone(const engine::SharedTask<std::shared_ptr<ServerRequest>>& task)
    {
        return StepUntil([&] { return task.IsCompleted(); });
    }
    bool StepUntilErrors(std::size_t count, int maxFrames = ReplyFrames)
    {
        return m_Game->StepUntilErrors(count, maxFrames, PauseMs);
    }
    // As StepUntil, noting the client's clock at every new post.
    bool StepNotingPosts(const std::function<bool()>& condition, std::vector<double>& postedAt, int maxFrames)
    {
        return StepUntil(
            [&] {
                // Runs before the condition, so a post made in the very frame that ends the wait
                // is still noted. The loop also covers several posts in one frame, which then
                // share one time.
                while (postedAt.size() < m_Http.Posts())
                    postedAt.push_back(m_Game->Now());
                return condition();
            },
            maxFrames);
    }

    void ExpectNoSecretLogged(const std::vector<std::string>& secrets) const
    {
        for (const std::string& secret : secrets)
        {
            // An empty secret would be found at position 0 of every message. Stopping here also
            // catches callers that read a secret from a reply with an empty default, when the
            // reply lacks that field.
            ASSERT_FALSE(secret.empty());
            for (const engine::LogEntry& entry : m_Log.Entries())
                EXPECT_EQ(entry.message.find(secret), std::string::npos) << "'" << secret << "' in: " << entry.message;
        }
    }

    // Members are destroyed from the bottom up: the game first, then the clients it posts through,
    // then the server process, and the log last. Moving m_Game above m_Http or m_Preferences would
    // leave it holding destroyed objects during teardown.
    tests::CapturedLog m_Log;
    tests::ServerProcess m_Server;
    std::unique_ptr<tests::HttpTestClient> m_Control;
    engine::CurlHttpClient m_Curl{""};
    CountingHttpClient m_Http{m_Curl};
    // Stands for the device's storage: it survives m_Game.reset(), and DiscardUnsaved() reduces it
    // to what was really saved.
    engine::MemoryPreferences m_Preferences;
    std::unique_ptr<tests::ServerClientWorld> m_Game; // last: it pumps the client
};

class ServerClientLiveTest : public ServerClientServerTest
{
protected:
    void SetUp() override
    {
        // Without the wrapper a failed start would only leave StartServer, and the game would go
        // on to use the address of a server that is not running.
        ASSERT_NO_FATAL_FAILURE(StartServer());
        StartGameOnServer();
    }
};

TEST_F(ServerClientLiveTest, TheServerReceivesTheRouteTheOwnFieldsAndTheCommonOnes)
{
    // Each provider yields one name and value that the client adds to a request's own fields; the
    // journal below shows them side by side with the two fields of the probe.
    std::vector<zentu::ServerModule::FieldProvider>& headers = m_Game->Server().headers;
    headers.push_back([] { return std::make_pair(std::string("variant"), std::string("blue")); });
    headers.push_back([] { return std::make_pair(std::string("timestamp"), std::string("1735689600")); });
    headers.push_back([] { return std::make_pair(std::string("token"), std::string("tok-live-1")); });

    // The value holds characters that have a meaning in a form body, and one outside ASCII. Sent
    // without escaping, "&" would end the field and "+" would arrive as a space, so an equal value
    // in the journal shows that encoding and decoding agree.
    auto probe = Probe("healthcheck", {{"exampleKey", "a b&c=d/é+%"}, {"second", "2"}});
    const auto task = m_Game->Load(probe);
    ASSERT_TRUE(StepUntilDone(task));

    nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 1u) << journal.dump();
    // The client version "0.1.0" becomes the first path segment with dashes for its dots.
    EXPECT_EQ(journal[0]["path"], "/0-1-0/healthcheck");
    EXPECT_EQ(journal[0]["fields"], nlohmann::json({{"exampleKey", "a b&c=d/é+%"},
                                                    {"second", "2"},
                                                    {"clientVersion", "0.1.0"},
                                                    {"variant", "blue"},
                                                    {"timestamp", "1735689600"},
                                                    {"token", "tok-live-1"}}));
    EXPECT_TRUE(journal[0]["faultMode"].is_null());

    EXPECT_FALSE(task.IsFaulted());
    ASSERT_NE(probe->serverResult, nullptr);
    EXPECT_EQ(probe->serverResult->id, zentu::DatabaseResult::Success);
    EXPECT_EQ(probe->successes, 1);
    // The order matters as well as the content: the request is reported done before its action is.
    EXPECT_EQ(m_Game->Events().order, (std::vector<std::string>{"done:healthcheck", "action:ProbeAction"}));
    EXPECT_TRUE(m_Game->Events().downloadErrors.empty());
    EXPECT_TRUE(m_Game->Server().RequestsQueue().empty());
}

TEST_F(ServerClientLiveTest, AConnectionClosedWithoutAReplyIsTriedAgainAfterOneThenTwoSeconds)
{
    // Two closed connections leave the third attempt to succeed, which exercises the first two
    // waits of the retry schedule.
    ASSERT_NO_FATAL_FAILURE(AddFault({{"action", "healthcheck"}, {"mode", "close"}, {"count", 2}}));
    const auto task = m_Game->Load(Probe());
    std::vector<double> postedAt;
    ASSERT_TRUE(StepNotingPosts([&] { return task.IsCompleted(); }, postedAt, AttemptsFrames));

    ASSERT_EQ(postedAt.size(), 3u);
    // Only lower bounds are checked here, since each gap also contains the time the failed attempt
    // took; the test of five failed attempts checks upper bounds too.
    EXPECT_GE(postedAt[1] - postedAt[0], 1.0);
    EXPECT_GE(postedAt[2] - postedAt[1], 2.0);
    nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 3u) << journal.dump();
    EXPECT_EQ(journal[0]["faultMode"], "close");
    EXPECT_EQ(journal[1]["faultMode"], "close");
    EXPECT_TRUE(journal[2]["faultMode"].is_null());
    // Failures that a later attempt makes good stay hidden from the player.
    EXPECT_TRUE(m_Game->Events().downloadErrors.empty());
    EXPECT_EQ(m_Game->Events().requestsDone, std::vector<std::string>{"healthcheck"});
}

TEST_F(ServerClientLiveTest, AnAttemptThatHangsPastItsTimeOutFailsAndTheNextOneSucceeds)
{
    // Far shorter than the 30000 ms hang below, so the first attempt can end only by its time-out
    // and not by a late reply.
    m_Game->Server().SetRequestTimeout(0.5);
    ASSERT_NO_FATAL_FAILURE(AddFault({{"action", "healthcheck"}, {"mode", "hang"}, {"hangMs", 30000}}));
    const auto task = m_Game->Load(Probe());
    std::vector<double> postedAt;
    ASSERT_TRUE(StepNotingPosts([&] { return task.IsCompleted(); }, postedAt, AttemptsFrames));

    ASSERT_EQ(postedAt.size(), 2u);
    // The gap is made of the 0.5 s time-out and the 1 s wait, about 1.5 s; the check asks only for
    // the wait.
    EXPECT_GE(postedAt[1] - postedAt[0], 1.0) << "the failed attempt is followed by the first wait";
    nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 2u) << journal.dump();
    EXPECT_EQ(journal[0]["faultMode"], "hang");
    EXPECT_TRUE(journal[1]["faultMode"].is_null());
    EXPECT_TRUE(m_Game->Events().downloadErrors.empty());
    EXPECT_EQ(m_Game->Events().requestsDone, std::vector<std::string>{"healthcheck"});
}

// Five failed transfers, then the player is asked; the player's retry starts again at the first attempt.
struct UnansweredCase
{
    const char* name;
    bool serverRuns; // false: nothing listens on the port
    // What the game is told about the network, independent of whether a server runs. The cases
    // below expect short, even waits when it is false and growing ones when it is true.
    bool reachable;
    std::vector<double> waits; // before attempts 2 to 5
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const UnansweredCase& unansweredCase, std::ostream* out)
{
    *out << unansweredCase.name;
}

class ServerClientUnansweredTest : public ServerClientServerTest, public ::testing::WithParamInterface<UnansweredCase>
{
};

TEST_P(ServerClientUnansweredTest, FiveFailedAttemptsAskThePlayerOnceAndARetryStartsOver)
{
    const UnansweredCase& unansweredCase = GetParam();
    // Lives until the test returns, so the port belongs to it while the game posts there. It is
    // created in both cases but used only where no server runs.
    tests::RefusingPort refusingPort;
    if (unansweredCase.serverRuns)
    {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        // Five faults use up exactly the five automatic attempts, so the post made by the player's
        // retry is the first to get a normal reply.
        ASSERT_NO_FATAL_FAILURE(AddFault({{"action", "healthcheck"}, {"mode", "close"}, {"count", 5}}));
        StartGameOnServer();
    }
    else
    {
        ASSERT_GT(refusingPort.Port(), 0);
        StartGame("http://127.0.0.1:" + std::to_string(refusingPort.Port()));
    }
    // Set before the request is loaded, so that the wait after the first failure already follows
    // it.
    m_Game->Reachability().SetReachable(unansweredCase.reachable);

    const auto task = m_Game->Load(Probe());
    std::vector<double> postedAt;
    ASSERT_TRUE(StepNotingPosts([&] { return !m_Game->Events().downloadErrors.empty(); }, postedAt, AttemptsFrames));
    m_Game->Advance(4.0); // the player takes a while

    ASSERT_EQ(postedAt.size(), 5u) << "nothing more is sent while the dialog is open";
    // waits[i - 1] belongs to the gap before attempt i + 1. In the case with network, i = 1
    // expects a gap from 1.0 up to but not including 1.9, and i = 2 one from 2.0 up to 2.9.
    for (std::size_t i = 1; i < postedAt.size(); ++i)
    {
        const double gap = postedAt[i] - postedAt[i - 1];
        // The failure comes back within a few frames of its post: a refused or closed connection is quick.
        EXPECT_GE(gap, unansweredCase.waits[i - 1]) << "before attempt " << i + 1;
        // The margin of 0.9 stays under the one-second difference between the first waits of the
        // case with network, so a wait of 2 s cannot pass for one of 1 s.
        EXPECT_LT(gap, unansweredCase.waits[i - 1] + 0.9) << "before attempt " << i + 1;
    }
    ASSERT_EQ(m_Game->Events().downloadErrors.size(), 1u);
    const std::string& text = m_Game->Events().downloadErrors.front().error();
    EXPECT_NE(text.find("Unknown Error"), std::string::npos) << text;
    // The request is still pending while the player decides; the retry below completes this same
    // task, not a new one.
    EXPECT_FALSE(task.IsCompleted());

    m_Game->Events().downloadErrors.front().Retry();
    // The limit of three frames is the real check: a retry that continued the old schedule would
    // have to sit out a wait first.
    ASSERT_TRUE(StepUntil([&] { return m_Http.Posts() == 6u; }, 3)) << "attempt 1 again: no wait";
    // With nothing listening the sixth post cannot be answered either, so the test ends with the
    // task still open.
    if (!unansweredCase.serverRuns)
        return;
    ASSERT_TRUE(StepUntilDone(task));
    EXPECT_EQ(m_Game->Events().requestsDone, std::vector<std::string>{"healthcheck"});
    nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 6u) << journal.dump();
    EXPECT_TRUE(journal[5]["faultMode"].is_null());
}

// The last argument turns each case name into part of the test name, so names must be unique and
// made of letters and digits. The second case's waits show the schedule growing to 3 s and staying
// there.
INSTANTIATE_TEST_SUITE_P(, ServerClientUnansweredTest,
                         ::testing::Values(UnansweredCase{"NoServerAndNoNetwork", false, false, {0.2, 0.2, 0.2, 0.2}},
                                           UnansweredCase{
                                               "ClosedFiveTimesWithNetwork", true, true, {1.0, 2.0, 3.0, 3.0}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A reply the client cannot accept goes to the player at once, with a text that is never blank; the player's
// retry posts again at once and the server's next reply is accepted.
struct RefusedReplyCase
{
    const char* name;
    // Holds the mode and its details without an action; the test fills in "healthcheck". Each case
    // must set "mode", because the test reads it back through a const object, where nlohmann::json
    // does not allow a missing key.
    nlohmann::json fault; // on "healthcheck", once
    std::string text; // the dialog text, or its start when prefixOnly
    // Set where the client's text goes on with details of the parse failure, which the test does
    // not fix word for word.
    bool prefixOnly;
};

void PrintTo(const RefusedReplyCase& replyCase, std::ostream* out)
{
    *out << replyCase.name;
}

// Built on the live fixture, so the server and the game are already running when the test body
// adds its fault.
class ServerClientRefusedReplyTest : public ServerClientLiveTest, public ::testing::WithParamInterface<RefusedReplyCase>
{
};

TEST_P(ServerClientRefusedReplyTest, GoesToTheDialogAfterOnePostAndARetrySucceeds)
{
    const RefusedReplyCase& replyCase = GetParam();
    // A copy, because the parameter is const and still needs its action.
    nlohmann::json fault = replyCase.fault;
    fault["action"] = "healthcheck";
    ASSERT_NO_FATAL_FAILURE(AddFault(fault));
    auto probe = Probe();
    const auto task = m_Game->Load(probe);
    ASSERT_TRUE(StepUntilErrors(1));
    // Longer than the longest automatic wait of 3 s, so a client that wrongly retried a refused
    // reply by itself would show up in the post count below.
    m_Game->Advance(4.0);

    EXPECT_EQ(m_Http.Posts(), 1u);
    EXPECT_EQ(Journal().size(), 1u);
    ASSERT_EQ(m_Game->Events().downloadErrors.size(), 1u);
    const std::string& text = m_Game->Events().downloadErrors.front().error();
    // For a prefix case the dialog text is cut to the length of the expected text before the two
    // are compared; otherwise the whole text must match.
    EXPECT_EQ(replyCase.prefixOnly ? text.substr(0, replyCase.text.size()) : text, replyCase.text) << text;
    EXPECT_EQ(text.find("Unknown Error"), std::string::npos) << "a reply came: the server was reached";
    EXPECT_EQ(probe->successes, 0);

    m_Game->Events().downloadErrors.front().Retry();
    ASSERT_TRUE(StepUntil([&] { return m_Http.Posts() == 2u; }, 3)) << "attempt 1 again: no wait";
    ASSERT_TRUE(StepUntilDone(task));
    EXPECT_EQ(probe->successes, 1);
    // The refused reply leaves only "error" behind: the done and action events appear once, after
    // the accepted reply.
    EXPECT_EQ(m_Game->Events().order, (std::vector<std::string>{"error", "done:healthcheck", "action:ProbeAction"}));
    nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 2u) << journal.dump();
    EXPECT_EQ(journal[0]["faultMode"], replyCase.fault["mode"]);
    EXPECT_TRUE(journal[1]["faultMode"].is_null());
}

// A reply with an object nested tens of thousands deep and a member after it: text the JSON library would recurse
// on while it reads it.
std::string DeeplyNestedReply()
{
    // Each level adds five characters in front and one closing brace behind, so the reply is a
    // little over 540,000 characters long.
    constexpr std::size_t Depth = 90'000;
    std::string deep;
    for (std::size_t i = 0; i < Depth; ++i)
        deep += R"({"a":)";
    // The braces balance and the text is well-formed JSON, so it is the depth alone that makes the
    // client report it as not valid. The member after the nested object means a reader has to get
    // past that object to finish.
    return R"({"id":1,"deep":)" + deep + "1" + std::string(Depth, '}') + R"(,"after":1})";
}

// An error body in the style of a web framework, with its own "error", "message" and "path". Its
// message is blank, so the expected dialog text begins with the two line breaks that separate
// message and path.
const char* const WebFrameworkError =
    R"({"timestamp":"2025-01-01T00:00:00.000+00:00","status":503,"error":"Service Unavailable","message":"",)"
    R"("path":"/0-1-0/healthcheck"})";

// The expected texts show which form the client picks. A refusal with a message and a path shows
// those two; one without them falls back to the general text, which quotes the reason and the
// whole reply. That is why "{}" gives a blank reason but still a readable dialog. Bodies that
// cannot be parsed, and a JSON null, name the request instead.
INSTANTIATE_TEST_SUITE_P(
    , ServerClientRefusedReplyTest,
    ::testing::Values(RefusedReplyCase{"RefusalWithMessageAndPath",
                                       {{"mode", "refuse"},
                                        {"error", "server_error"},
                                        {"message", "down for a moment"},
                                        {"path", "/0-1-0/healthcheck"}},
                                       "down for a moment\n\n/0-1-0/healthcheck",
                                       false},
                      RefusedReplyCase{"BareRefusal",
                                       {{"mode", "refuse"}, {"error", "server_error"}},
                                       "Client-Server error.\nReason =  server_error !\n\nFull response for devs = "
                                       R"({"id":2,"error":"server_error"})",
                                       false},
                      RefusedReplyCase{"WebFrameworkErrorPage",
                                       {{"mode", "status"}, {"status", 503}, {"body", WebFrameworkError}},
                                       "\n\n/0-1-0/healthcheck",
                                       false},
                      RefusedReplyCase{"NotJson",
                                       {{"mode", "body"}, {"body", "<html>oops</html>"}},
                                       "The reply to \"healthcheck\" is not valid JSON",
                                       true},
                      RefusedReplyCase{"NestedTooDeep",
                                       {{"mode", "body"}, {"body", DeeplyNestedReply()}},
                                       "The reply to \"healthcheck\" is not valid JSON (",
                                       true},
                      RefusedReplyCase{"Null",
                                       {{"mode", "body"}, {"body", "null"}},
                                       "The reply to \"healthcheck\" is empty: there is no result to read",
                                       false},
                      RefusedReplyCase{"ObjectWithoutId",
                                       {{"mode", "body"}, {"body", "{}"}},
                                       "Client-Server error.\nReason =   !\n\nFull response for devs = {}",
                                       false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ServerClientLiveTest, RequestsRefusedTogetherEachWaitForTheirOwnRetryAndHoldTheNextOne)
{
    // The "*" matches whatever action comes, and a count of 2 refuses the first two requests and
    // lets everything after them through.
    ASSERT_NO_FATAL_FAILURE(AddFault({{"action", "*"}, {"mode", "refuse"}, {"error", "busy"}, {"count", 2}}));
    auto first = Probe("healthcheck", {{"exampleKey", "first"}});
    auto second = Probe("healthcheck", {{"exampleKey", "second"}});
    const auto firstTask = m_Game->Load(first);
    const auto secondTask = m_Game->Load(second);
    ASSERT_TRUE(StepUntilErrors(2));
    auto later = Probe("healthcheck", {{"exampleKey", "later"}});
    const auto laterTask = m_Game->Load(later);
    // Gives the third request ample time to go out if it were not held back; the journal must
    // still have two entries afterwards.
    m_Game->Advance(5.0);
    EXPECT_EQ(Journal().size(), 2u) << "nothing is sent while both wait for the player";

    // Each error carries its own retry, so both must be called: one for each refused request.
    m_Game->Events().downloadErrors[0].Retry();
    m_Game->Events().downloadErrors[1].Retry();
    ASSERT_TRUE(StepUntil([&] { return laterTask.IsCompleted(); }));
    EXPECT_TRUE(firstTask.IsCompleted());
    EXPECT_TRUE(secondTask.IsCompleted());
    EXPECT_EQ(first->successes + second->successes + later->successes, 3);
    EXPECT_EQ(m_Game->Events().downloadErrors.size(), 2u);

    nlohmann::json journal = Journal();
    // Two refused posts, two retries and the held request make five.
    ASSERT_EQ(journal.size(), 5u) << journal.dump();
    std::vector<std::string> refused;
    std::vector<std::string> retried;
    // Entries 0 and 1 are the refused posts, 2 and 3 the retries. The requests of a pair are under
    // way together and may reach the server in either order, so each pair is sorted before it is
    // compared; only the place of "later" is fixed.
    for (std::size_t i = 0; i < 4; ++i)
        (i < 2 ? refused : retried).push_back(journal[i]["fields"]["exampleKey"].get<std::string>());
    std::sort(refused.begin(), refused.end());
    std::sort(retried.begin(), retried.end());
    EXPECT_EQ(refused, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(retried, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(journal[4]["fields"]["exampleKey"], "later");
}

// A guest account seeded on the server, whose token the game sends.
struct SeededAccount
{
    // Addresses the account's record on the test server and appears in the server's log line for a
    // batch.
    std::string playerId;
    // Not sent by these tests; kept so that a test can check that it stays out of the log.
    std::string hashedId;
    std::string token;
};

class ServerClientBatchTest : public ServerClientLiveTest
{
protected:
    // Compared with the posted field character by character, so the order of members and the
    // numbers written as strings count. It must be changed together with BufferTheBatch, whose
    // calls produce it.
    static constexpr const char* BatchText =
        R"([{"Item1":"evolvehero","Item2":{"heroId":"Vanguard","cardsUsed":"10","currencySpent":"500"}},)"
        R"({"Item1":"cacheheropower","Item2":{"power":"1280","heroId":"Vanguard"}}])";

    // Enough cards and soft currency for Vanguard's next two tiers (10 cards and 500 soft, then 20 and 1200), so a
    // batch applied twice would show as tier 3.
    void SeedAccount(const nlohmann::json& playerData = {{"wallet", {{"soft", 2000}, {"hard", 0}}},
                                                         {"cards", {{"cards", {{"Vanguard", 40}}}}}})
    {
        const tests::HttpResult seeded = m_Control->PostJson("/__test/accounts", {{"playerData", playerData}});
        ASSERT_EQ(seeded.status, 200) << seeded.body;
        const nlohmann::json account = seeded.Json();
        // A missing member becomes an empty string instead of an exception, and the check on the
        // token then fails with the server's reply as its message.
        m_Account = {account.value("playerId", ""), account.value("hashedId", ""), account.value("token", "")};
        ASSERT_FALSE(m_Account.token.empty()) << seeded.body;
    }
    void ProvideToken(zentu::ServerModule& server) const
    {
        // The token is copied into the provider. The list belongs to one game's server module, so
        // a test that starts a second game must call this again for it.
        server.headers.push_back([token = m_Account.token] { return std::make_pair(std::string("token"), token); });
    }
    void BufferTheBatch()
    {
        // The order of these two calls is the order of the entries in BatchText.
        m_Game->Server().BufferAction(std::make_shared<zentu::EvolveHeroAction>("Vanguard", 10, 500));
        m_Game->Server().BufferAction(std::make_shared<zentu::CacheHeroPowerAction>("Vanguard", 1280));
    }
    bool StepUntilBatchDone()
    {
        return StepUntil([&] { return !m_Game->Events().requestsDone.empty(); });
    }
    void ExpectOneBatchSentAndApplied() { ExpectTheBatchAppliedOnce(1); }
    // The batch reached the server `posts` times, always with the same text and id, and its effects are in the
    // account's record once.
    void ExpectTheBatchAppliedOnce(std::size_t posts)
    {
        nlohmann::json journal = Journal();
        ASSERT_EQ(journal.size(), posts) << journal.dump();
        for (const nlohmann::json& post : journal)
        {
            EXPECT_EQ(post["path"], "/0-1-0/processbuffer");
            EXPECT_EQ(post["fields"]["buffer"], BatchText);
            EXPECT_EQ(post["fields"]["token"], m_Account.token);
            // Comparing with the first post ties every repeat to one id, which is what lets the
            // server recognise a batch it has already handled.
            EXPECT_EQ(post["fields"]["batchId"], journal[0]["fields"]["batchId"]);
        }
        // The comparison in the loop would also hold if no post had an id; reading a string of
        // fixed length here rules that out.
        EXPECT_EQ(journal[0]["fields"]["batchId"].get<std::string>().size(), 22u) << journal[0].dump();
        // However many posts it took, the game sees the batch finish once.
        EXPECT_EQ(m_Game->Events().order,
                  (std::vector<std::string>{"done:processbuffer", "action:ServerActionSendBuffer"}));

        nlohmann::json record = m_Control->Get("/__test/accounts/" + m_Account.playerId).Json();
        nlohmann::json& hero = record["heroes"]["heroes"]["Vanguard"];
        // One evolve takes 10 of the 40 cards and 500 of the 2000 soft: tier 2, 30 cards, 1500
        // soft. A second one would take 20 and 1200 more and leave tier 3, 10 cards and 300 soft,
        // so a repeat that was applied fails each of these checks.
        EXPECT_EQ(hero["tier"], 2) << "the evolve entry was applied: " << record.dump();
        EXPECT_EQ(hero["power"], 1280) << "the power entry was applied";
        EXPECT_EQ(record["wallet"]["soft"], 1500);
        EXPECT_EQ(record["cards"]["cards"]["Vanguard"], 30);
        // An accepted batch must leave the backlog, or the next run would send it again.
        EXPECT_TRUE(m_Game->Buffer().Backlog().buffers.empty());
        EXPECT_TRUE(m_Game->Buffer().CurrentBuffer().empty());
    }

    SeededAccount m_Account;
};

TEST_F(ServerClientBatchTest, ActionsBufferedTogetherReachTheServerAsOneBatchAndNoSecretIsLogged)
{
    ASSERT_NO_FATAL_FAILURE(SeedAccount());
    ProvideToken(m_Game->Server());
    BufferTheBatch();
    ASSERT_TRUE(StepUntilBatchDone());
    m_Game->Advance(3.0); // the accepted batch leaves the backlog a few frames after its reply; nothing follows it

    ASSERT_NO_FATAL_FAILURE(ExpectOneBatchSentAndApplied());
    ExpectNoSecretLogged({m_Account.token, m_Account.hashedId});
}

TEST_F(ServerClientBatchTest, ABatchPendingAtQuitIsTheFirstRequestOfTheNextRun)
{
    ASSERT_NO_FATAL_FAILURE(SeedAccount());
    BufferTheBatch();
    m_Game->Advance(1.0); // the game quits before the batch is due
    m_Game.reset();
    // Read after the game is gone, so a batch sent during its shutdown would be noticed too.
    EXPECT_TRUE(Journal().empty());
    m_Preferences.DiscardUnsaved(); // only what reached the store survives the quit

    StartGameOnServer();
    // Added before the first frame is stepped, since the restored batch goes out by itself and
    // must carry the token.
    ProvideToken(m_Game->Server());
    ASSERT_TRUE(StepUntilBatchDone());
    m_Game->Advance(3.0); // the accepted batch leaves the backlog a few frames after its reply
    ASSERT_NO_FATAL_FAILURE(ExpectOneBatchSentAndApplied());
}

// Every batched action the game has, through the real server: each has its effect, and every field the server reads
// of it arrives under the name the server reads. The amounts the client claims are each one off the tables, so the
// server's note on each shows that it read that field.
TEST_F(ServerClientBatchTest, EveryBatchedActionOfTheGameHasItsEffectOnTheServer)
{
    ASSERT_NO_FATAL_FAILURE(SeedAccount({{"wallet", {{"soft", 2000}, {"hard", 0}}},
                                         {"cards", {{"cards", {{"Vanguard", 40}, {"IronAssaultRifle", 5}}}}},
                                         {"nanoBots", {{"nanoBots", {{"nanobot1", 3}, {"nanobot2", 1}}}}}}));
    // Taken before any action, as the reference for the hero that the last action must leave
    // unchanged.
    const nlohmann::json before = m_Control->Get("/__test/accounts/" + m_Account.playerId).Json();
    ProvideToken(m_Game->Server());
    zentu::ServerModule& server = m_Game->Server();
    // The claims are 11 cards and 501 soft where the table says 10 and 500. The server charges its
    // own amounts, as the record shows below, and only notes the difference.
    server.BufferAction(std::make_shared<zentu::EvolveHeroAction>("Vanguard", 11, 501));
    server.BufferAction(std::make_shared<zentu::UpgradeSlotAction>("Vanguard", "weaponId", 2, 101));
    server.BufferAction(std::make_shared<zentu::CacheHeroPowerAction>("Bulwark", 900));
    // The claim that no level was gained is wrong on purpose: the nanobot does raise Bulwark's
    // level, so the server has something to note.
    server.BufferAction(std::make_shared<zentu::UseNanoBotAction>("nanobot2", "Bulwark", false));
    server.BufferAction(std::make_shared<zentu::UnlockHeroAction>("Warden", 10, 0));
    ASSERT_TRUE(StepUntilBatchDone());

    const nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 1u) << journal.dump();
    std::vector<std::string> entries;
    // The buffer field is itself a string of JSON, so it is parsed a second time to get at the
    // names of its entries.
    for (const nlohmann::json& entry : nlohmann::json::parse(journal[0]["fields"]["buffer"].get<std::string>()))
        entries.push_back(entry["Item1"]);
    EXPECT_EQ(entries,
              (std::vector<std::string>{"evolvehero", "upgradeslot", "cacheheropower", "usenanobot", "unlockhero"}));

    const nlohmann::json record = m_Control->Get("/__test/accounts/" + m_Account.playerId).Json();
    const nlohmann::json& heroes = record["heroes"]["heroes"];
    EXPECT_EQ(heroes["Vanguard"]["tier"], 2) << "evolvehero";
    EXPECT_EQ(record["cards"]["cards"]["Vanguard"], 30) << "evolvehero";
    // The server files the slot called "weaponId" under the key "0".
    EXPECT_EQ(heroes["Vanguard"]["slots"]["0"], 1) << "upgradeslot";
    EXPECT_EQ(record["cards"]["cards"]["IronAssaultRifle"], 3) << "upgradeslot";
    // The evolve costs 500 and the slot 100, which leaves 1400; charging the client's claims of
    // 501 and 101 would leave 1398.
    EXPECT_EQ(record["wallet"]["soft"], 2000 - 500 - 100) << "evolvehero and upgradeslot";
    EXPECT_EQ(heroes["Bulwark"]["power"], 900) << "cacheheropower";
    EXPECT_EQ(record["nanoBots"]["nanoBots"]["nanobot2"], 0) << "usenanobot";
    EXPECT_EQ(record["nanoBots"]["nanoBots"]["nanobot1"], 3) << "usenanobot took another nanobot";
    EXPECT_EQ(heroes["Bulwark"]["levelIndex"], 1) << "usenanobot: 150 experience make level 2";
    // Of the 150 experience, 100 go into the step to level 2 and 50 remain.
    EXPECT_EQ(heroes["Bulwark"]["experience"], 50) << "usenanobot";
    EXPECT_EQ(heroes["Warden"], before["heroes"]["heroes"]["Warden"]) << "unlockhero changes nothing";

    // The log line is written as the reply goes out; the pipe from the server may bring it a moment later.
    ASSERT_TRUE(WaitForJournal(1, [&](const nlohmann::json&) {
        // The journal is ignored here: its size stays at 1, and the helper serves only to repeat
        // this look at the server's output until the line is there.
        return m_Server.Output().find(" processbuffer " + m_Account.playerId) != std::string::npos;
    }));
    const std::string log = m_Server.Output();
    for (const std::string note :
         {"evolvehero: the client says cardsUsed 11", "evolvehero: the client says currencySpent 501",
          "upgradeslot: the client says boughtIndex 2", "upgradeslot: the client says paidSoft 101",
          "usenanobot: the client says clientLeveledUp False", "unlockhero \"Warden\""})
        EXPECT_NE(log.find(note), std::string::npos) << "no note \"" << note << "\" in:\n" << log;
}

// A batch whose reply is lost is sent again with its id, and the server answers the repeat without applying it.
TEST_F(ServerClientBatchTest, ABatchWhoseConnectionClosedAfterItWasAppliedIsAppliedOnce)
{
    ASSERT_NO_FATAL_FAILURE(SeedAccount());
    ProvideToken(m_Game->Server());
    // The server does the work and then drops the connection, so to the client it looks like any
    // failed transfer and it posts the batch again.
    ASSERT_NO_FATAL_FAILURE(AddFault({{"action", "processbuffer"}, {"mode", "close-after-apply"}}));
    BufferTheBatch();
    ASSERT_TRUE(StepUntil([&] { return !m_Game->Events().requestsDone.empty(); }, AttemptsFrames));
    m_Game->Advance(3.0);

    // Two posts with one id, and effects as after a single one.
    ASSERT_NO_FATAL_FAILURE(ExpectTheBatchAppliedOnce(2));
    EXPECT_EQ(Journal()[0]["faultMode"], "close-after-apply");
}

TEST_F(ServerClientBatchTest, ABatchAppliedAfterTheClientGaveUpWaitingIsAppliedOnce)
{
    ASSERT_NO_FATAL_FAILURE(SeedAccount());
    ProvideToken(m_Game->Server());
    // First post at 0 s, time-out at 0.5 s, second post after the 1 s wait at 1.5 s, first post
    // handled at 2 s. The later post is thus applied, and the original becomes the repeat that
    // must change nothing.
    m_Game->Server().SetRequestTimeout(0.5);
    // Applied 2 s after it came: the client's next attempt, 1.5 s after the first, is handled before it.
    ASSERT_NO_FATAL_FAILURE(AddFault({{"action", "processbuffer"}, {"mode", "delay"}, {"delayMs", 2000}}));
    BufferTheBatch();
    ASSERT_TRUE(StepUntil([&] { return !m_Game->Events().requestsDone.empty(); }, AttemptsFrames));
    // The second post's reply already satisfies the client, so the record could be read too early.
    // The entry's "replyBody" is null until the delayed request has been handled, and only then
    // does an unchanged record prove anything.
    ASSERT_TRUE(WaitForJournal(2, [](const nlohmann::json& journal) { return !journal[0]["replyBody"].is_null(); }))
        << "the delayed request was handled after all";
    m_Game->Advance(3.0);

    ASSERT_NO_FATAL_FAILURE(ExpectTheBatchAppliedOnce(2));
    EXPECT_EQ(Journal()[0]["faultMode"], "delay");
}

TEST_F(ServerClientBatchTest, ABatchAppliedWhileTheGameWasKilledBeforeItsReplyIsAppliedOnceAfterTheRestart)
{
    ASSERT_NO_FATAL_FAILURE(SeedAccount());
    ProvideToken(m_Game->Server());
    // The delay opens a gap between the arrival of the batch and its reply, in which the game can
    // be killed.
    ASSERT_NO_FATAL_FAILURE(AddFault({{"action", "processbuffer"}, {"mode", "delay"}, {"delayMs", 1000}}));
    BufferTheBatch();
    // The post count is tested first, which spares a journal request on every frame before the
    // batch is sent. The journal then confirms that the server has it, not just that the client
    // tried.
    ASSERT_TRUE(StepUntil([&] { return m_Http.Posts() == 1u && Journal().size() == 1u; }, AttemptsFrames))
        << "the batch reached the server";
    // Copied before the game is destroyed, because an orderly shutdown may still write preferences
    // and a killed process cannot. Restoring the copy and dropping its unsaved part leaves what a
    // new process would find.
    const engine::MemoryPreferences atKill = m_Preferences; // what the device holds at the kill
    m_Game.reset();
    m_Preferences = atKill;
    m_Preferences.DiscardUnsaved();
    // The restart has to wait for this: otherwise the second run's post could be applied first,
    // and the test would not cover a repeat of a batch applied before the restart.
    ASSERT_TRUE(WaitForJournal(1, [](const nlohmann::json& journal) { return !journal[0]["replyBody"].is_null(); }))
        << "the server applied the batch";

    StartGameOnServer();
    ProvideToken(m_Game->Server());
    ASSERT_TRUE(StepUntilBatchDone());
    m_Game->Advance(3.0);
    // One post from each run, with the same id: the id must therefore be stored with the batch and
    // not made anew when it is sent.
    ASSERT_NO_FATAL_FAILURE(ExpectTheBatchAppliedOnce(2));
}

TEST_F(ServerClientLiveTest, ARegisterLogsNeitherItsPasswordNorTheTokenAndHashedIdOfItsReply)
{
    const std::string password = "pw-live-7c31";
    const auto task = m_Game->Load(Probe("register", {{"password", password}}));
    ASSERT_TRUE(StepUntilDone(task));
    nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 1u) << journal.dump();
    EXPECT_EQ(journal[0]["fields"]["password"], password);
    // The reply is read from the server's journal, which keeps the body as text; it supplies the
    // generated token and hashed id to look for in the log.
    const nlohmann::json reply = nlohmann::json::parse(journal[0]["replyBody"].get<std::string>());

    ExpectNoSecretLogged({password, reply.value("token", ""), reply.value("hashedId", "")});
}

// The game server over https: only the pinned certificate is trusted, and only as the server's own leaf; a refused
// server never sees a request.
struct TlsCase
{
    const char* name;
    // Names of certificates made in the test, joined in this order into one chain file. The server
    // runs with the key of the first, so that one must be its leaf.
    std::vector<std::string> served; // the certificates the server sends, its own leaf first
    // Kept apart from `pinned`, so the tests can still read the journal over https in the cases
    // where the game refuses the server.
    std::string trustAnchor; // what the tests' control client trusts for that chain
    // Names the certificate whose PEM text is given to the game.
    std::string pinned;
    bool trusted;
};

void PrintTo(const TlsCase& tlsCase, std::ostream* out)
{
    *out << tlsCase.name;
}

class ServerClientTlsTest : public ServerClientServerTest, public ::testing::WithParamInterface<TlsCase>
{
};

TEST_P(ServerClientTlsTest, OnlyThePinnedCertificateIsTrustedAndOnlyAsTheServersLeaf)
{
    const TlsCase& tlsCase = GetParam();
    tests::TempDir folder;
    // Made anew for each case and stored by name, so the table can refer to certificates that do
    // not exist until the test runs. Only "leaf" is signed by another of them, "issuer".
    std::map<std::string, tests::TestCertificate> made;
    made.emplace("server", tests::TestCertificate::Make(folder.Path().string(), "server"));
    made.emplace("stranger", tests::TestCertificate::Make(folder.Path().string(), "stranger"));
    made.emplace("issuer", tests::TestCertificate::Make(folder.Path().string(), "issuer", "Zentu Test Issuer"));
    made.emplace("leaf", tests::TestCertificate::MakeSignedBy(folder.Path().string(), "leaf", made.at("issuer")));
    std::string chain;
    for (const std::string& name : tlsCase.served)
        chain += folder.ReadFile(name + ".crt");
    folder.WriteFile("chain.crt", chain);
    // The key file comes from the first served certificate, while the second argument is what the
    // control client trusts for that chain.
    ASSERT_NO_FATAL_FAILURE(StartServer({"--tls-cert", folder.File("chain.crt"), "--tls-key",
                                         made.at(tlsCase.served.front()).keyFile},
                                        made.at(tlsCase.trustAnchor).certificateFile));
    StartGame(m_Server.BaseUrl(true), folder.ReadFile(tlsCase.pinned + ".crt"));
    // With the network reported as gone the waits are 0.2 s each, as in the unanswered case above,
    // instead of 1 to 3 s.
    m_Game->Reachability().SetReachable(false); // short waits between the refused attempts

    const auto task = m_Game->Load(Probe());
    // Either outcome ends the wait, so a case with the wrong result fails at once on the checks
    // below and not after the full number of frames.
    const bool ended =
        StepUntil([&] { return task.IsCompleted() || !m_Game->Events().downloadErrors.empty(); }, AttemptsFrames);
    ASSERT_TRUE(ended);

    nlohmann::json journal = Journal();
    if (tlsCase.trusted)
    {
        EXPECT_TRUE(task.IsCompleted());
        // The client logs its verdict on the certificate, which shows that the pin was consulted
        // and the connection did not succeed for some other reason.
        EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Certificate is valid: True"));
        EXPECT_FALSE(m_Log.Contains(engine::LogLevel::Log, "Certificate is valid: False"));
        EXPECT_EQ(journal.size(), 1u) << journal.dump();
        EXPECT_EQ(m_Http.Posts(), 1u);
        return;
    }
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Certificate is valid: False"));
    EXPECT_FALSE(m_Log.Contains(engine::LogLevel::Log, "Certificate is valid: True"));
    // A refused certificate is retried on the same schedule as a lost connection: five posts, then
    // one dialog.
    EXPECT_EQ(m_Http.Posts(), 5u) << "every refused handshake is a failed attempt";
    // The handshake fails before the form is sent, so the server has nothing to record.
    EXPECT_TRUE(journal.empty()) << journal.dump();
    ASSERT_EQ(m_Game->Events().downloadErrors.size(), 1u);
    const std::string& text = m_Game->Events().downloadErrors.front().error();
    EXPECT_NE(text.find("Unknown Error"), std::string::npos) << text;
}

// The last three cases separate leaf from chain. Pinning the leaf works even when its issuer is
// sent along, but pinning the issuer does not cover the leaf it signed. In the last case the
// pinned certificate is present in second place behind a stranger's leaf, so a client that
// accepted a match anywhere in the chain would fail it.
INSTANTIATE_TEST_SUITE_P(
    , ServerClientTlsTest,
    ::testing::Values(TlsCase{"ThePinnedCertificate", {"server"}, "server", "server", true},
                      TlsCase{"AnotherCertificate", {"server"}, "server", "stranger", false},
                      TlsCase{"ThePinnedLeafSentWithItsIssuer", {"leaf", "issuer"}, "issuer", "leaf", true},
                      TlsCase{"TheIssuerOfTheLeafPinned", {"leaf", "issuer"}, "issuer", "issuer", false},
                      TlsCase{"AnotherLeafFollowedByACopyOfThePinnedOne", {"stranger", "server"}, "stranger", "server",
                              false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
