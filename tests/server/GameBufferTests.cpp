/*
 * Pins down how the server applies a processbuffer request, a list of entries that each name an
 * action and its fields. Every test starts from the same prepared guest, sends batches through
 * SendBuffer or Call, and checks the reply, its notes or a fresh download. An entry that cannot be
 * applied leaves the account unchanged while the others still apply, and the reply stays id 1.
 * Costs come from the server's tables and not from the client's amounts, and a batchId keeps a
 * resent batch from being applied twice.
 */
#include "server/GameService.h"

#include "tests/server/fixtures/GameServiceFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace
{

using nlohmann::json;
using tests::server::Entry;
using tests::server::Fields;
using zentu::server::GameReply;

// A guest with 2000 soft, 12 Vanguard cards, the new account's Iron cards and nanobots (nanobot1 3, nanobot2 1).
// Evolving Vanguard to tier 2 costs 10 cards and 500 soft; its rifle's level 2 costs 2 IronAssaultRifle and 100.
class GameBufferTest : public tests::server::GameServiceFixture
{
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base version has to be called here,
        // before anything uses the service.
        GameServiceFixture::SetUp();
        m_Token = RegisterGuest();
        std::string error;
        // Starts from the downloaded cards so that the Iron cards go into the new record along
        // with the 12 Vanguard, which cover one evolve of 10 and leave 2.
        json cards = PlayerData(m_Token)["cards"];
        cards["cards"]["Vanguard"] = 12;
        ASSERT_TRUE(m_Service->PutAccountRecord("p-000001",
                                                {{"wallet", {{"soft", 2000}, {"hard", 20}}}, {"cards", cards}}, error))
            << error;
    }

    json Hero(const std::string& heroId) { return PlayerData(m_Token)["heroes"]["heroes"][heroId]; }

    std::string m_Token;
};

TEST_F(GameBufferTest, EntriesApplyInOrderAndTheReplyIsPlainSuccess)
{
    const GameReply reply = SendBuffer(
        m_Token,
        json::array(
            {Entry("evolvehero", {{"heroId", "Vanguard"}, {"cardsUsed", "10"}, {"currencySpent", "500"}}),
             Entry("upgradeslot",
                   {{"heroId", "Vanguard"}, {"slotId", "weaponId"}, {"boughtIndex", "1"}, {"paidSoft", "100"}}),
             Entry("cacheheropower", {{"power", "1280"}, {"heroId", "Vanguard"}}),
             Entry("usenanobot", {{"nanoBotId", "nanobot2"}, {"heroId", "Vanguard"}, {"clientLeveledUp", "True"}})}));
    EXPECT_EQ(reply.body, json({{"id", 1}}));
    EXPECT_TRUE(reply.notes.empty()) << reply.notes.front();

    // 2000 soft less 500 and 100 is 1400, 12 cards less 10 is 2, and the rifle's 2 cards and the
    // one nanobot2 are used up.
    const json data = PlayerData(m_Token);
    EXPECT_EQ(data["wallet"]["soft"], 1400);
    EXPECT_EQ(data["cards"]["cards"]["Vanguard"], 2);
    EXPECT_EQ(data["cards"]["cards"]["IronAssaultRifle"], 0);
    EXPECT_EQ(data["nanoBots"]["nanoBots"]["nanobot2"], 0);
    // weaponId is slot "0". The nanobot2 gave 150 experience: 100 for the first level and 50 left
    // over.
    const json expectedHero = {{"slots", {{"0", 1}, {"1", 0}, {"2", 0}}},
                               {"levelIndex", 1},
                               {"experience", 50},
                               {"tier", 2},
                               {"power", 1280},
                               {"isUnlocked", false}};
    EXPECT_EQ(data["heroes"]["heroes"]["Vanguard"], expectedHero);
}

