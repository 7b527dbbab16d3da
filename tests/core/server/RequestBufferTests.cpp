/*
 * Runs a game over a fake HTTP client and in-memory preferences, and checks which batches are
 * posted, in what order, and what is stored meanwhile. A test adds actions with Buffer, queues
 * replies on m_Http and steps frames until enough posts, completions or errors are seen. An action
 * has two text forms here: the posted one with Item1 and Item2, and the stored one with type and
 * postData. WireText turns the stored form into the posted one, so both are checked against the
 * same constants. Tests that span two runs carry over only m_Preferences.
 */
#include "core/server/CacheHeroPowerAction.h"
#include "core/server/EvolveHeroAction.h"
#include "core/server/RequestBuffer.h"
#include "core/server/ServerModule.h"
#include "core/server/UpgradeSlotAction.h"
#include "core/server/UseNanoBotAction.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/loop/FramePhase.h"
#include "engine/loop/MainLoop.h"
#include "engine/platform/FakeHttpClient.h"
#include "engine/platform/MemoryPreferences.h"
#include "engine/serial/Json.h"
#include "engine/serial/Records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

using zentu::RequestBuffer;

const std::string StorageKey(RequestBuffer::StorageKey);
constexpr const char* Url = "http://127.0.0.1:8731";
// The body decides the outcome, not the HTTP status: the refusal test also replies with status
// 200, but with id 2 and an error.
constexpr const char* Accepted = R"({"id":1})";
// The length of one step, used to widen the time limits below by a few frames.
constexpr double Frame = tests::TestScene::FrameDelta;

// The entries of a batch's "buffer" text for the actions the tests use.
constexpr const char* EvolveEntry =
    R"({"Item1":"evolvehero","Item2":{"heroId":"h7","cardsUsed":"10","currencySpent":"500"}})";
// The fields stand in posted order, power before heroId, although the constructor takes the hero
// first. The texts are compared exactly, so a changed order fails.
constexpr const char* PowerEntry = R"({"Item1":"cacheheropower","Item2":{"power":"1280","heroId":"h7"}})";
constexpr const char* NanoBotEntry =
    R"({"Item1":"usenanobot","Item2":{"nanoBotId":"n3","heroId":"h7","clientLeveledUp":"True"}})";
constexpr const char* UpgradeEntry =
    R"({"Item1":"upgradeslot","Item2":{"heroId":"h2","slotId":"weaponId","boughtIndex":"2","paidSoft":"300"}})";

// The arguments of this and the next three factories reappear as text in the entries above and in
// the stored forms below, so change them together. Each call makes a new action.
std::shared_ptr<zentu::EvolveHeroAction> Evolve()
{
    return std::make_shared<zentu::EvolveHeroAction>("h7", 10, 500);
}
std::shared_ptr<zentu::CacheHeroPowerAction> Power()
{
    return std::make_shared<zentu::CacheHeroPowerAction>("h7", 1280);
}
// The flag true is expected on the wire as "True", with a capital letter.
std::shared_ptr<zentu::UseNanoBotAction> NanoBot()
{
    return std::make_shared<zentu::UseNanoBotAction>("n3", "h7", true);
}
// No stored form exists for this action: it stands for the batch of the current run, so it can't
// be confused with one that came from the store.
std::shared_ptr<zentu::UpgradeSlotAction> Upgrade()
{
    return std::make_shared<zentu::UpgradeSlotAction>("h2", "weaponId", 2, 300);
}

// The entries between open and close, separated by commas.
template <typename Entry>
std::string Joined(std::string_view open, std::initializer_list<Entry> entries, std::string_view close)
{
    // With "[", {"a", "b"} and "]" this gives [a,b]; an empty list gives just the opening and
    // closing text, here [].
    std::string text(open);
    bool first = true;
    for (const Entry& entry : entries)
    {
        // The conversion lets the same template take C strings and std::string entries.
        text += (first ? "" : ",") + std::string(entry);
        first = false;
    }
    return text + std::string(close);
}

std::string Batch(std::initializer_list<const char*> entries)
{
    return Joined("[", entries, "]");
}

