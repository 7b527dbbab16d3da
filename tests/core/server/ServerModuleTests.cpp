/*
 * Drives the server module against a scripted transport and checks what it posts, when it tries
 * again, and what it publishes and logs. A test queues replies or errors, loads probe actions and
 * steps frames until a post, a published error or a finished task appears. Queued outcomes go to
 * the posts in the order these were made, and a post with nothing queued stays in flight, which
 * lets a test hold a request open. Time moves with the stepped frames, so waits of several seconds
 * are measured without really waiting.
 */
#include "core/server/DownloadError.h"
#include "core/server/ServerModule.h"
#include "core/server/ServerRequest.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"
#include "engine/platform/MemoryPreferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tests::FieldNames;
using tests::FieldValue;
using tests::Probe;
using zentu::ServerRequest;

// Expected unchanged both in the dialog's text and in the error log.
constexpr const char* ConnectionFailure = "Unknown Error (curl 7: Couldn't connect to server)";

// A started game whose server module talks to a scripted transport.
class ServerModuleTest : public ::testing::Test
{
protected:
    // The version has to come in through the constructor, because the settings are handed to the
    // world before the game starts here.
    explicit ServerModuleTest(std::string clientVersion = "0.1.0")
        : m_Game(m_Http, m_Preferences, tests::ServerSettings("http://127.0.0.1:8731", std::move(clientVersion)))
    {
        m_Game.Start();
    }

    // Counts every post made since the start, including those still in flight.
    std::size_t Posts() const { return m_Http.Requests().size(); }
    bool StepUntilPosts(std::size_t count, int maxFrames = 20)
    {
        return m_Game.StepUntil([&] { return Posts() >= count; }, maxFrames);
    }
    // A task that ended in an exception counts as completed too, so a test that cares must also
    // look at IsFaulted.
    bool StepUntilDone(const engine::SharedTask<std::shared_ptr<ServerRequest>>& task, int maxFrames = 20)
    {
        return m_Game.StepUntil([&] { return task.IsCompleted(); }, maxFrames);
    }

    // The order of these members matters: the log captures from before the game is built until
    // after it is gone, and the client and preferences outlive the world that refers to them.
    tests::CapturedLog m_Log;
    engine::FakeHttpClient m_Http;
    engine::MemoryPreferences m_Preferences;
    tests::ServerClientWorld m_Game;
};

// The two-digit last part shows that the version is carried over whole, not digit by digit.
class VersionedServerModuleTest : public ServerModuleTest
{
protected:
    VersionedServerModuleTest()
        : ServerModuleTest("1.2.10")
    {
    }
};