TEST_F(GameBufferTest, ARepeatedBatchIsPaidAgainFromTheServersBalancesOrDoesNothing)
{
    const json batch = json::array(
        {Entry("evolvehero", {{"heroId", "Vanguard"}, {"cardsUsed", "10"}, {"currencySpent", "500"}}),
         Entry("usenanobot", {{"nanoBotId", "nanobot2"}, {"heroId", "Bulwark"}, {"clientLeveledUp", "True"}}),
         Entry("cacheheropower", {{"power", "700"}, {"heroId", "Bulwark"}})});
    static_cast<void>(SendBuffer(m_Token, batch));
    const json once = PlayerData(m_Token);

    // The batch has no id, so its entries are run again. The evolve to tier 3 lacks cards, the
    // nanobot2 is gone, and the same power is written once more.
    const GameReply again = SendBuffer(m_Token, batch);
    EXPECT_EQ(again.body, json({{"id", 1}}));
    EXPECT_EQ(PlayerData(m_Token), once) << "too few cards and no nanobot2 left: the repeat changes nothing";
    EXPECT_EQ(again.notes.size(), 4u) << "both no-ops, and the evolve's amounts that now differ from tier 3's cost";
}

TEST_F(GameBufferTest, ABatchIdIsAppliedOnceForEachAccountAndARepeatGetsTheFirstReply)
{
    const std::string evolve =
        json::array({Entry("evolvehero", {{"heroId", "Vanguard"}, {"cardsUsed", "10"}, {"currencySpent", "500"}})})
            .dump();
    const GameReply first = Call("processbuffer", {{"buffer", evolve}, {"batchId", "b-1"}}, m_Token);
    ASSERT_EQ(first.body, json({{"id", 1}}));
    // Progress and not PlayerData, because the clock moves by 3600 before the next comparison and
    // the time member of a full download would differ.
    const json once = Progress(m_Token);
    ASSERT_EQ(once["heroes"]["heroes"]["Vanguard"]["tier"], 2);

    m_Now += 3600;
    const GameReply repeat = Call("processbuffer", {{"buffer", evolve}, {"batchId", "b-1"}}, m_Token);
    EXPECT_EQ(repeat.body, first.body);
    EXPECT_EQ(Progress(m_Token), once) << "the repeat was applied again";
    // The single note matters: an evolve run again would also change nothing, as only 2 cards are
    // left, but it would log its own notes.
    ASSERT_EQ(repeat.notes.size(), 1u);
    EXPECT_NE(repeat.notes.front().find("applied before"), std::string::npos) << repeat.notes.front();

    // Another account's batch of the same id is its own; so is the next batch of this account.
    const std::string other = RegisterGuest();
    static_cast<void>(Call("processbuffer",
                           {{"buffer", json::array({Entry("cacheheropower", {{"power", "77"}, {"heroId", "Vanguard"}})})
                                           .dump()},
                            {"batchId", "b-1"}},
                           other));
    EXPECT_EQ(PlayerData(other)["heroes"]["heroes"]["Vanguard"]["power"], 77);
    static_cast<void>(Call("processbuffer",
                           {{"buffer", json::array({Entry("cacheheropower", {{"power", "88"}, {"heroId", "Vanguard"}})})
                                           .dump()},
                            {"batchId", "b-2"}},
                           m_Token));
    EXPECT_EQ(Hero("Vanguard")["power"], 88);
}

TEST_F(GameBufferTest, TheNewestThousandBatchIdsOfAnAccountAreKnown)
{
    const auto sendPower = [&](int power, const std::string& batchId) {
        const json entries = json::array({Entry("cacheheropower", {{"power", std::to_string(power)}, {"heroId", "Vanguard"}})});
        return Call("processbuffer", {{"buffer", entries.dump()}, {"batchId", batchId}}, m_Token);
    };
    // Both ends count, so 1001 ids are sent and the last one pushes out b0. Each batch sets a
    // different power, which shows whether the latest was applied.
    for (int i = 0; i <= 1000; ++i)
        static_cast<void>(sendPower(i, "b" + std::to_string(i)));
    ASSERT_EQ(Hero("Vanguard")["power"], 1000);

    // b1 has to be tried before b0: b0 is applied as a new batch, and storing its id would push
    // out b1, by then the oldest.
    static_cast<void>(sendPower(5, "b1"));
    EXPECT_EQ(Hero("Vanguard")["power"], 1000) << "b1 is among the newest thousand";
    static_cast<void>(sendPower(5, "b0"));
    EXPECT_EQ(Hero("Vanguard")["power"], 5) << "b0, the oldest of 1001, was forgotten";
}