// A batch as it is kept on the device: {"id": ..., "serverActions": [{"type": class, "postData": {...}}, ...]}.
std::string StoredBatch(std::initializer_list<const char*> entries)
{
    return Joined(R"({"id":"Sunday, 27 December 2026","serverActions":[)", entries, "]}");
}
// Takes std::string entries because they come from StoredBatch, which builds them, while the other
// lists hold constants. The batches made there have no batchId, which a later test relies on.
std::string StoredBacklog(std::initializer_list<std::string> batches)
{
    return Joined(R"({"buffers":[)", batches, "]}");
}
constexpr const char* StoredEvolve =
    R"({"type":"EvolveHeroAction","postData":{"heroId":"h7","cardsUsed":"10","currencySpent":"500"}})";
constexpr const char* StoredPower = R"({"type":"CacheHeroPowerAction","postData":{"power":"1280","heroId":"h7"}})";
constexpr const char* StoredNanoBot =
    R"({"type":"UseNanoBotAction","postData":{"nanoBotId":"n3","heroId":"h7","clientLeveledUp":"True"}})";
// A class name the game is expected not to know, so that the reader has to drop the action and
// warn.
constexpr const char* StoredUnknown = R"({"type":"GrantGemsAction","postData":{"gems":"99999"}})";

// The "buffer" text a stored batch would be sent as.
std::string WireText(const zentu::ServerActionsBuffer& batch)
{
    // Fields are added in postData order. The result can equal EvolveEntry only when the JSON
    // object keeps that order, since heroId comes before cardsUsed there.
    engine::Json entries = engine::Json::array();
    for (const auto& action : batch.serverActions)
    {
        engine::Json fields = engine::Json::object();
        for (const auto& [name, value] : action->postData)
            fields[name] = value;
        entries.push_back({{"Item1", std::string(action->id())}, {"Item2", std::move(fields)}});
    }
    return engine::ToCompactText(entries);
}

// A game started on demand, so a test can store what an earlier run left before it starts.
class RequestBufferTest : public ::testing::Test
{
protected:
    // Kept apart from Start so that a test can reach the game, for example to add a loop hook,
    // before its first frame.
    void MakeGame() { m_Game.emplace(m_Http, m_Preferences, tests::ServerSettings(Url)); }
    void Start()
    {
        // A game already made by MakeGame is kept; building it anew would lose what the test
        // attached to it.
        if (!m_Game)
            MakeGame();
        m_Game->Start();
    }
    void Store(const std::string& text)
    {
        m_Preferences.SetString(StorageKey, text);
        // Without the save the text would not survive DiscardUnsaved. A failed assertion leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(m_Preferences.Save());
    }

    // Needs a game, so call Start or MakeGame first; m_Game is dereferenced unchecked.
    void Buffer(std::shared_ptr<zentu::BufferServerAction<>> action)
    {
        m_Game->Server().BufferAction(std::move(action));
    }
    // Counts the requests the client received, so a retry of the same batch counts again.
    [[nodiscard]] std::size_t Posts() const { return m_Http.Requests().size(); }
    // The "buffer" field of the index-th post.
    [[nodiscard]] std::string BufferText(std::size_t index) const
    {
        // An index beyond the posts made throws, so tests wait with StepUntilPosts first. The
        // placeholder text makes a post without the field fail with a readable message.
        return tests::FieldValue(m_Http.Requests().at(index).fields, "buffer").value_or("(no buffer field)");
    }
    // The "batchId" field of the index-th post; empty when it has none.
    [[nodiscard]] std::string BatchId(std::size_t index) const
    {
        return tests::FieldValue(m_Http.Requests().at(index).fields, "batchId").value_or("");
    }
    bool StepUntilPosts(std::size_t count, int maxFrames = 600)
    {
        return m_Game->StepUntil([&] { return Posts() >= count; }, maxFrames);
    }
    // Counts accepted requests only: in the refusal test two completions go with three posts.
    bool StepUntilDone(std::size_t count, int maxFrames = 600)
    {
        return m_Game->StepUntil([&] { return m_Game->Events().requestsDone.size() >= count; }, maxFrames);
    }
    // Steps a while and tells whether nothing more was posted meanwhile.
    bool PostsNothingFor(double seconds)
    {
        // The callers that expect a batch to be held back pass 3.0 seconds, longer than the
        // two-second wait, so a batch that was merely not due yet would not pass for one that is
        // held.
        const std::size_t before = Posts();
        m_Game->Advance(seconds);
        return Posts() == before;
    }

