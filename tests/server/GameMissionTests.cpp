/*
 * Plays missions through the service's creategame and endgame calls and checks both the replies
 * and what the account holds afterwards. SetUp registers a guest, and the two call helpers send
 * that guest's token along. Tests move m_Now to cross refill periods and the repeat windows, 15
 * seconds for creategame and two minutes for endgame, then read the account back through
 * PlayerData or Progress. An account has one open game: creategame charges energy and opens it,
 * endgame settles it, and a newer creategame replaces it.
 */
#include "server/GameService.h"

#include "tests/server/fixtures/GameServiceFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace
{

using nlohmann::json;
using tests::server::Fields;
using zentu::server::GameReply;

// The fixture's missions: 1 and 2 form district 1-1 (energy 3 each), 3 and 4 district 1-2 (energy 4), 5 is world 2;
// Energy: Max 30, RefillTime 300, hard missions cost twice.
class GameMissionTest : public tests::server::GameServiceFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because RegisterGuest needs the service that it prepares.
        GameServiceFixture::SetUp();
        m_Token = RegisterGuest();
    }

    // The fields travel as text, so the difficulty is the word "True" or "False" and not a bool. A
    // mission id can be passed in the same raw form as a client would send it.
    GameReply CreateGame(const std::string& missionId, const std::string& isHard = "False")
    {
        return Call("creategame", {{"missionId", missionId}, {"isHard", isHard}}, m_Token);
    }

    GameReply EndGame(const std::string& missionId, const std::string& isWin, const std::string& isHard = "False")
    {
        return Call("endgame", {{"missionId", missionId}, {"isWin", isWin}, {"isHard", isHard}}, m_Token);
    }

    // Adds up the amounts of one reward type, since a type may occur several times with different
    // params. The tests below tie 1 to soft currency, 2 to player experience, 4 to cards, 5 to
    // nanobots and 6 to hard currency; types without an item id carry an empty param. Each reward
    // must have all three members, because operator[] on a const json does not add a missing key.
    static int Sum(const json& rewards, int type, const std::string& param = "")
    {
        int total = 0;
        for (const json& reward : rewards)
        {
            if (reward["type"] == type && reward["param"] == param)
                total += reward["amount"].get<int>();
        }
        return total;
    }

    // Has to be replaced after a service Reset, as the reseeding test does by registering again.
    std::string m_Token;
};

TEST_F(GameMissionTest, CreateGameChargesTheMissionAndSendsTheWholeEnergyRecord)
{
    const GameReply reply = CreateGame("1");
    const json expected = {
        {"id", 1}, {"energyCost", 3}, {"energy", {{"amount", 27}, {"next", m_Now + 300}}}, {"time", {{"time", m_Now}}}};
    EXPECT_EQ(json(reply.body), expected);
    EXPECT_EQ(PlayerData(m_Token)["energy"], expected["energy"]);

    // Mission 3 costs 4, doubled to 8 by hard mode, so 27 falls to 19. The refill moment was set
    // by the first charge 20 seconds earlier and must not move with the second.
    m_Now += 20;
    EXPECT_EQ(CreateGame("3", "True").body["energyCost"], 8) << "hard mode costs the coefficient times more";
    EXPECT_EQ(PlayerData(m_Token)["energy"], json({{"amount", 19}, {"next", m_Now - 20 + 300}}))
        << "a running refill period keeps its end";
}

TEST_F(GameMissionTest, EnergyRegeneratesBetweenDownloads)
{
    const std::int64_t start = m_Now;
    static_cast<void>(CreateGame("5", "True"));
    // The hard game cost 10 and left 20. Units arrived at start + 300 and start + 600, which gives
    // 22, and the next one is due at start + 900.
    m_Now = start + 650;
    EXPECT_EQ(PlayerData(m_Token)["energy"], json({{"amount", 22}, {"next", start + 900}}));
    // The missing eight units arrive from start + 900 to start + 900 + 7 x 300, which is exactly
    // start + 3000. The stock is full at that second, and a full stock has next -1.
    m_Now = start + 3000;
    EXPECT_EQ(PlayerData(m_Token)["energy"], json({{"amount", 30}, {"next", -1}}));
}

