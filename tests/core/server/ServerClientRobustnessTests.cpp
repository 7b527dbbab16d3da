/*
 * Runs a whole client world on a fake HTTP client and in-memory preferences, and puts failures,
 * nested calls and teardown at awkward moments. A test queues replies, loads an action or buffers
 * one for a batch, steps the world until posts or events show up, and then compares what was
 * posted, announced, logged and stored. A post without a queued reply stays open, and the tests
 * use this to hold a request in flight. The HTTP client and the preferences outlive the world, so
 * they can be inspected after parts of it are gone.
 */
#include "core/server/EvolveHeroAction.h"
#include "core/server/RequestBuffer.h"
#include "core/server/RequestDoneEvent.h"
#include "core/server/ServerModule.h"
#include "core/server/ServerRequest.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/async/Subscription.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/FakeHttpClient.h"
#include "engine/platform/MemoryPreferences.h"
#include "engine/serial/Json.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using zentu::RequestBuffer;
using zentu::ServerRequest;

constexpr const char* Url = "http://127.0.0.1:8731";
constexpr const char* Accepted = R"({"id":1})";
// The exact buffer field for a batch holding just EvolveHeroAction("h7", 10, 500): Item1 is the
// action's route and Item2 its fields, with the numbers as text.
constexpr const char* EvolveBatch =
    R"([{"Item1":"evolvehero","Item2":{"heroId":"h7","cardsUsed":"10","currencySpent":"500"}}])";

// Local data that fails to take a reply without saying why: the exception carries no text. Base is an action sent
// at once or one that joins a batch.
template <typename Base>
class WordlessFailure final : public Base
{
    ENGINE_TYPE(WordlessFailure)

public:
    [[nodiscard]] std::string_view id() const override { return "wordless"; }
    void OnSuccess() override
    {
        // Counted before the throw, so a test can see that the local apply ran even though it
        // failed.
        ++successes;
        throw std::runtime_error("");
    }

    int successes = 0;
};
using WordlessFailureAction = WordlessFailure<zentu::ServerAction<zentu::DatabaseResultObject>>;
using WordlessFailureBatchedAction = WordlessFailure<zentu::BufferServerAction<zentu::DatabaseResultObject>>;

// A batched action whose local apply hands the next change to the server at once (a hero that evolves again).
class ChainingBatchedAction final : public zentu::BufferServerAction<zentu::DatabaseResultObject>
{
    ENGINE_TYPE(ChainingBatchedAction)

public:
    explicit ChainingBatchedAction(zentu::ServerModule& server)
        : m_Server(&server)
    {
        // The chained action uses "h7", so the two batches differ in their posted text.
        AddField("heroId", "h1");
    }

    [[nodiscard]] std::string_view id() const override { return "evolvehero"; }
    // Runs while the reply to this action's own batch is being handled. The new action must
    // therefore land in another batch, or it would vanish together with the finished one.
    void OnSuccess() override { m_Server->BufferAction(std::make_shared<zentu::EvolveHeroAction>("h7", 10, 500)); }

private:
    // Not owned; the module must still exist when OnSuccess runs.
    zentu::ServerModule* m_Server;
};

class ServerClientRobustnessTest : public ::testing::Test
{
protected:
    ServerClientRobustnessTest()
        : m_Game(m_Http, m_Preferences, tests::ServerSettings(Url))
    {
        m_Game.Start();
    }

    [[nodiscard]] std::size_t Posts() const { return m_Http.Requests().size(); }
    // The frame limit turns a post that never comes into a false return instead of an endless
    // loop.
    bool StepUntilPosts(std::size_t count, int maxFrames = 600)
    {
        return m_Game.StepUntil([&] { return Posts() >= count; }, maxFrames);
    }
    // The "buffer" field of the index-th post.
    [[nodiscard]] std::string BufferText(std::size_t index) const
    {
        // The fallback text makes an absent field show up as a readable mismatch; an index past
        // the last post throws from at().
        return tests::FieldValue(m_Http.Requests().at(index).fields, "buffer").value_or("(no buffer field)");
    }
    bool PostsNothingFor(double seconds)
    {
        const std::size_t before = Posts();
        m_Game.Advance(seconds);
        return Posts() == before;
    }

    // The order of these members matters. m_Game is built from m_Http and m_Preferences, so it
    // comes after them and is destroyed before them, and m_Log, being first, still captures the
    // lines of the shutdown.
    tests::CapturedLog m_Log;
    engine::FakeHttpClient m_Http;
    engine::MemoryPreferences m_Preferences;
    tests::ServerClientWorld m_Game;
};