    // The store is written when the batch sender resumes after an acceptance, a few frames after it.
    bool StepUntilStored(const std::vector<std::string>& batches, int maxFrames = 10)
    {
        return m_Game->StepUntil([&] { return StoredBatches() == batches; }, maxFrames);
    }

    // The stored batches read back as the game reads them, each as the "buffer" text it would be sent as.
    [[nodiscard]] std::vector<std::string> StoredBatches() const
    {
        const std::string text = m_Preferences.GetString(StorageKey);
        const std::optional<RequestBuffer::BufferedActionsData> stored =
            engine::ReadRecord<RequestBuffer::BufferedActionsData>(text, "stored backlog");
        // Unreadable text becomes one odd entry instead of an empty list, so a check for an empty
        // store can't pass by accident.
        if (!stored)
            return {"(nothing readable stored: " + text + ")"};
        std::vector<std::string> batches;
        for (const zentu::ServerActionsBuffer& batch : stored->buffers)
            batches.push_back(WireText(batch));
        return batches;
    }

    // Members are destroyed in reverse order, so m_Game, declared last, goes before the log, the
    // client and the preferences it was built with. Keep it last.
    tests::CapturedLog m_Log;
    engine::FakeHttpClient m_Http;
    engine::MemoryPreferences m_Preferences;
    std::optional<tests::ServerClientWorld> m_Game;
};

TEST_F(RequestBufferTest, ABatchGoesOnTheFirstTickMoreThanTwoSecondsAfterItsLastActionWithItsActionsInOrder)
{
    Start();
    // Adds a field to the post; the check of the field names below expects it after the batch's
    // own fields.
    m_Game->Server().headers.push_back([] { return std::make_pair(std::string("variant"), std::string("blue")); });
    Buffer(Evolve());
    m_Game->Advance(1.0);
    Buffer(Power());
    m_Game->Advance(0.5);
    Buffer(NanoBot());
    // The wait counts from here, not from the first action. That one is already about 1.5 seconds
    // old, so a wait counted from it would end about 0.5 seconds from now and fail the lower limit
    // below.
    const double lastAddedAt = m_Game->Now();

    // Stops when the batch enters the request queue, which comes before the post itself; the post
    // gets up to five more frames below.
    ASSERT_TRUE(m_Game->StepUntil([&] { return !m_Game->Server().RequestsQueue().empty(); }, 600));
    const double handedOverAt = m_Game->Now();
    EXPECT_GT(handedOverAt, lastAddedAt + 2.0);
    // The batch is looked at only on ticks, so it may leave up to one tick after the two seconds;
    // two frames are added as tolerance.
    EXPECT_LE(handedOverAt, lastAddedAt + 2.0 + RequestBuffer::TickSeconds + 2 * Frame);
    EXPECT_TRUE(m_Game->Buffer().CurrentBuffer().empty()) << "later actions start the next batch";

    ASSERT_TRUE(StepUntilPosts(1, 5));
    const engine::FakeHttpClient::Request& post = m_Http.Requests()[0];
    EXPECT_EQ(post.url, "http://127.0.0.1:8731/0-1-0/processbuffer");
    EXPECT_EQ(tests::FieldNames(post.fields),
              (std::vector<std::string>{"buffer", "batchId", "clientVersion", "variant"}));
    // Base64 carries 6 bits a character, and 128 / 6 is 21.3, so 22 characters are needed without
    // padding.
    EXPECT_EQ(BatchId(0).size(), 22u) << "128 random bits in URL-safe base64: " << BatchId(0);
    const std::string expected = Batch({EvolveEntry, PowerEntry, NanoBotEntry});
    EXPECT_EQ(BufferText(0), expected);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#PLENK PostData buffer = " + expected));
    EXPECT_TRUE(PostsNothingFor(3.0)) << "one batch, one post";
}

