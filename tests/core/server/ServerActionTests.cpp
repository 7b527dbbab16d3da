/*
 * Feeds reply texts to server actions and checks what they accept, refuse or throw, then checks
 * how the batched game actions are sent, logged, stored and restored. One table of replies runs
 * through two tests, once on an action sent at once and once on a batched one: an accepted reply
 * goes in first, then the row's reply, and the success count, the parsed result and the exception
 * text are compared. A second table drives the batched classes through their fields, their log
 * line and a round trip through the stored entry form. Two single tests cover null members in
 * listed records and a stored entry whose class is not accepted.
 */
#include "core/server/BufferedActions.h"
#include "core/server/CacheHeroPowerAction.h"
#include "core/server/EvolveHeroAction.h"
#include "core/server/UnlockHeroAction.h"
#include "core/server/UpgradeSlotAction.h"
#include "core/server/UseNanoBotAction.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/serial/FieldReadContext.h"
#include "engine/serial/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using zentu::ServerAction;
using zentu::ServerReplyError;

// A batched action of the tests' own, so the batched reply rules are seen apart from any game class.
class CountedBatchedAction final : public zentu::BufferServerAction<zentu::DatabaseResultObject>
{
    ENGINE_TYPE(CountedBatchedAction)

public:
    [[nodiscard]] std::string_view id() const override { return "countedbatch"; }
    void OnSuccess() override { ++successes; }

    int successes = 0;
};

// Picks the checks in both ExpectResult and ExpectMessage. Each switch lists every value, so a new
// one needs a case in both.
enum class Outcome
{
    Accepted,
    Refused, // the reply was read; its id is not Success
    Empty, // nothing to read: the result is null
    Unfit, // a member of the wrong kind
    NotJson, // not JSON text at all
};

// One row of the reply table, shared by both tests of the suite. The full expected message is not
// held here, because it depends on the route and on whether the action is batched.
struct ReplyCase
{
    // Ends the test's name through the generator lambda, so gtest needs it to be unique, non-empty
    // and alphanumeric.
    const char* name;
    std::string reply;
    Outcome outcome;
    std::string reason; // the refusal's reason, as the result holds it
    std::string shown; // the reply as the error message shows it; the reply itself when empty
};

// gtest finds this overload by argument-dependent lookup and prints the row's name in a failure
// instead of the bytes of the struct.
void PrintTo(const ReplyCase& replyCase, std::ostream* out)
{
    *out << replyCase.name;
}

class ServerActionReplyTest : public ::testing::TestWithParam<ReplyCase>
{
protected:
    // Every action first took an accepted reply, so a test sees whether the result is the one freshly read.
    static constexpr const char* EarlierReply = R"({"id":1,"error":"earlier"})";

    // Runs OnResponse on the action; returns the error's message, empty when the reply was accepted.
    template <typename TAction>
    static std::string Respond(TAction& action, const std::string& reply)
    {
        // Stands outside the try on purpose: if this reply were refused, the exception would leave
        // Respond and fail the test, not pass for the message of the row's reply.
        action.OnResponse(EarlierReply);
        try
        {
            action.OnResponse(reply);
        }
        catch (const ServerReplyError& error)
        {
            // Only ServerReplyError is caught. An exception of another type, such as one straight
            // from the JSON parser, escapes and fails the test, so the rows also prove that parser
            // errors are converted.
            return error.what();
        }
        return {};
    }

    template <typename TAction>
    static void ExpectResult(const TAction& action, const ReplyCase& replyCase)
    {
        switch (replyCase.outcome)
        {
        case Outcome::Accepted:
            // ASSERT_NE returns from this helper only. That keeps the next lines from
            // dereferencing null, while the calling test still goes on to check the message.
            ASSERT_NE(action.serverResult, nullptr);
            EXPECT_EQ(action.serverResult->id, zentu::DatabaseResult::Success);
            // No accepted row has an error member, so the text "earlier" here could only come from
            // the first reply.
            EXPECT_EQ(action.serverResult->error, "") << "a new result, not the earlier one filled in";
            break;
        case Outcome::Refused:
            ASSERT_NE(action.serverResult, nullptr);
            // Covers a reply without any id too: {"error":"who"} must leave an id that differs
            // from Success.
            EXPECT_NE(action.serverResult->id, zentu::DatabaseResult::Success);
            EXPECT_EQ(action.serverResult->error, replyCase.reason);
            break;
        case Outcome::Empty:
            // The first reply had left a result behind, so null shows that it was cleared and
            // cannot be mistaken for the answer to this reply.
            EXPECT_EQ(action.serverResult, nullptr);
            break;
        case Outcome::Unfit:
        // Nothing is claimed about serverResult after a reply that could not be read; these rows
        // are judged by their message and the success count.
        case Outcome::NotJson:
            break;
        }
    }