TEST_F(ServerClientRobustnessTest, ALocalApplyFailingWithoutAMessageIsStillARefusal)
{
    auto action = std::make_shared<WordlessFailureAction>();
    m_Http.QueueReply(200, Accepted);
    const auto task = m_Game.Load(action);
    ASSERT_TRUE(StepUntilPosts(1));
    // Gives the reply and the failing local apply time to run, since the wait above ends as soon
    // as the request is posted.
    m_Game.Step(30);

    EXPECT_EQ(action->successes, 1);
    EXPECT_FALSE(task.IsCompleted()) << "the caller was told the reply was applied";
    EXPECT_TRUE(m_Game.Events().requestsDone.empty()) << "reported done although its local apply failed";
    // Has to be an ASSERT, because the next line calls front(), which is undefined on an empty
    // list.
    ASSERT_EQ(m_Game.Events().downloadErrors.size(), 1u) << "the player was never asked to retry";
    EXPECT_FALSE(m_Game.Events().downloadErrors.front().error().empty()) << "the retry dialog is blank";
    EXPECT_TRUE(m_Log.ContainsError("Parsing error for " + action->ClassName()));
}

TEST_F(ServerClientRobustnessTest, ABatchWhoseActionFailsWithoutAMessageIsNeitherReportedDoneNorSentTwice)
{
    m_Game.Server().BufferAction(std::make_shared<WordlessFailureBatchedAction>());
    m_Http.QueueReply(200, Accepted);
    // A spare reply: a wrongful second post would be answered too and run its full course.
    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(StepUntilPosts(1));
    EXPECT_TRUE(PostsNothingFor(3.0)) << "the batch was posted again without the player's retry";

    EXPECT_TRUE(m_Game.Events().requestsDone.empty()) << "reported done although its action failed";
    EXPECT_EQ(m_Game.Events().downloadErrors.size(), 1u);
}

TEST_F(ServerClientRobustnessTest, AnEmptyErrorMemberOfAnAcceptedReplyIsNoReason)
{
    auto action = std::make_shared<tests::ProbeAction>();
    m_Http.QueueReply(200, R"({"id":1,"error":null})");
    const auto task = m_Game.Load(action);
    // Waits for either outcome, so a refusal ends the wait at once. The text streamed below is
    // evaluated only if the task is not completed, and then downloadErrors has an entry for
    // front().
    ASSERT_TRUE(m_Game.StepUntil([&] { return task.IsCompleted() || !m_Game.Events().downloadErrors.empty(); }, 60));
    EXPECT_TRUE(task.IsCompleted()) << "refused: " << m_Game.Events().downloadErrors.front().error();
    EXPECT_EQ(action->successes, 1);
}

TEST_F(ServerClientRobustnessTest, AnActionBufferedByTheLocalApplyOfABatchIsStoredAndSentNext)
{
    m_Game.Server().BufferAction(std::make_shared<ChainingBatchedAction>(m_Game.Server()));
    ASSERT_TRUE(StepUntilPosts(1));
    // Queued after the first post and only once, so the second batch stays unanswered and can be
    // inspected.
    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(m_Game.StepUntil([&] { return !m_Game.Events().requestsDone.empty(); }, 60));

    // Only the action the apply buffered is left, as the next batch, on the device as in memory.
    EXPECT_TRUE(m_Game.Buffer().Backlog().buffers.empty());
    EXPECT_EQ(m_Game.Buffer().CurrentBuffer().serverActions.size(), 1u);
    // The stored form also lists the batch still being collected: Backlog().buffers is empty in
    // memory, yet the stored "buffers" must hold one entry. Two would mean the finished batch is
    // sent again after a restart, none that the new action is lost.
    const engine::Json stored = engine::Json::parse(m_Preferences.GetString(std::string(RequestBuffer::StorageKey)));
    ASSERT_EQ(stored.at("buffers").size(), 1u) << stored.dump();
    EXPECT_EQ(stored.at("buffers").at(0).at("serverActions").at(0).at("type"), "EvolveHeroAction");

    ASSERT_TRUE(StepUntilPosts(2));
    EXPECT_EQ(BufferText(1), EvolveBatch);
}