TEST_F(RequestBufferTest, AnAcceptedBatchRunsEverySuccessInOrderAndIsPublishedAsOneRequest)
{
    Start();
    // Kept in a variable so that its serverResult can be read after the batch is accepted.
    const auto evolve = Evolve();
    Buffer(evolve);
    Buffer(Upgrade());
    Buffer(Power());
    Buffer(NanoBot());
    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(StepUntilDone(1));

    // The four actions' lines in the order they were buffered, then the line of the batch request
    // itself.
    const std::vector<std::string> successLines = {"Evolve Hero success", "#Plenk# On Success UpgradeSlotAction",
                                                   "Cache Hero Power success", "Use Nano Bot success",
                                                   "#PLENK ServerActionSendBuffer OnSuccess"};
    std::vector<std::string> logged;
    // Other log lines are skipped, but repeated or misplaced ones among these are kept, so a
    // success that runs twice or out of order fails the comparison.
    for (const std::string& message : m_Log.Messages(engine::LogLevel::Log))
    {
        if (std::find(successLines.begin(), successLines.end(), message) != successLines.end())
            logged.push_back(message);
    }
    EXPECT_EQ(logged, successLines);
    // Four actions were sent, yet only one completion and one action event may appear, both for
    // the batch.
    EXPECT_EQ(m_Game->Events().order,
              (std::vector<std::string>{"done:processbuffer", "action:ServerActionSendBuffer"}));
    EXPECT_EQ(evolve->serverResult, nullptr) << "a batched action gets no reply of its own";
}

TEST_F(RequestBufferTest, AnAcceptedBatchLeavesTheStoreInTheFrameItIsAccepted)
{
    Start();
    Buffer(Evolve());
    m_Http.QueueReply(200, Accepted);
    // The store is read straight after this, without another frame and without StepUntilStored, so
    // a later write would fail the test.
    ASSERT_TRUE(StepUntilDone(1));
    // A quit now would send the accepted batch again at the next start, and the server would apply it twice.
    EXPECT_EQ(StoredBatches(), std::vector<std::string>{});
    EXPECT_TRUE(m_Game->Buffer().Backlog().buffers.empty());
}

TEST_F(RequestBufferTest, AnActionAddedWhileABatchIsInFlightGoesAloneInTheNextBatchOnlyAfterTheFirstIsAccepted)
{
    Start();
    Buffer(Evolve());
    Buffer(Power());
    ASSERT_TRUE(StepUntilPosts(1));
    // No reply is queued yet, so the first batch stays in flight and this action must collect in a
    // new one.
    Buffer(NanoBot());
    EXPECT_TRUE(PostsNothingFor(3.0)) << "the first batch has no reply yet";
    EXPECT_EQ(m_Game->Buffer().CurrentBuffer().serverActions.size(), 1u);

    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(StepUntilDone(1));
    // The second batch has waited over three seconds by now, so its two-second wait is over. The
    // limit below is therefore one tick plus five frames, not a new wait from the acceptance.
    const double acceptedAt = m_Game->Now();
    ASSERT_TRUE(StepUntilPosts(2));
    EXPECT_LE(m_Game->Now(), acceptedAt + RequestBuffer::TickSeconds + 5 * Frame)
        << "long due, it goes on the first tick after the acceptance";
    EXPECT_EQ(BufferText(0), Batch({EvolveEntry, PowerEntry}));
    EXPECT_EQ(BufferText(1), Batch({NanoBotEntry}));
}