TEST_F(GameBufferTest, ABatchIdThatIsNoShortPrintableTextIsLoggedAndTheBatchAppliedWithoutOne)
{
    for (const std::string& batchId : {std::string(129, 'x'), std::string("two words")})
    {
        SCOPED_TRACE(batchId.substr(0, 12));
        // The same id is sent twice, with powers 40 and 41. Had the server kept it, the second
        // batch would pass for a repeat and the power would stay 40.
        for (int power = 40; power < 42; ++power)
        {
            const json entries =
                json::array({Entry("cacheheropower", {{"power", std::to_string(power)}, {"heroId", "Vanguard"}})});
            const GameReply reply = Call("processbuffer", {{"buffer", entries.dump()}, {"batchId", batchId}}, m_Token);
            EXPECT_EQ(reply.body, json({{"id", 1}}));
            ASSERT_EQ(reply.notes.size(), 1u);
            EXPECT_NE(reply.notes.front().find("batchId"), std::string::npos) << reply.notes.front();
            EXPECT_EQ(Hero("Vanguard")["power"], power) << "applied as a batch without an id";
        }
    }
}

TEST_F(GameBufferTest, TheClientsAmountsNeverDecideWhatIsPaid)
{
    const GameReply reply = SendBuffer(
        m_Token,
        json::array(
            {Entry("evolvehero", {{"heroId", "Vanguard"}, {"cardsUsed", "0"}, {"currencySpent", "-9999"}}),
             Entry("upgradeslot",
                   {{"heroId", "Vanguard"}, {"slotId", "weaponId"}, {"boughtIndex", "7"}, {"paidSoft", "0"}})}));
    const json data = PlayerData(m_Token);
    // The same 1400 soft and 2 cards as when the client sends the right amounts; a currencySpent
    // of -9999 pays nothing in.
    EXPECT_EQ(data["wallet"]["soft"], 1400);
    EXPECT_EQ(data["cards"]["cards"]["Vanguard"], 2);
    EXPECT_EQ(reply.notes.size(), 4u) << "cardsUsed, currencySpent, boughtIndex and paidSoft differ from the tables";
}

TEST_F(GameBufferTest, UnreadableEntriesAreSkippedAndTheRestApplied)
{
    // Of the eight entries only the last one applies. The first four have the wrong shape, the
    // fifth names an unknown action, and Nobody is no known hero. The upgradeslot goes through
    // without boughtIndex and paidSoft, since those are compared with the tables but not needed.
    const json buffer =
        json::array({"evolvehero",
                     {{"Item1", 5}, {"Item2", json::object()}},
                     {{"Item1", "evolvehero"}},
                     {{"Item1", "evolvehero"}, {"Item2", "heroId=Vanguard"}},
                     Entry("launchmissiles", {{"heroId", "Vanguard"}}),
                     Entry("unlockhero", {{"heroId", "Warden"}, {"cardsUsed", "0"}, {"currencySpent", "0"}}),
                     Entry("evolvehero", {{"heroId", "Nobody"}}),
                     Entry("upgradeslot", {{"heroId", "Vanguard"}, {"slotId", "weaponId"}})});
    const GameReply reply = SendBuffer(m_Token, buffer);
    EXPECT_EQ(reply.body, json({{"id", 1}}));
    EXPECT_EQ(reply.notes.size(), 7u);
    const json data = PlayerData(m_Token);
    EXPECT_EQ(data["heroes"]["heroes"]["Vanguard"]["slots"]["0"], 1) << "the one readable entry applied";
    EXPECT_EQ(data["heroes"]["heroes"]["Vanguard"]["tier"], 1);
    EXPECT_FALSE(data["heroes"]["heroes"]["Warden"]["isUnlocked"]) << "unlockhero has no effect";
    EXPECT_FALSE(data["heroes"]["heroes"].contains("Nobody"));
}