    // Just the Secrets row sets shown, because there the message differs from the raw reply in its
    // token and hashedId members.
    static std::string Shown(const ReplyCase& replyCase)
    {
        return replyCase.shown.empty() ? replyCase.reply : replyCase.shown;
    }
};

// What OnResponse threw (empty when it returned) for the case, on the route; refusal is the refused reply's message.
void ExpectMessage(const std::string& message, const ReplyCase& replyCase, const std::string& route,
                   const std::string& refusal)
{
    // Accepted, refused and empty replies have their message compared in full. For the other two
    // just the beginning is fixed, so the detail that follows may change without breaking the
    // test.
    switch (replyCase.outcome)
    {
    case Outcome::Accepted:
        EXPECT_EQ(message, "");
        break;
    case Outcome::Refused:
        EXPECT_EQ(message, refusal);
        break;
    case Outcome::Empty:
        EXPECT_EQ(message, "The reply to \"" + route + "\" is empty: there is no result to read");
        break;
    case Outcome::Unfit:
        // rfind with position 0 can match at the very start only: it gives 0 when the message
        // begins with the prefix and npos otherwise.
        EXPECT_EQ(message.rfind("The reply to \"" + route + "\" does not have the expected form", 0), 0u) << message;
        break;
    case Outcome::NotJson:
        EXPECT_EQ(message.rfind("The reply to \"" + route + "\" is not valid JSON (", 0), 0u) << message;
        // Both NotJson rows contain the digits 666, so finding them in the message means that
        // reply text was copied into it.
        EXPECT_EQ(message.find("666"), std::string::npos) << "the reply's text is quoted: " << message;
        break;
    }
}

// The refusal text carries the reason and then the reply. For the Busy row it is "Client-Server
// error.\nReason =  busy !\n\nFull response for devs = " followed by {"id":2,"error":"busy"}; the
// two spaces before the reason are part of the comparison.
TEST_P(ServerActionReplyTest, AnActionSentAtOnceAcceptsOnlyASuccessAndNamesTheReasonOfARefusal)
{
    const ReplyCase& replyCase = GetParam();
    tests::ProbeAction action;
    const std::string message = Respond(action, replyCase.reply);

    // The earlier reply accounts for one success, so 2 means the row's reply ran OnSuccess as
    // well, and 1 means it was stopped before that.
    EXPECT_EQ(action.successes, replyCase.outcome == Outcome::Accepted ? 2 : 1);
    ExpectResult(action, replyCase);
    ExpectMessage(message, replyCase, "healthcheck",
                  "Client-Server error.\nReason =  " + replyCase.reason +
                      " !\n\nFull response for devs = " + Shown(replyCase));
}

// Runs the same rows as the test above, with the same results expected. Only the refusal text
// differs: it has no separate reason, which is seen just inside the quoted reply.
TEST_P(ServerActionReplyTest, ABatchedActionSentAloneSaysBadRequestForARefusal)
{
    const ReplyCase& replyCase = GetParam();
    CountedBatchedAction action;
    const std::string message = Respond(action, replyCase.reply);

    EXPECT_EQ(action.successes, replyCase.outcome == Outcome::Accepted ? 2 : 1);
    ExpectResult(action, replyCase);
    ExpectMessage(message, replyCase, "countedbatch",
                  "Bad request! Error sent from server! Server response = " + Shown(replyCase));
}