TEST_F(RequestBufferTest, ARefusedBatchKeepsItsPlaceAndTheSameTextIsPostedAgainAfterTheRetry)
{
    Start();
    Buffer(Evolve());
    m_Http.QueueReply(200, R"({"id":2,"error":"busy"})");
    ASSERT_TRUE(m_Game->StepUntilErrors(1, 600));
    Buffer(Power());
    Buffer(NanoBot());
    EXPECT_TRUE(PostsNothingFor(3.0)) << "the refused batch waits for the player";
    EXPECT_EQ(m_Game->Buffer().CurrentBuffer().serverActions.size(), 2u);
    // The refused batch stands before the later one in the store too, so a restart at this point
    // would keep the order.
    EXPECT_EQ(StoredBatches(), (std::vector<std::string>{Batch({EvolveEntry}), Batch({PowerEntry, NanoBotEntry})}));

    // Two replies are needed, one for the retry and one for the batch behind it, because both are
    // sent before the test stops stepping.
    m_Http.QueueReply(200, Accepted);
    m_Http.QueueReply(200, Accepted);
    m_Game->Events().downloadErrors.front().Retry();
    ASSERT_TRUE(StepUntilDone(2));
    // Post 0 was refused, post 1 is its retry and post 2 is the batch collected meanwhile.
    ASSERT_EQ(Posts(), 3u);
    EXPECT_EQ(BufferText(1), BufferText(0));
    EXPECT_EQ(BufferText(1), Batch({EvolveEntry}));
    EXPECT_EQ(BatchId(1), BatchId(0)) << "the server must know the retry for the batch it may have applied";
    EXPECT_EQ(BufferText(2), Batch({PowerEntry, NanoBotEntry}));
    EXPECT_NE(BatchId(2), BatchId(0)) << "another batch, another id";
    EXPECT_FALSE(BatchId(2).empty());
    EXPECT_TRUE(StepUntilStored({}));
}

TEST_F(RequestBufferTest, StoresTheBacklogAndTheCurrentBatchAfterEveryChange)
{
    Start();
    Buffer(Evolve());
    // No frame is stepped between the addition and this check, so the store has to be written
    // during BufferAction itself.
    EXPECT_EQ(StoredBatches(), std::vector<std::string>{Batch({EvolveEntry})}) << "after an addition";
    Buffer(Power());
    EXPECT_EQ(StoredBatches(), std::vector<std::string>{Batch({EvolveEntry, PowerEntry})}) << "after an addition";

    // Reads the raw JSON, since StoredBatches shows the posted form and would hide a change of the
    // format on the device. Such a change would make older stored backlogs unreadable.
    const engine::Json stored = engine::Json::parse(m_Preferences.GetString(StorageKey));
    const engine::Json& actions = stored.at("buffers").at(0).at("serverActions");
    ASSERT_EQ(actions.size(), 2u) << stored.dump();
    EXPECT_EQ(actions[0], engine::Json::parse(StoredEvolve)) << "the class name and the fields in order";
    EXPECT_EQ(actions[1], engine::Json::parse(StoredPower));

    ASSERT_TRUE(StepUntilPosts(1));
    Buffer(NanoBot());
    EXPECT_EQ(StoredBatches(), (std::vector<std::string>{Batch({EvolveEntry, PowerEntry}), Batch({NanoBotEntry})}))
        << "in flight, the batch is kept in the backlog before the current one";
    // The backlog holds just the batch in flight; the current batch is kept apart from it and
    // joins it only in the stored text.
    EXPECT_EQ(m_Game->Buffer().Backlog().buffers.size(), 1u);

    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(StepUntilDone(1));
    EXPECT_TRUE(StepUntilStored({Batch({NanoBotEntry})})) << "after the acceptance";
    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(StepUntilDone(2));
    EXPECT_TRUE(StepUntilStored({}));
    // An emptied backlog is stored as an empty list; the key is not removed.
    EXPECT_EQ(m_Preferences.GetString(StorageKey), R"({"buffers":[]})");
}

// What an earlier run left under the key, and what becomes of it: the batches sent first, one after another, each
// only once the one before was accepted, and then the batch collected in this run.
struct StoredCase
{
    // Also used as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string stored;
    std::vector<std::string> sentFirst;
    std::string warning; // a warning that names what was dropped; none when empty
    bool keptAside = false; // the text was unreadable and moved aside
};

// GoogleTest finds this by its name and argument types, and prints the case name where it would
// otherwise dump the struct's bytes.
void PrintTo(const StoredCase& storedCase, std::ostream* out)
{
    *out << storedCase.name;
}

// The second base supplies GetParam; the first brings the game, the fake client and the store.
class StoredBacklogTest : public RequestBufferTest, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(StoredBacklogTest, IsSentBatchByBatchBeforeTheBatchOfThisRun)
{
    const StoredCase& storedCase = GetParam();
    Store(storedCase.stored);
    Start();
    Buffer(Upgrade());