TEST_F(GameBufferTest, AnUnreadableBufferIsSkippedWhole)
{
    const json before = PlayerData(m_Token);
    // Cut-off JSON, JSON that is not a list, empty text and no buffer at all each give one note.
    // The empty list sent at the end is readable and simply has nothing to apply.
    for (const Fields& fields : {Fields{{"buffer", "[{\"Item1\":\"evolvehero\","}}, Fields{{"buffer", "{}"}},
                                 Fields{{"buffer", ""}}, Fields{}})
    {
        const GameReply reply = Call("processbuffer", fields, m_Token);
        EXPECT_EQ(reply.body, json({{"id", 1}}));
        EXPECT_EQ(reply.notes.size(), 1u);
    }
    EXPECT_EQ(PlayerData(m_Token), before);
    EXPECT_EQ(SendBuffer(m_Token, json::array()).body, json({{"id", 1}}));
}

TEST_F(GameBufferTest, MalformedValuesAreNoOpsNotRefusals)
{
    struct Case
    {
        const char* name;
        json entry;
    };
    // 99999999999 does not fit a 32-bit int, whose highest value is 2147483647, and must be turned
    // down rather than wrapped into some other power.
    const Case cases[] = {
        {"PowerAsText", Entry("cacheheropower", {{"power", "strong"}, {"heroId", "Vanguard"}})},
        {"PowerBeyondInt", Entry("cacheheropower", {{"power", "99999999999"}, {"heroId", "Vanguard"}})},
        {"NoHeroId", Entry("evolvehero", {{"cardsUsed", "10"}, {"currencySpent", "500"}})},
        {"UnknownSlot", Entry("upgradeslot", {{"heroId", "Vanguard"}, {"slotId", "hatId"}})},
        {"UnknownNanobot", Entry("usenanobot", {{"nanoBotId", "nanobot9"}, {"heroId", "Vanguard"}})},
    };
    const json before = PlayerData(m_Token);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GameReply reply = SendBuffer(m_Token, json::array({c.entry}));
        EXPECT_EQ(reply.body, json({{"id", 1}}));
        EXPECT_FALSE(reply.notes.empty());
    }
    EXPECT_EQ(PlayerData(m_Token), before);

    static_cast<void>(
        SendBuffer(m_Token, json::array({Entry("cacheheropower", {{"power", 321}, {"heroId", "Vanguard"}})})));
    EXPECT_EQ(Hero("Vanguard")["power"], 321) << "a number where text was expected is read all the same";
}

TEST_F(GameBufferTest, AListOrObjectWhereAFieldValueBelongsIsMalformedAndNeverBreaksTheServer)
{
    // Written out by hand: a value this deep is what a hostile client could send inside the 1 MiB body.
    constexpr std::size_t Depth = 200'000;
    // Two runs of 200,000 brackets make 400,000 bytes, which stays under 1 MiB (1,048,576).
    const std::string deep = std::string(Depth, '[') + std::string(Depth, ']');
    const json before = PlayerData(m_Token);
    for (const std::string& power : {deep, std::string(R"({"value": 900})"), std::string("[900]")})
    {
        SCOPED_TRACE(power.substr(0, 16));
        // power goes in without quotes, so it is a real list or object in the JSON; the 900 inside
        // must not be dug out and used.
        const std::string buffer =
            R"([{"Item1": "cacheheropower", "Item2": {"heroId": "Vanguard", "power": )" + power + "}}]";
        const GameReply reply = Call("processbuffer", {{"buffer", buffer}}, m_Token);
        EXPECT_EQ(reply.body, json({{"id", 1}}));
        EXPECT_FALSE(reply.notes.empty());
    }
    EXPECT_EQ(PlayerData(m_Token), before);
}

TEST_F(GameBufferTest, AHeroWithoutARecordIsGivenTheDefaultRecord)
{
    std::string error;
    json record = *m_Service->GetAccountRecord("p-000001");
    record["heroes"]["heroes"].erase("Bulwark");
    ASSERT_TRUE(m_Service->PutAccountRecord("p-000001", record, error)) << error;

    static_cast<void>(
        SendBuffer(m_Token, json::array({Entry("cacheheropower", {{"power", "900"}, {"heroId", "Bulwark"}})})));
    // Unlike the hero records of a new account, the default one has an empty slots object. The
    // power is the 900 just sent, so the entry that found no record is still applied to the one
    // made for it.
    const json expected = {{"slots", json::object()}, {"levelIndex", 0}, {"experience", 0}, {"tier", 1}, {"power", 900},
                           {"isUnlocked", false}};
    EXPECT_EQ(Hero("Bulwark"), expected);
}

} // namespace