TEST_F(GameMissionTest, ShortOfEnergyTheMissionStillStartsWithWhatIsThere)
{
    std::string error;
    // Overwrites the energy of the account that SetUp registered. Two units are less than mission
    // 1's cost of 3, and the refill moment lies ahead, so no unit arrives before the charge.
    ASSERT_TRUE(m_Service->PutAccountRecord("p-000001", {{"energy", {{"amount", 2}, {"next", m_Now + 100}}}}, error));
    const GameReply reply = CreateGame("1");
    EXPECT_EQ(reply.body["id"], 1);
    EXPECT_EQ(reply.body["energyCost"], 2);
    EXPECT_EQ(reply.body["energy"], json({{"amount", 0}, {"next", m_Now + 100}}));
    EXPECT_FALSE(reply.notes.empty());
}

TEST_F(GameMissionTest, MalformedFieldsAreReadByTheRulesAndNeverRefused)
{
    struct Case
    {
        const char* name;
        Fields fields;
        int expectedCost;
    };
    // An id that is no known mission costs 0 and still opens a game. An unreadable isHard counts
    // as normal mode, so mission 1 then costs 3.
    const Case cases[] = {
        {"TextMissionId", {{"missionId", "first"}, {"isHard", "False"}}, 0},
        {"HugeMissionId", {{"missionId", "99999999999999999999"}, {"isHard", "False"}}, 0},
        {"EmptyMissionId", {{"missionId", ""}, {"isHard", "False"}}, 0},
        {"NoFieldsAtAll", {}, 0},
        {"UnknownMission", {{"missionId", "77"}, {"isHard", "True"}}, 0},
        {"NegativeMission", {{"missionId", "-1"}, {"isHard", "False"}}, 0},
        {"BadBooleanReadsFalse", {{"missionId", "1"}, {"isHard", "maybe"}}, 3},
        {"BooleanInAnyCase", {{"missionId", "1"}, {"isHard", "tRUE"}}, 6},
        {"SignedDecimal", {{"missionId", "+1"}, {"isHard", "false"}}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Steps past the 15 second window, so that a case cannot be answered with the stored reply
        // of the one before.
        m_Now += 100;
        const GameReply created = Call("creategame", c.fields, m_Token);
        EXPECT_EQ(created.httpStatus, 200);
        EXPECT_EQ(created.body["id"], 1);
        EXPECT_EQ(created.body["energyCost"], c.expectedCost);
        // None of the cases carries isWin, so endgame is also tested with that field absent.
        const GameReply ended = Call("endgame", c.fields, m_Token);
        EXPECT_EQ(ended.body["id"], 1) << ended.body.dump();
        EXPECT_TRUE(ended.body["rewards"].is_array());
        // Refills the stock, so that the cost a case sees does not depend on the cases before it.
        std::string error;
        ASSERT_TRUE(m_Service->PutAccountRecord("p-000001", {{"energy", {{"amount", 30}, {"next", -1}}}}, error));
    }
}

TEST_F(GameMissionTest, ARepeatedCreateGameWithinFifteenSecondsIsNotChargedAgain)
{
    const GameReply first = CreateGame("1");
    m_Now += 14;
    EXPECT_EQ(CreateGame("1").body.dump(), first.body.dump())
        << "the stored reply as first sent, id first and its server time included";
    EXPECT_EQ(PlayerData(m_Token)["energy"]["amount"], 27);

    // This is 15 seconds after the first call but one second after the repeat. The charge shows
    // that a repeat does not extend the window.
    m_Now += 1;
    EXPECT_EQ(CreateGame("1").body["energy"]["amount"], 24) << "15 s later it is a new game";
    m_Now += 1;
    EXPECT_EQ(CreateGame("1", "True").body["energy"]["amount"], 18) << "another difficulty is a new game";
}

TEST_F(GameMissionTest, ANewCreateGameAbandonsTheOpenGameWithoutRewards)
{
    static_cast<void>(CreateGame("1"));
    static_cast<void>(CreateGame("2"));
    // Game 2 has replaced game 1, so this result matches no open game: it yields a note and no
    // rewards, and it must leave game 2 open for the last check.
    const GameReply ended = EndGame("1", "True");
    EXPECT_EQ(ended.body, json({{"id", 1}, {"rewards", json::array()}}));
    EXPECT_FALSE(ended.notes.empty());
    EXPECT_EQ(PlayerData(m_Token)["missions"]["missionData"], json::object());
    EXPECT_FALSE(EndGame("2", "True").body["rewards"].empty()) << "the newer game is still open";
}

TEST_F(GameMissionTest, AWinGrantsTheListedRewardsAtOnceAndSetsStars)
{
    const json before = PlayerData(m_Token);
    static_cast<void>(CreateGame("1"));
    const GameReply ended = EndGame("1", "True");
    const json& rewards = ended.body["rewards"];
    ASSERT_GE(rewards.size(), 4u) << ended.body.dump();
    // rfind with position 0 tests for a prefix. The raw text is needed because nlohmann::json
    // sorts members by key, which would hide that type is sent before amount.
    EXPECT_EQ(ended.body.dump().rfind(R"({"id":1,"rewards":[{"type":1,"amount":)", 0), 0u)
        << "members in the order of the wire layout: " << ended.body.dump();
    EXPECT_EQ(rewards[0]["type"], 1);
    EXPECT_EQ(rewards[1], json({{"type", 2}, {"amount", 50}, {"param", ""}}));

    const json after = PlayerData(m_Token);
    EXPECT_EQ(after["wallet"]["soft"], before["wallet"]["soft"].get<int>() + Sum(rewards, 1));
    // The 50 experience stays below the 100 that level index 0 asks for, so the level does not
    // change.
    EXPECT_EQ(after["player"], json({{"level", 0}, {"levelXp", 50}}));
    EXPECT_EQ(after["cards"]["cards"]["IronAssaultRifle"], 2 + Sum(rewards, 4, "IronAssaultRifle"));
    EXPECT_EQ(after["nanoBots"]["nanoBots"]["nanobot1"], 3 + Sum(rewards, 5, "nanobot1"));
    EXPECT_EQ(after["missions"]["missionData"], json({{"1", {{"normalStars", 3}, {"hardStars", 0}}}}));
    for (const json& reward : rewards)
    {
        EXPECT_GT(reward["amount"], 0);
        EXPECT_TRUE(reward["type"] == 1 || reward["type"] == 2 || reward["type"] == 4 || reward["type"] == 5)
            << reward.dump();
    }
}

TEST_F(GameMissionTest, ARepeatedEndGameWithinTwoMinutesGrantsOnce)
{
    static_cast<void>(CreateGame("1"));
    const GameReply first = EndGame("1", "True");
    const json granted = Progress(m_Token);

    m_Now += 119;
    EXPECT_EQ(EndGame("1", "True").body.dump(), first.body.dump());
    EXPECT_EQ(Progress(m_Token), granted) << "the repeat granted nothing";
    // The first endgame closed the game, so a call that is not taken for a repeat finds nothing to
    // settle and gets an empty list.
    EXPECT_EQ(EndGame("1", "False").body["rewards"], json::array()) << "another result is no repeat";

    m_Now += 1;
    EXPECT_EQ(EndGame("1", "True").body["rewards"], json::array()) << "two minutes later it is no repeat";
    EXPECT_EQ(Progress(m_Token), granted);
}

TEST_F(GameMissionTest, ReseedingRepeatsTheRewardsOfTheSameGames)
{
    // Plays mission 1 twice, so the comparison covers a replay as well as first clears. The 20
    // second steps keep the creategame calls outside the repeat window.
    const auto playThree = [this] {
        json rewards = json::array();
        for (const char* missionId : {"1", "2", "1"})
        {
            m_Now += 20;
            static_cast<void>(CreateGame(missionId));
            rewards.push_back(json(EndGame(missionId, "True").body["rewards"]));
        }
        return rewards;
    };
    m_Service->SetSeed(31);
    const json first = playThree();
    std::string error;
    // Reset makes the missions first clears again, which the comparison needs. The clock is not
    // turned back, so equal rewards also show that the rolls do not depend on the time.
    ASSERT_TRUE(m_Service->Reset(error)) << error;
    m_Token = RegisterGuest();
    // In both runs the seed is set after the guest is registered, so the games start from the same
    // point of the random sequence.
    m_Service->SetSeed(31);
    EXPECT_EQ(playThree(), first);
}

TEST_F(GameMissionTest, EndGameWithoutAGameGivesNothing)
{
    const json before = PlayerData(m_Token);
    const GameReply ended = EndGame("1", "True");
    EXPECT_EQ(ended.body, json({{"id", 1}, {"rewards", json::array()}}));
    EXPECT_EQ(PlayerData(m_Token), before);
}

TEST_F(GameMissionTest, AReplayIsRewardedAsAReplay)
{
    static_cast<void>(CreateGame("1"));
    static_cast<void>(EndGame("1", "True"));
    // Goes past both repeat windows, so this is a new game and not a stored reply.
    m_Now += 200;
    static_cast<void>(CreateGame("1"));
    const GameReply replay = EndGame("1", "True");
    EXPECT_EQ(Sum(replay.body["rewards"], 2), 25) << "half the first clear's 50";
    // Half of reward1's highest soft amount: 85 / 2 = 42 in whole numbers.
    EXPECT_LE(Sum(replay.body["rewards"], 1), 42);
}

TEST_F(GameMissionTest, ALossKeepsTheStarsAndGivesTheLossReward)
{
    static_cast<void>(CreateGame("2", "True"));
    const GameReply lost = EndGame("2", "False", "True");
    EXPECT_EQ(json(lost.body["rewards"]),
              json::array({{{"type", 1}, {"amount", 40}, {"param", ""}}, {{"type", 2}, {"amount", 10}, {"param", ""}}}))
        << "a quarter of reward5's softMin 160, and 10 experience";
    EXPECT_EQ(PlayerData(m_Token)["missions"]["missionData"], json::object());
}

TEST_F(GameMissionTest, AHardWinSetsHardStarsAndADistrictFinaleGivesHardCurrency)
{
    static_cast<void>(CreateGame("2", "True"));
    const GameReply won = EndGame("2", "True", "True");
    EXPECT_EQ(Sum(won.body["rewards"], 6), 10);
    const json data = PlayerData(m_Token);
    // The account starts with 20 hard currency, and the finale adds 10 in hard mode.
    EXPECT_EQ(data["wallet"]["hard"], 30);
    EXPECT_EQ(data["missions"]["missionData"], json({{"2", {{"normalStars", 0}, {"hardStars", 3}}}}));
}

TEST_F(GameMissionTest, EachDifficultyHasItsOwnFirstClear)
{
    static_cast<void>(CreateGame("2"));
    static_cast<void>(EndGame("2", "True"));
    m_Now += 20;
    static_cast<void>(CreateGame("2", "True"));
    const GameReply hard = EndGame("2", "True", "True");
    EXPECT_EQ(Sum(hard.body["rewards"], 2), 120) << "full hard-mode experience: the hard stars were 0";
    EXPECT_EQ(Sum(hard.body["rewards"], 6), 10) << "the first hard clear of a district's last mission";
    EXPECT_EQ(PlayerData(m_Token)["missions"]["missionData"], json({{"2", {{"normalStars", 3}, {"hardStars", 3}}}}));

    m_Now += 20;
    static_cast<void>(CreateGame("2"));
    // The last normal win is only 40 seconds old, inside the endgame window, yet the newly opened
    // game is settled: the reward is 30 and not the earlier 60.
    const GameReply replay = EndGame("2", "True");
    EXPECT_EQ(Sum(replay.body["rewards"], 2), 30) << "the normal mode was cleared before: a replay";
    EXPECT_EQ(Sum(replay.body["rewards"], 6), 0);
}

TEST_F(GameMissionTest, TheDifficultyTheGameWasOpenedWithCounts)
{
    static_cast<void>(CreateGame("1"));
    // The client reports hard mode for a game opened in normal mode. Experience and stars follow
    // the stored game, so a client cannot raise its reward this way.
    const GameReply ended = EndGame("1", "True", "True");
    EXPECT_EQ(Sum(ended.body["rewards"], 2), 50) << "normal-mode experience for a normal start";
    EXPECT_EQ(PlayerData(m_Token)["missions"]["missionData"], json({{"1", {{"normalStars", 3}, {"hardStars", 0}}}}));
}

TEST_F(GameMissionTest, LockedMissionsArePlayedAndRewardedLikeAnyOther)
{
    static_cast<void>(CreateGame("5"));
    const GameReply ended = EndGame("5", "True");
    EXPECT_EQ(Sum(ended.body["rewards"], 2), 90) << "50 + 10 x 4, though mission 4 was never won";
    EXPECT_EQ(Sum(ended.body["rewards"], 6), 5) << "mission 5 is the last of its district";
}

} // namespace