    // For TwoBatches this gives three posts: evolve with power, then the nano bot, then this run's
    // upgrade. Where nothing usable was stored, the upgrade is the only one.
    std::vector<std::string> expected = storedCase.sentFirst;
    expected.push_back(Batch({UpgradeEntry}));
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("post " + std::to_string(i));
        ASSERT_TRUE(StepUntilPosts(i + 1));
        EXPECT_EQ(BufferText(i), expected[i]);
        EXPECT_TRUE(PostsNothingFor(3.0)) << "the next batch waits for this one's reply";
        // The reply is queued only after the quiet period. Queued earlier, it would release the
        // next batch and the check above would fail.
        m_Http.QueueReply(200, Accepted);
        ASSERT_TRUE(StepUntilDone(i + 1));
    }
    EXPECT_TRUE(PostsNothingFor(1.0));
    EXPECT_EQ(StoredBatches(), std::vector<std::string>{});

    EXPECT_TRUE(storedCase.warning.empty() || m_Log.ContainsWarning(storedCase.warning)) << storedCase.warning;
    const std::string aside = StorageKey + ".unreadable";
    // Both this and the next check work in two directions: unreadable text must be copied aside
    // unchanged and reported, while readable or absent text must cause neither.
    EXPECT_EQ(m_Preferences.GetString(aside), storedCase.keptAside ? storedCase.stored : "");
    EXPECT_EQ(m_Log.ContainsError("\"" + StorageKey + "\" cannot be read"), storedCase.keptAside);
}