TEST_F(ServerClientRobustnessTest, TheCoreSceneMayGoWithARequestInFlightOneInTheRetryDialogAndABatchCollecting)
{
    // One reply for two requests: one is refused and waits for a retry, the other stays in flight.
    m_Http.QueueReply(200, R"({"id":2,"error":"busy"})");
    (void)m_Game.Load(tests::Probe("held"));
    (void)m_Game.Load(tests::Probe("open"));
    ASSERT_TRUE(m_Game.StepUntilErrors(1, 600));
    ASSERT_EQ(Posts(), 2u);
    m_Game.Server().BufferAction(std::make_shared<zentu::EvolveHeroAction>("h7", 10, 500));

    const auto unload = m_Game.World().Scenes().UnloadAsync(tests::CoreTestWorld::CoreSceneName);
    m_Game.Step(3);
    ASSERT_TRUE(unload->IsDone());
    // What outlives the module: the player's dialog, the open transfer, the pause of the app.
    m_Game.World().Application().NotifyPaused();
    m_Game.Events().downloadErrors.front().Retry();
    // Lets the open transfer finish after the unload and has an answer ready for a retry or batch
    // that should not have gone out.
    m_Http.QueueReply(200, Accepted);
    m_Http.QueueReply(200, Accepted);
    m_Game.Advance(3.0);
    // Still the two posts from before the unload, so neither the retry nor the collected batch
    // added one.
    EXPECT_EQ(Posts(), 2u);
    EXPECT_TRUE(m_Game.Events().requestsDone.empty());
}

TEST_F(ServerClientRobustnessTest, SubscribersOfAFinishedRequestMayHandOverAndBufferAtOnce)
{
    engine::SharedTask<std::shared_ptr<ServerRequest>> nextTask;
    const engine::Subscription onDone =
        m_Game.World().Hub().GetEvent<zentu::RequestDoneEvent>().Subscribe([&](const zentu::RequestDoneEvent& done) {
            // Without this check the done event of "second" would load "second" again, without
            // end.
            if (done.requestName != "first")
                return;
            nextTask = m_Game.Load(tests::Probe("second"));
        });
    const engine::Subscription onAction =
        m_Game.World().Hub().GetEvent<tests::ProbeAction>().Subscribe([&](const tests::ProbeAction& action) {
            if (action.id() == "first")
                m_Game.Server().BufferAction(std::make_shared<zentu::EvolveHeroAction>("h7", 10, 500));
        });

    m_Http.QueueReply(200, Accepted);
    m_Http.QueueReply(200, Accepted);
    m_Http.QueueReply(200, Accepted);
    const auto first = m_Game.Load(tests::Probe("first"));
    // Three posts are due: the first request, the one loaded from its done event, and the batch
    // made of the buffered action.
    ASSERT_TRUE(m_Game.StepUntil([&] { return m_Game.Events().requestsDone.size() == 3; }, 600));
    EXPECT_EQ(m_Game.Events().requestsDone, (std::vector<std::string>{"first", "second", "processbuffer"}));
    EXPECT_TRUE(m_Game.StepUntil([&] { return m_Game.Server().RequestsQueue().empty(); }, 10));
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(nextTask.IsCompleted());
}

TEST_F(ServerClientRobustnessTest, ABatchWhoseFieldsCannotBePreparedYetIsSentLaterAndNeverCalledDropped)
{
    bool fail = true;
    // Throws while the request is being prepared, before anything reaches the HTTP client, and
    // later returns no header at all.
    m_Game.Server().headers.push_back([&fail]() -> std::optional<std::pair<std::string, std::string>> {
        if (fail)
            throw std::runtime_error("no token yet");
        return std::nullopt;
    });
    m_Game.Server().BufferAction(std::make_shared<zentu::EvolveHeroAction>("h7", 10, 500));
    m_Game.Advance(3.0);
    EXPECT_EQ(Posts(), 0u);
    EXPECT_TRUE(m_Log.ContainsError("no token yet"));

    // Nothing is buffered again here, so the post that follows can only be the batch kept from
    // before.
    fail = false;
    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(m_Game.StepUntil([&] { return !m_Game.Events().requestsDone.empty(); }, 60));
    EXPECT_EQ(BufferText(0), EvolveBatch);
    EXPECT_FALSE(m_Log.ContainsError("is dropped")) << "the batch was kept and sent, yet the log says it was dropped";
}

// Uses its own objects instead of the fixture, because the world has to be destroyed in the middle
// of the test.
TEST(ServerClientShutdownTest, ADownloadErrorKeptPastTheWorldCanStillBeRetried)
{
    tests::CapturedLog log;
    engine::FakeHttpClient http;
    engine::MemoryPreferences preferences;
    // Declared outside the inner block, as are http and preferences, so the error and the list of
    // posts remain after the world is gone.
    std::optional<zentu::DownloadError> kept;
    {
        tests::ServerClientWorld game(http, preferences, tests::ServerSettings(Url));
        game.Start();
        http.QueueReply(200, R"({"id":2,"error":"busy"})");
        (void)game.Load(tests::Probe());
        ASSERT_TRUE(game.StepUntilErrors(1, 60));
        kept = game.Events().downloadErrors.front();
    }
    // Must neither touch the destroyed world nor post, so the count stays at the 1 request sent
    // before.
    kept->Retry();
    EXPECT_EQ(http.Requests().size(), 1u);
}

} // namespace