TEST_F(VersionedServerModuleTest, PostsTheActionsFieldsThenTheCommonOnesToItsRouteAndLogsNoSecret)
{
    // Providers are asked in the order they were added, and that order shows in the posted fields.
    std::vector<zentu::ServerModule::FieldProvider>& headers = m_Game.Server().headers;
    headers.push_back([] { return std::make_pair(std::string("variant"), std::string("blue")); });
    // A provider may have nothing to give. It then adds no field at all, so two action fields,
    // clientVersion and four providers make six names, not seven.
    headers.push_back([] { return std::optional<std::pair<std::string, std::string>>(); });
    headers.push_back([] { return std::make_pair(std::string("timestamp"), std::string("1735689600")); });
    headers.push_back([] { return std::make_pair(std::string("token"), std::string("tok-3f9a")); });

    auto login = Probe("login", {{"password", "pass-77c1"}, {"hashedId", "hash-51de"}});
    const auto task = m_Game.Load(login);
    // Queuing after Load is early enough, since the post goes out only when frames are stepped.
    m_Http.QueueReply(200, R"({"id":1,"token":"tok-3f9a"})");
    ASSERT_TRUE(StepUntilDone(task));

    ASSERT_EQ(Posts(), 1u);
    const engine::FakeHttpClient::Request& post = m_Http.Requests()[0];
    // The version becomes a path segment with dashes for dots: 1.2.10 turns into 1-2-10, followed
    // by the action's route.
    EXPECT_EQ(post.url, "http://127.0.0.1:8731/1-2-10/login");
    EXPECT_EQ(FieldNames(post.fields),
              (std::vector<std::string>{"password", "hashedId", "clientVersion", "variant", "timestamp", "token"}));
    EXPECT_EQ(FieldValue(post.fields, "clientVersion"), "1.2.10");
    EXPECT_EQ(FieldValue(post.fields, "token"), "tok-3f9a");
    EXPECT_EQ(post.timeoutSeconds, 10.0);
    EXPECT_NE(post.certificateHandler, nullptr) << "every post carries its own certificate check";

    // Compares pointers: the finished request holds the very action that was loaded, so callers
    // can read their reply from it.
    EXPECT_EQ(task.Result()->serverAction, login);
    EXPECT_EQ(login->successes, 1);
    // The request's done event comes before the action itself is published; listeners may depend
    // on that order.
    EXPECT_EQ(m_Game.Events().order, (std::vector<std::string>{"done:login", "action:ProbeAction"}));
    EXPECT_TRUE(m_Game.Server().RequestsQueue().empty());
    // The logged post leaves out password, hashedId and token entirely, while the logged reply
    // below keeps the token's key and blanks its value.
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log,
                               "#PLENK# Request url = http://127.0.0.1:8731/1-2-10/login, postData = "
                               R"({"clientVersion":"1.2.10","variant":"blue","timestamp":"1735689600"})"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, R"(#PLENK# Server reponse: {"id":1,"token":""})"));
    // Goes through all captured entries, so a secret that slipped into some other message would
    // fail the test as well.
    for (const engine::LogEntry& entry : m_Log.Entries())
    {
        for (const char* secret : {"tok-3f9a", "pass-77c1", "hash-51de"})
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    }
}

// The body decides: id 1 is accepted even with status 503, while ServerReplyTest has id 2 refused
// with status 200.
TEST_F(ServerModuleTest, AcceptsAReplyWhateverItsHttpStatus)
{
    const auto task = m_Game.Load(Probe());
    m_Http.QueueReply(503, R"({"id":1})");
    ASSERT_TRUE(StepUntilDone(task));
    EXPECT_EQ(m_Game.Events().requestsDone, std::vector<std::string>{"healthcheck"});
    EXPECT_TRUE(m_Game.Events().downloadErrors.empty());
}

// Makes its own world because the fixture's address is fixed. Both slashes at the end of the
// address must go, leaving one before the version.
TEST(ServerModuleAddressTest, ATrailingSlashOfTheServersUrlIsNotDoubled)
{
    engine::FakeHttpClient http;
    engine::MemoryPreferences preferences;
    tests::ServerClientWorld game(http, preferences, tests::ServerSettings("http://127.0.0.1:8731//"));
    game.Start();
    (void)game.Load(Probe());
    // No reply is queued, as the address can be read from the post while it is still in flight.
    ASSERT_TRUE(game.StepUntil([&] { return !http.Requests().empty(); }, 5));
    EXPECT_EQ(http.Requests()[0].url, "http://127.0.0.1:8731/0-1-0/healthcheck");
}