// The empty first argument leaves the tests without an instantiation prefix. An unknown action is
// dropped alone and the rest of its batch is still sent, while a batch with nothing left is
// skipped: ABatchLeftEmpty posts only the nano bot before this run's batch.
INSTANTIATE_TEST_SUITE_P(
    , StoredBacklogTest,
    ::testing::Values(StoredCase{"TwoBatches",
                                 StoredBacklog({StoredBatch({StoredEvolve, StoredPower}),
                                                StoredBatch({StoredNanoBot})}),
                                 {Batch({EvolveEntry, PowerEntry}), Batch({NanoBotEntry})},
                                 ""},
                      StoredCase{"AnUnknownClassAmongKnownOnes",
                                 StoredBacklog({StoredBatch({StoredEvolve, StoredUnknown, StoredPower})}),
                                 {Batch({EvolveEntry, PowerEntry})},
                                 "unknown type \"GrantGemsAction\""},
                      StoredCase{"ABatchLeftEmpty",
                                 StoredBacklog({StoredBatch({StoredUnknown}), StoredBatch({StoredNanoBot})}),
                                 {Batch({NanoBotEntry})},
                                 "has no action left; it is dropped"},
                      StoredCase{"NothingStored", "", {}, ""},
                      StoredCase{"Unreadable", R"({"buffers":[{"id":"Monday, 1 J)", {}, "", true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RequestBufferTest, ABatchPendingAtQuitIsTheFirstPostOfTheNextRun)
{
    {
        // The earlier run has a client of its own, so its posts don't count in m_Http. Leaving the
        // block destroys that run, which stands for quitting.
        engine::FakeHttpClient http;
        tests::ServerClientWorld earlier(http, m_Preferences, tests::ServerSettings(Url));
        earlier.Start();
        earlier.Server().BufferAction(Evolve());
        earlier.Advance(1.0);
        earlier.Server().BufferAction(Power());
        // The last action is only about half a second old here, well under the two-second wait, so
        // nothing may have been posted.
        earlier.Advance(0.5);
        EXPECT_TRUE(http.Requests().empty()) << "quit before the batch was due";
    }
    m_Preferences.DiscardUnsaved(); // only what was made durable outlives the run

    Start();
    ASSERT_TRUE(StepUntilPosts(1));
    EXPECT_EQ(BufferText(0), Batch({EvolveEntry, PowerEntry}));
}

TEST_F(RequestBufferTest, ABatchInFlightAtQuitIsSentAgainFirstAndTheCollectedOneAfterIt)
{
    // Declared outside the block because the earlier client, and the post the id is read from, are
    // gone after it.
    std::string sentBatchId;
    {
        engine::FakeHttpClient http;
        tests::ServerClientWorld earlier(http, m_Preferences, tests::ServerSettings(Url));
        earlier.Start();
        earlier.Server().BufferAction(Evolve());
        // No reply is queued, so the batch is still in flight when the run ends.
        ASSERT_TRUE(earlier.StepUntil([&] { return !http.Requests().empty(); }, 600));
        sentBatchId = tests::FieldValue(http.Requests().front().fields, "batchId").value_or("");
        earlier.Server().BufferAction(Power());
        earlier.Advance(0.5);
    }
    m_Preferences.DiscardUnsaved();

    Start();
    ASSERT_TRUE(StepUntilPosts(1));
    EXPECT_EQ(BufferText(0), Batch({EvolveEntry})) << "its reply never came, so the server may not have it";
    EXPECT_FALSE(sentBatchId.empty());
    EXPECT_EQ(BatchId(0), sentBatchId) << "with the id it went with, so the server can tell a repeat";
    EXPECT_TRUE(PostsNothingFor(3.0));
    // Accepting the repeated batch is what lets the one behind it go.
    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(StepUntilPosts(2));
    EXPECT_EQ(BufferText(1), Batch({PowerEntry}));
}

TEST_F(RequestBufferTest, AStoredBatchWithoutABatchIdGetsOneThatIsStoredBeforeItIsFirstSent)
{
    Store(StoredBacklog({StoredBatch({StoredEvolve})}));
    std::string firstId;
    // Will hold a copy of the preferences as they are when the first post is seen, so that nothing
    // written later, even while the earlier run is torn down, can make the test pass.
    engine::MemoryPreferences atFirstSend;
    {
        engine::FakeHttpClient http;
        tests::ServerClientWorld earlier(http, m_Preferences, tests::ServerSettings(Url));
        earlier.Start();
        ASSERT_TRUE(earlier.StepUntil([&] { return !http.Requests().empty(); }, 600));
        firstId = tests::FieldValue(http.Requests().front().fields, "batchId").value_or("");
        atFirstSend = m_Preferences; // the game is killed here, before any reply
    }
    // The copy is put back and its unsaved part dropped, so the id survives only if it was saved
    // before or in the frame of the first post.
    m_Preferences = atFirstSend;
    m_Preferences.DiscardUnsaved();

    Start();
    ASSERT_TRUE(StepUntilPosts(1));
    EXPECT_EQ(BufferText(0), Batch({EvolveEntry}));
    EXPECT_FALSE(firstId.empty());
    EXPECT_EQ(BatchId(0), firstId) << "a new id for the same batch would have the server apply it twice";
}

TEST_F(RequestBufferTest, ActionsAddedBeforeTheModuleStartsAreNeitherLostNorWrittenOverTheStoredBacklog)
{
    Store(StoredBacklog({StoredBatch({StoredEvolve})}));
    // Builds the game without running it, so the hook below is in place for the first frame. Start
    // then uses this same game.
    MakeGame();
    bool added = false;
    bool backlogReadFirst = false;
    engine::MainLoop& loop = m_Game->World().Test().Loop();
    // In the first frame before any component's first update: the core scene is built but not started.
    const auto hook = loop.AddHook(engine::FramePhase::AfterTimeAdvance, [&] {
        // The hook may run in several frames, but the action must be added only once.
        if (added)
            return;
        added = true;
        // Only noted here and asserted after Start. If the backlog had been read already, the test
        // would not cover the early addition it is about.
        backlogReadFirst = !m_Game->Buffer().Backlog().buffers.empty();
        Buffer(NanoBot());
    });
    Start();
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    loop.RemoveHook(hook);
    ASSERT_TRUE(added);
    ASSERT_FALSE(backlogReadFirst) << "the action came before the stored backlog was read";

    // The stored batch comes first although the new action was added before it was read, and the
    // two stay separate batches.
    EXPECT_EQ(StoredBatches(), (std::vector<std::string>{Batch({EvolveEntry}), Batch({NanoBotEntry})}));
    m_Http.QueueReply(200, Accepted);
    m_Http.QueueReply(200, Accepted);
    ASSERT_TRUE(StepUntilDone(2));
    EXPECT_EQ(BufferText(0), Batch({EvolveEntry}));
    EXPECT_EQ(BufferText(1), Batch({NanoBotEntry}));
}

} // namespace