// The empty first argument leaves the test names without a prefix. The rows mark the borders
// between outcomes: an object without id or error is a refusal, while JSON null and an empty body
// count as no result. ErrorOfTheWrongKind has the id of a success and must still fail, because one
// unfit member spoils the whole reply.
INSTANTIATE_TEST_SUITE_P(
    , ServerActionReplyTest,
    ::testing::Values(ReplyCase{"Success", R"({"id":1})", Outcome::Accepted, "", ""},
                      ReplyCase{"ExtraMembers", R"({"id":1,"energy":[1,2],"player":{"level":3},"note":null})",
                                Outcome::Accepted, "", ""},
                      ReplyCase{"Busy", R"({"id":2,"error":"busy"})", Outcome::Refused, "busy", ""},
                      ReplyCase{"WithoutId", R"({"error":"who"})", Outcome::Refused, "who", ""},
                      ReplyCase{"WithoutIdOrReason", R"({"ok":true})", Outcome::Refused, "", ""},
                      ReplyCase{"Secrets", R"({"id":2,"error":"late","token":"tok-5d1e","hashedId":"hash-77a0"})",
                                Outcome::Refused, "late", R"({"id":2,"error":"late","token":"","hashedId":""})"},
                      ReplyCase{"Null", "null", Outcome::Empty, "", ""},
                      ReplyCase{"EmptyBody", "", Outcome::Empty, "", ""},
                      ReplyCase{"IdOfTheWrongKind", R"({"id":"first"})", Outcome::Unfit, "", ""},
                      ReplyCase{"ErrorOfTheWrongKind", R"({"id":1,"error":{"code":7}})", Outcome::Unfit, "", ""},
                      ReplyCase{"NotJson", "<html>666</html>", Outcome::NotJson, "", ""},
                      // Found by the fuzzer: the parser ends such a number with an error of another kind.
                      ReplyCase{"NumberBeyondADouble", R"({"$i":666666666E6666660000000001})", Outcome::NotJson, "",
                                ""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A reply listing records, as the rewards of a mission's end come: {type, amount, param}.
struct ListedReward
{
    std::int32_t type = 0;
    std::int32_t amount = 0;
    // A default that differs from the empty string, so a null that was skipped can be told from a
    // null that was read as empty text.
    std::string param = "(unset)";

    static void DeclareFields(engine::FieldTable<ListedReward>& fields)
    {
        fields.Add("type", &ListedReward::type);
        fields.Add("amount", &ListedReward::amount);
        fields.Add("param", &ListedReward::param);
    }
};

struct RewardListResult : zentu::DatabaseResultObject
{
    std::vector<ListedReward> rewards;

    static void DeclareFields(engine::FieldTable<RewardListResult>& fields)
    {
        // Adds the base's members to the table. Without them the id would not be read, and a reply
        // with "id":1 would count as a refusal.
        fields.template AddBase<zentu::DatabaseResultObject>();
        fields.Add("rewards", &RewardListResult::rewards);
    }
};

class RewardListAction final : public ServerAction<RewardListResult>
{
    ENGINE_TYPE(RewardListAction)

public:
    [[nodiscard]] std::string_view id() const override { return "endgame"; }
    void OnSuccess() override {}
};

// Puts one null in a text member and one in a number member, each beside members with real values.
// Record 0 gives 85 and the default param, record 1 gives the default amount and
// "IronAssaultRifle", so a null must skip only its own member.
TEST(ServerActionReplies, ANullMemberOfARecordInAListReadsAsAbsent)
{
    tests::CapturedLog log;
    RewardListAction action;
    ASSERT_NO_THROW(action.OnResponse(
        R"({"id":1,"rewards":[{"type":1,"amount":85,"param":null},{"type":4,"amount":null,"param":"IronAssaultRifle"}]})"));

    ASSERT_NE(action.serverResult, nullptr);
    // Refers into the action's current result, so it must not be used after another OnResponse,
    // which replaces that result.
    const std::vector<ListedReward>& rewards = action.serverResult->rewards;
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0].amount, 85);
    EXPECT_EQ(rewards[0].param, "(unset)") << "a null param keeps its default";
    EXPECT_EQ(rewards[1].amount, 0) << "a null amount keeps its default";
    EXPECT_EQ(rewards[1].param, "IronAssaultRifle");
    EXPECT_FALSE(log.HasProblems());
}

// The five batched classes of the game, as the server and the stored backlog see them.
struct BatchedCase
{
    // Names the test and must be unique, which className is not: UseNanoBotAction has two rows.
    const char* name;
    std::string className; // as the stored backlog names it
    // Builds a new action on each call, so no test sees an action that another has already used.
    std::function<std::shared_ptr<zentu::BufferServerAction<>>()> make;
    std::string id;
    ServerAction<>::PostData fields;
    std::string successLine;
};

void PrintTo(const BatchedCase& batchedCase, std::ostream* out)
{
    *out << batchedCase.name;
}

class BatchedActionTest : public ::testing::TestWithParam<BatchedCase>
{
protected:
    // Fixture members exist before the test body starts, so lines logged while make builds the
    // action are captured along with those of OnSuccess.
    tests::CapturedLog m_Log;
};

TEST_P(BatchedActionTest, SendsItsFieldsAsTextInTheServersOrderAndLogsItsSuccess)
{
    const BatchedCase& batchedCase = GetParam();
    const std::shared_ptr<zentu::BufferServerAction<>> action = batchedCase.make();
    EXPECT_EQ(action->id(), batchedCase.id);
    EXPECT_EQ(action->postData, batchedCase.fields);
    EXPECT_EQ(action->ClassName(), batchedCase.className);

    // Called directly, with no reply read before it, so OnSuccess has to work without a
    // serverResult.
    action->OnSuccess();
    // The whole list is compared, so an extra line at this level fails the test just as a lacking
    // one does.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Log), std::vector<std::string>{batchedCase.successLine});
}

TEST_P(BatchedActionTest, IsStoredUnderItsClassNameAndReadBackAsTheSameClassWithItsFieldsInOrder)
{
    const BatchedCase& batchedCase = GetParam();
    const std::shared_ptr<zentu::BufferServerAction<>> action = batchedCase.make();
    const engine::Json entry = zentu::BufferedActions().WriteEntry(*action);
    // The value call below works on an object only and throws on any other JSON kind, so the test
    // stops here with the entry's text.
    ASSERT_TRUE(entry.is_object()) << entry.dump();
    EXPECT_EQ(entry.value("type", ""), batchedCase.className);

    engine::FieldReadContext context("stored batch", engine::FieldReadMode::Tolerant);
    const std::unique_ptr<zentu::BufferServerAction<>> restored = zentu::BufferedActions().ReadEntry(entry, context);
    ASSERT_NE(restored, nullptr);
    // typeid of the dereferenced pointers gives the dynamic classes, so an entry restored as a
    // plain base action would not pass.
    EXPECT_EQ(typeid(*restored), typeid(*action));
    EXPECT_EQ(restored->postData, batchedCase.fields);
    // The restored action could look right although something was reported on the way; a count of
    // 0 rules that out.
    EXPECT_EQ(context.ProblemCount(), 0u);
}

// The numbers test the conversion to text: 9223372036854775807 is the largest signed 64-bit value
// and would lose digits in a narrower type or a double, while -40 and -1 must keep their sign.
// UseNanoBotAction has one row for each value of its flag, which is sent as "True" or "False" with
// a capital letter.
INSTANTIATE_TEST_SUITE_P(
    , BatchedActionTest,
    ::testing::Values(BatchedCase{"EvolveHeroAction",
                                  "EvolveHeroAction",
                                  [] { return std::make_shared<zentu::EvolveHeroAction>("h7", 10, 500); },
                                  "evolvehero",
                                  {{"heroId", "h7"}, {"cardsUsed", "10"}, {"currencySpent", "500"}},
                                  "Evolve Hero success"},
                      BatchedCase{"UpgradeSlotAction",
                                  "UpgradeSlotAction",
                                  [] { return std::make_shared<zentu::UpgradeSlotAction>("h2", "armorId", 0, -40); },
                                  "upgradeslot",
                                  {{"heroId", "h2"}, {"slotId", "armorId"}, {"boughtIndex", "0"}, {"paidSoft", "-40"}},
                                  "#Plenk# On Success UpgradeSlotAction"},
                      BatchedCase{"CacheHeroPowerAction",
                                  "CacheHeroPowerAction",
                                  [] { return std::make_shared<zentu::CacheHeroPowerAction>("h7", 1280); },
                                  "cacheheropower",
                                  {{"power", "1280"}, {"heroId", "h7"}},
                                  "Cache Hero Power success"},
                      BatchedCase{
                          "UnlockHeroAction",
                          "UnlockHeroAction",
                          [] { return std::make_shared<zentu::UnlockHeroAction>("h9", 9223372036854775807, -1); },
                          "unlockhero",
                          {{"heroId", "h9"}, {"cardsUsed", "9223372036854775807"}, {"currencySpent", "-1"}},
                          "Unlock Hero success"},
                      BatchedCase{"UseNanoBotAction",
                                  "UseNanoBotAction",
                                  [] { return std::make_shared<zentu::UseNanoBotAction>("n3", "h7", true); },
                                  "usenanobot",
                                  {{"nanoBotId", "n3"}, {"heroId", "h7"}, {"clientLeveledUp", "True"}},
                                  "Use Nano Bot success"},
                      BatchedCase{"UseNanoBotActionNotLeveled",
                                  "UseNanoBotAction",
                                  [] { return std::make_shared<zentu::UseNanoBotAction>("n4", "h1", false); },
                                  "usenanobot",
                                  {{"nanoBotId", "n4"}, {"heroId", "h1"}, {"clientLeveledUp", "False"}},
                                  "Use Nano Bot success"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(BatchedActionRegistryTest, DropsAStoredEntryOfAnyOtherClassWithALogLine)
{
    tests::CapturedLog log;
    // The entry has the usual shape and a familiar heroId field, so its type is what gets it
    // dropped.
    const engine::Json entry = engine::Json::parse(R"({"type":"DeleteAccountAction","postData":{"heroId":"h7"}})");
    engine::FieldReadContext context("stored batch", engine::FieldReadMode::Tolerant);
    // The drop shows as a null return and one counted problem, not as an exception, so a caller
    // has to test the pointer.
    EXPECT_EQ(zentu::BufferedActions().ReadEntry(entry, context, "serverActions[0]"), nullptr);
    EXPECT_EQ(context.ProblemCount(), 1u);
    EXPECT_TRUE(log.ContainsWarning("DeleteAccountAction")) << "the dropped entry is named";
}

} // namespace