// Failed transfers are tried five times; the waits before attempts 2 to 5 are 1, 2, 3 and 3 s of real time, or
// 0.2 s each while the device has no network. Then the player is asked.
struct AttemptCase
{
    const char* name;
    bool reachable;
    // Four entries, one less than the attempts: waits[0] is the wait before attempt 2.
    std::vector<double> waits;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in place
// of its raw bytes.
void PrintTo(const AttemptCase& attemptCase, std::ostream* out)
{
    *out << attemptCase.name;
}

class ServerAttemptTest : public ServerModuleTest, public ::testing::WithParamInterface<AttemptCase>
{
};

TEST_P(ServerAttemptTest, TriesAFailedTransferFiveTimesThenAsksThePlayer)
{
    const AttemptCase& attemptCase = GetParam();
    m_Game.Reachability().SetReachable(attemptCase.reachable);
    // One error for each of the five attempts; a sixth post would get no answer and would show up
    // in the count below.
    for (int i = 0; i < 5; ++i)
        m_Http.QueueError(ConnectionFailure);

    m_Game.Load(Probe());
    std::vector<double> postedAt;
    // The condition doubles as a recorder. It is checked before each frame, so a new post is
    // stamped with the time at the end of the frame that sent it. The posts are taken in before
    // the error is tested, so the last attempt is not missed. The frame limit has to cover the
    // longest case, 1 + 2 + 3 + 3 = 9 s of waits.
    ASSERT_TRUE(m_Game.StepUntil(
        [&] {
            while (postedAt.size() < Posts())
                postedAt.push_back(m_Game.Now());
            return !m_Game.Events().downloadErrors.empty();
        },
        2000));

    // Stops the test here on a wrong count, since the loop below would otherwise read past the
    // four waits.
    ASSERT_EQ(postedAt.size(), 5u);
    const double frame = tests::TestScene::FrameDelta;
    for (std::size_t i = 1; i < postedAt.size(); ++i)
    {
        // The failure comes back one frame after its post; the wait starts then.
        const double gap = postedAt[i] - postedAt[i - 1];
        // For i = 2 in the reachable case the wait is waits[1] = 2 s, so the gap must lie between
        // 2 s plus one frame and 2 s plus three frames. The small tolerance absorbs rounding in
        // the summed frame times.
        EXPECT_GE(gap, attemptCase.waits[i - 1] + frame - 1e-6) << "before attempt " << i + 1;
        EXPECT_LE(gap, attemptCase.waits[i - 1] + 3 * frame) << "before attempt " << i + 1;
    }
    EXPECT_EQ(m_Game.Events().downloadErrors.front().error(), ConnectionFailure);
    std::size_t retryLines = 0;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    for (const std::string& message : m_Log.Messages(engine::LogLevel::Log))
        retryLines += message.rfind("Retrying for ProbeAction in time ", 0) == 0 ? 1 : 0;
    // One line for each wait: five attempts have four waits between them.
    EXPECT_EQ(retryLines, 4u);
    EXPECT_TRUE(m_Log.ContainsError(ConnectionFailure));
    EXPECT_EQ(m_Game.Server().RequestsQueue().size(), 1u) << "the request waits for the player, it is not dropped";
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(, ServerAttemptTest,
                         ::testing::Values(AttemptCase{"Reachable", true, {1.0, 2.0, 3.0, 3.0}},
                                           AttemptCase{"Unreachable", false, {0.2, 0.2, 0.2, 0.2}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ServerModuleTest, ARetryStartsOverAtTheFirstAttemptWithFieldsAskedAgain)
{
    std::string token = "tok-old";
    // Captures the variable by reference, so changing token later changes what the provider gives
    // the next time it is asked.
    m_Game.Server().headers.push_back([&token] { return std::make_pair(std::string("token"), token); });
    for (int i = 0; i < 5; ++i)
        m_Http.QueueError(ConnectionFailure);
    // Built by hand instead of through Load, because the test reads the request's start time and
    // duration afterwards.
    auto request = std::make_shared<ServerRequest>(Probe(), m_Game.Server().RealtimeNow());
    const auto task = m_Game.Server().LoadRequest(request);
    ASSERT_TRUE(m_Game.StepUntilErrors(1, 2000));
    m_Game.Advance(4.0); // the player takes a while
    EXPECT_EQ(Posts(), 5u) << "nothing is sent while the dialog is open";

    token = "tok-new";
    m_Http.QueueReply(200, R"({"id":1})");
    // Taken before the confirmation, which makes it a lower bound for the moment the request can
    // finish.
    const double confirmedAt = m_Game.Now();
    m_Game.Events().downloadErrors.front().Retry();
    ASSERT_TRUE(StepUntilPosts(6, 3)) << "attempt 1 again: no wait";
    // Index 5 is the sixth post, the first one after the five failures.
    EXPECT_EQ(FieldValue(m_Http.Requests()[5].fields, "token"), "tok-new");
    EXPECT_EQ(FieldNames(m_Http.Requests()[5].fields), FieldNames(m_Http.Requests()[0].fields))
        << "the common fields are set again, not added twice";
    ASSERT_TRUE(StepUntilDone(task));
    // With 9 s of waits and 4 s in the dialog, the duration comes to at least 13 s.
    EXPECT_GE(request->duration, confirmedAt - request->requestStartTime)
        << "the duration counts from the request's creation, the dialog included";
    // Failed attempts publish no done event; the one that is counted belongs to the final success.
    EXPECT_EQ(m_Game.Events().requestsDone.size(), 1u);
    EXPECT_EQ(m_Game.Events().durations.front(), request->duration);
}

// Replies that are refused or cannot be read go to the player at once, with a text that is never blank.
struct ReplyCase
{
    const char* name;
    long status;
    std::string body;
    // Only the start is compared, so a case may leave out the rest of a long text, such as the
    // full response.
    std::string dialogStart; // the dialog text starts with this
    // When false, a second error line about the unreadable record is expected in the log; when
    // true, that line must be absent.
    bool errorRecord; // the reply reads as an error record
};

void PrintTo(const ReplyCase& replyCase, std::ostream* out)
{
    *out << replyCase.name;
}

class ServerReplyTest : public ServerModuleTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(ServerReplyTest, GoesToTheRetryDialogAtOnceWithoutAnotherAttempt)
{
    const ReplyCase& replyCase = GetParam();
    m_Http.QueueReply(replyCase.status, replyCase.body);
    auto probe = Probe();
    m_Game.Load(probe);
    ASSERT_TRUE(m_Game.StepUntilErrors(1, 30));
    // Keeps stepping after the error, so a further post in these frames would show in the count
    // below.
    m_Game.Step(30);

    EXPECT_EQ(Posts(), 1u);
    EXPECT_EQ(probe->successes, 0);
    const std::string& text = m_Game.Events().downloadErrors.front().error();
    // A text shorter than the expected start compares as different, so a blank one fails.
    EXPECT_EQ(text.substr(0, replyCase.dialogStart.size()), replyCase.dialogStart) << text;
    EXPECT_TRUE(m_Log.ContainsError("Parsing error for ProbeAction"));
    EXPECT_EQ(m_Log.ContainsError("Error While parsing ServerErrorObject, its not a valid ServerObject!"),
              !replyCase.errorRecord);
    EXPECT_TRUE(m_Game.Events().requestsDone.empty());
    EXPECT_EQ(m_Game.Server().RequestsQueue().size(), 1u);
}

// A body with message and path shows those two, even when it also has id 2, as RefusalRecord does.
// Otherwise a refusal shows its error as the reason: "busy" gives "Reason =  busy !", and a
// missing error leaves the three spaces seen in WithoutId. A missing id is refused like a wrong
// one. The literal null is treated as an empty reply. WrongKind fails to be read as the action's
// reply, yet still reads as an error record.
INSTANTIATE_TEST_SUITE_P(
    , ServerReplyTest,
    ::testing::Values(
        ReplyCase{"RefusedByTheGame", 200, R"({"id":2,"error":"busy"})",
                  "Client-Server error.\nReason =  busy !\n\nFull response for devs = {\"id\":2,\"error\":\"busy\"}",
                  true},
        ReplyCase{"ErrorPage", 500, R"({"status":500,"error":"Internal","message":"m","path":"/p"})", "m\n\n/p", true},
        ReplyCase{"RefusalRecord", 200,
                  R"({"id":2,"error":"unknown_token","status":401,"message":"Unknown token","path":"/0-1-0/x"})",
                  "Unknown token\n\n/0-1-0/x", true},
        ReplyCase{"WithoutId", 200, R"({"ok":true})", "Client-Server error.\nReason =   !", true},
        ReplyCase{"NotJson", 502, "<html>Bad gateway</html>", "The reply to \"healthcheck\" is not valid JSON", false},
        ReplyCase{"Empty", 200, "", "The reply to \"healthcheck\" is empty", false},
        ReplyCase{"Null", 200, "null", "The reply to \"healthcheck\" is empty", false},
        ReplyCase{"NotAnObject", 200, "[1,2]", "The reply to \"healthcheck\" is not a JSON object but a list", false},
        ReplyCase{"WrongKind", 200, R"({"id":"first"})", "The reply to \"healthcheck\" does not have the expected form",
                  true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ServerModuleTest, ARefusalNeverShowsOrLogsTheSecretsOfTheReply)
{
    m_Http.QueueReply(200, R"({"id":2,"error":"late","token":"tok-9c2e","hashedId":"hash-0b7d"})");
    m_Game.Load(Probe("register", {{"password", "pass-4e11"}}));
    ASSERT_TRUE(m_Game.StepUntilErrors(1, 30));

    const std::string& text = m_Game.Events().downloadErrors.front().error();
    // Proves that the reply is quoted in the text with its token blanked. Without this, the
    // searches below would also pass on a text that quotes nothing.
    EXPECT_NE(text.find(R"("token":"")"), std::string::npos) << text;
    // The first two come from the reply and the last from the post, so both directions are
    // covered.
    for (const char* secret : {"tok-9c2e", "hash-0b7d", "pass-4e11"})
    {
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
        for (const engine::LogEntry& entry : m_Log.Entries())
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    }
}

TEST_F(ServerModuleTest, AFailingLocalApplyIsRetriedWithTheWholeRequest)
{
    auto probe = Probe();
    // Makes OnSuccess throw on a reply that is itself accepted. The module reports this like a
    // reply it could not read.
    probe->failSuccess = true;
    m_Http.QueueReply(200, R"({"id":1})");
    const auto task = m_Game.Load(probe);
    ASSERT_TRUE(m_Game.StepUntilErrors(1, 30));
    EXPECT_TRUE(m_Log.ContainsError("Parsing error for ProbeAction"));
    EXPECT_TRUE(m_Game.Events().requestsDone.empty());

    probe->failSuccess = false;
    // The retry posts again instead of reusing the first reply, so it needs an answer of its own.
    m_Http.QueueReply(200, R"({"id":1})");
    m_Game.Events().downloadErrors.front().Retry();
    ASSERT_TRUE(StepUntilDone(task));
    EXPECT_EQ(Posts(), 2u);
    // The probe counts before it throws, so 2 means one failed and one successful apply.
    EXPECT_EQ(probe->successes, 2) << "the local apply runs again on the new reply";
    EXPECT_EQ(m_Game.Events().requestsDone.size(), 1u);
}

TEST_F(ServerModuleTest, ReleasesEveryWaitingRequestOnlyInAFrameWithNoneInFlight)
{
    // Both are loaded before a frame is stepped, so they wait together and leave in the same pass.
    m_Game.Load(Probe("first"));
    m_Game.Load(Probe("second"));
    ASSERT_TRUE(StepUntilPosts(2, 3)) << "both released in one pass and posted side by side";
    const auto third = m_Game.Load(Probe("third"));
    // Ten frames without a queued reply: the third stays unposted for as long as the first two are
    // open.
    m_Game.Step(10);
    EXPECT_EQ(Posts(), 2u);

    m_Http.QueueReply(200, R"({"id":1})"); // first
    m_Game.Step(10);
    EXPECT_EQ(m_Game.Events().requestsDone, std::vector<std::string>{"first"});
    EXPECT_EQ(Posts(), 2u) << "the second is still in flight";

    m_Http.QueueReply(200, R"({"id":1})"); // second
    // Queued before the third is posted; the second's reply is taken first, and its completion
    // lets the third go out.
    m_Http.QueueReply(200, R"({"id":1})"); // third
    ASSERT_TRUE(StepUntilDone(third));
    EXPECT_EQ(m_Http.Requests()[2].url, "http://127.0.0.1:8731/0-1-0/third");
    EXPECT_EQ(m_Game.Events().requestsDone, (std::vector<std::string>{"first", "second", "third"}));
}

// A request whose dialog is open still counts as unfinished, so the queue behind it stands still
// until the player confirms.
TEST_F(ServerModuleTest, ARequestWaitingForThePlayerHoldsEveryLaterOne)
{
    m_Http.QueueReply(200, R"({"id":2,"error":"busy"})");
    const auto held = m_Game.Load(Probe("held"));
    ASSERT_TRUE(m_Game.StepUntilErrors(1, 30));
    const auto later = m_Game.Load(Probe("later"));
    m_Game.Advance(5.0);
    EXPECT_EQ(Posts(), 1u);

    // The first reply answers the repeated "held", the second answers "later", which is posted
    // only after that.
    m_Http.QueueReply(200, R"({"id":1})");
    m_Http.QueueReply(200, R"({"id":1})");
    m_Game.Events().downloadErrors.front().Retry();
    ASSERT_TRUE(StepUntilDone(later, 30));
    EXPECT_EQ(m_Game.Events().requestsDone, (std::vector<std::string>{"held", "later"}));
}

TEST_F(ServerModuleTest, RequestsFailingTogetherAreEachRetriedByTheirOwnConfirmation)
{
    m_Http.QueueReply(200, R"({"id":2,"error":"one"})");
    m_Http.QueueReply(200, R"({"id":2,"error":"two"})");
    const auto first = m_Game.Load(Probe("first"));
    const auto second = m_Game.Load(Probe("second"));
    ASSERT_TRUE(m_Game.StepUntilErrors(2, 30));

    // One reply is enough, because confirming the second error posts only the second request
    // again.
    m_Http.QueueReply(200, R"({"id":1})");
    m_Game.Events().downloadErrors[1].Retry();
    ASSERT_TRUE(StepUntilDone(second));
    // Gives the first request time to move if the other confirmation had wrongly released it.
    m_Game.Step(30);
    EXPECT_FALSE(first.IsCompleted()) << "its own dialog was not confirmed";

    m_Http.QueueReply(200, R"({"id":1})");
    m_Game.Events().downloadErrors[0].Retry();
    ASSERT_TRUE(StepUntilDone(first));
    // Two original posts and one repeat for each request.
    EXPECT_EQ(Posts(), 4u);
}

// Providers are asked before anything is sent, so an exception there ends the task as faulted with
// no post made.
TEST_F(ServerModuleTest, AProviderThatThrowsFailsOnlyItsRequest)
{
    bool fail = true;
    m_Game.Server().headers.push_back([&fail]() -> std::optional<std::pair<std::string, std::string>> {
        if (fail)
            throw std::runtime_error("no token yet");
        return std::nullopt;
    });
    const auto broken = m_Game.Load(Probe());
    ASSERT_TRUE(StepUntilDone(broken));
    EXPECT_TRUE(broken.IsFaulted());
    EXPECT_TRUE(m_Log.ContainsError("no token yet"));
    // The failed request has to leave the queue, or it would hold back every later one.
    EXPECT_TRUE(m_Game.Server().RequestsQueue().empty());
    EXPECT_EQ(Posts(), 0u);

    fail = false;
    m_Http.QueueReply(200, R"({"id":1})");
    const auto next = m_Game.Load(Probe());
    ASSERT_TRUE(StepUntilDone(next));
    EXPECT_FALSE(next.IsFaulted());
}

TEST_F(ServerModuleTest, TheDurationCountsFromTheRequestsCreation)
{
    auto request = std::make_shared<ServerRequest>(Probe(), m_Game.Server().RealtimeNow());
    // Lets time pass between making the request and handing it over, which the duration must
    // include.
    m_Game.Advance(1.5);
    m_Http.QueueReply(200, R"({"id":1})");
    const auto task = m_Game.Server().LoadRequest(request);
    ASSERT_TRUE(StepUntilDone(task));
    EXPECT_GE(request->duration, 1.5f);
    // Leaves 0.2 s beyond the 1.5 s for the few frames that post the request and deliver its
    // reply.
    EXPECT_LT(request->duration, 1.7f);
}

} // namespace
