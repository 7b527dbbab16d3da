/*
 * Checks how reward records become reward objects, how these sort for the screen, what claiming
 * them changes in the player's data, and what a mission previews from its reward sets. The fixture
 * writes heroes, missions and reward sets, then starts a game whose parser the tests feed with
 * hand-made records. Converting a record and claiming its reward are separate steps: the data on
 * the device changes at the claim. The faulty inputs are kinds the game cannot turn into a reward,
 * unknown ids and unreadable cells, and each test looks in the captured log for the errors they
 * leave.
 */
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/NanobotManager.h"
#include "progression/NanobotsData.h"
#include "progression/PlayerLevelData.h"
#include "progression/PlayerLevelManager.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/missions/Mission.h"
#include "progression/missions/MissionManager.h"
#include "progression/rewards/DatabaseReward.h"
#include "progression/rewards/GameRewardParsing.h"
#include "tests/progression/HeroTestContent.h"
#include "tests/progression/MissionTestContent.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{

using zentu::RewardType;

// Takes the kind as the enum but stores its number, so a test can also build a record of a kind
// the enum does not name, such as 9.
zentu::DatabaseReward Record(RewardType type, int amount, std::string param = {})
{
    return {static_cast<std::int32_t>(type), amount, std::move(param)};
}

// What the screen would show of a list: kind number, param and sort order, or the preview's range.
std::vector<std::string> Described(const zentu::GameRewardList& rewards, bool withRange = false)
{
    // A preview line reads "4:IronAssaultRifle:9 0..1": kind 4, the param, sort order 9 and a
    // range from 0 to 1. Without the range it ends after the sort order.
    std::vector<std::string> lines;
    for (const auto& reward : rewards)
    {
        std::string line = std::to_string(static_cast<int>(reward->rewardType())) + ":" + reward->param + ":" +
                           std::to_string(reward->sortOrderForGui);
        if (withRange)
            line += " " + std::to_string(reward->minNumberForGui) + ".." + std::to_string(reward->maxNumberForGui);
        lines.push_back(line);
    }
    return lines;
}

// A game with Vanguard, its cards and items, whose missions 1 to 5 preview the reward sets "none", "soft",
// "chances", "unreadable" and one the table lacks.
class RewardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The content has to be complete before the game is started from it further down.
        tests::WriteHeroContent(m_Content, {{.id = "Vanguard"}});
        tests::WriteMissionContent(
            m_Content,
            {{.id = 1, .rewardSet = "none"},
             {.id = 2, .rewardSet = "soft"},
             {.id = 3, .rewardSet = "chances"},
             {.id = 4, .rewardSet = "unreadable"},
             {.id = 5, .rewardSet = "missing"}},
            {{"none", 0, 0, "", ""},
             {"soft", 50, 80, "", ""},
             {"chances", 0, 0, R"({"IronAssaultRifle": 0.25, "Vanguard": 1, "GoldAssaultRifle": 0})",
              R"({"nanobot2": 0.5})"},
             {"unreadable", 10, 20, "{not json", R"({"nanobot1": "many"})"}});
        m_Game = tests::StartedGameWithMissions(
            m_Http, m_Device, m_Content.Resources(),
            {{"missions", tests::MissionStars({})},
             {"energy", {{"amount", 10}, {"next", 1735689600 + 300}}},
             {"heroes", {{"heroes", {{"Vanguard", tests::HeroRecord(1, 0, 0, 0, 100)}}}}}});
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the game
        // without a null check.
        ASSERT_NE(m_Game, nullptr);
    }

    zentu::GameRewardParsing& Parsing() { return m_Game->Rewards(); }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    std::unique_ptr<tests::ProgressionGame> m_Game;
};

TEST_F(RewardTest, TheReplysRewardsComeInReplyOrderWithoutKindsTheGameLacksAndSortForTheScreen)
{
    // Seven records give five rewards. Material and kind 9 are dropped with an error each, while a
    // card with an unknown id stays in the list and gets the sort order 999, behind the others.
    zentu::GameRewardList rewards = Parsing().ConvertToGameRewards(
        {Record(RewardType::Soft, 120), Record(RewardType::Card, 2, "GoldAssaultRifle"),
         Record(RewardType::NanoBot, 1, "nanobot3"), Record(RewardType::Material, 5),
         Record(static_cast<RewardType>(9), 1, "x"), Record(RewardType::Card, 1, "Vanguard"),
         Record(RewardType::Card, 1, "NoSuchCard")});
    EXPECT_EQ(Described(rewards), (std::vector<std::string>{"1::30", "4:GoldAssaultRifle:6", "5:nanobot3:20",
                                                            "4:Vanguard:1", "4:NoSuchCard:999"}));
    EXPECT_TRUE(m_Log.ContainsError("Didn't parsed reward Material with amount 5 and param "));
    EXPECT_TRUE(m_Log.ContainsError("Didn't parsed reward 9 with amount 1 and param x"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Parsing card reward GoldAssaultRifle x2"));
    const auto unknownBot = Parsing().ConvertToGameReward(Record(RewardType::NanoBot, 1, "nanobot7"));
    // Checked as a pointer first, because the cast to a reference below throws when the type does
    // not match.
    ASSERT_NE(dynamic_cast<zentu::GameRewardNanoBot*>(unknownBot.get()), nullptr);
    EXPECT_EQ(dynamic_cast<zentu::GameRewardNanoBot&>(*unknownBot).id, zentu::Nanobot::Id1)
        << "an id the game does not know shows as the first kind";

    // Sorts the list in place by rising sort order: 1 for the hero card, 6 for the gold card, 20
    // for the nanobot, 30 for soft currency and 999 for the unknown card.
    zentu::GameRewardParsing::SortRewards(rewards);
    EXPECT_EQ(Described(rewards), (std::vector<std::string>{"4:Vanguard:1", "4:GoldAssaultRifle:6", "5:nanobot3:20",
                                                            "1::30", "4:NoSuchCard:999"}))
        << "hero cards, item cards by grade, nanobots, soft currency, the rest";
}

TEST_F(RewardTest, EveryKindIsAppliedToTheDataOnTheDeviceAtEachClaim)
{
    zentu::GameRewardList rewards = Parsing().ConvertToGameRewards(
        {Record(RewardType::Soft, 120), Record(RewardType::Hard, 5), Record(RewardType::PlayerExperience, 150),
         Record(RewardType::HeroExperience, 40, "Vanguard"), Record(RewardType::Card, 2, "IronAssaultRifle"),
         Record(RewardType::NanoBot, 1, "nanobot3"), Record(RewardType::Energy, 4),
         Record(RewardType::HeroExperience, 40, "Nobody")});
    // The experience for the hero Nobody is converted like the rest, so the count is eight. That
    // the roster lacks him shows as a logged error and does not stop the other rewards.
    ASSERT_EQ(rewards.size(), 8u);
    for (const auto& reward : rewards)
        reward->ClaimRewardLocaly();
    // The expected numbers include what the game started with: 100 soft currency + 120 = 220, 4
    // hard + 5 = 9, and the fixture's 10 energy + 4 = 14.
    EXPECT_EQ(m_Game->Wallet().data()->softCurrency(), 220);
    EXPECT_EQ(m_Game->Wallet().data()->hardCurrency(), 9);
    EXPECT_EQ(m_Game->Level().data()->levelNumber(), 2) << "150 passes the 100 of level 1";
    EXPECT_EQ(m_Game->Heroes().GetHero("Vanguard")->experience(), 40);
    EXPECT_EQ(m_Game->Cards().data()->GetCardAmount("IronAssaultRifle"), 2);
    EXPECT_EQ(m_Game->Nanobots().data()->GetNanobotCount(zentu::Nanobot::Id3), 1);
    EXPECT_EQ(m_Game->Energy().data()->energyNumber(), 14);
    EXPECT_TRUE(m_Log.ContainsError("#HeroManager# There is no such hero with id Nobody"));

    // The list was never sorted here, so its front is still the soft currency of the first record:
    // 220 + 120 = 340. A reward keeps no mark that it was claimed.
    rewards.front()->ClaimRewardLocaly();
    EXPECT_EQ(m_Game->Wallet().data()->softCurrency(), 340) << "claiming once is the caller's part";
}

TEST_F(RewardTest, AMissionPreviewsItsRewardSetsRangesSorted)
{
    struct Preview
    {
        int missionId;
        std::vector<std::string> rewards;
    };
    // A chance of 1 previews as 1..1, a chance between 0 and 1 as 0..1, and a chance of 0 is left
    // out, as is a soft range of 0 to 0. Mission 3 therefore shows two cards and a nanobot, sorted
    // 1, 9, 20. In mission 4 both drop cells fail but the soft range 10..20 remains, and the set
    // missing from the table gives mission 5 an empty list.
    for (const Preview& expected :
         {Preview{1, {}}, Preview{2, {"1::30 50..80"}},
          Preview{3, {"4:Vanguard:1 1..1", "4:IronAssaultRifle:9 0..1", "5:nanobot2:20 0..1"}},
          Preview{4, {"1::30 10..20"}}, Preview{5, {}}})
    {
        SCOPED_TRACE("mission " + std::to_string(expected.missionId));
        const zentu::Mission* mission = m_Game->Missions().GetMission(expected.missionId);
        ASSERT_NE(mission, nullptr);
        EXPECT_EQ(Described(mission->normalRewards(), true), expected.rewards);
        EXPECT_TRUE(mission->hardRewards().empty()) << "reward2 has nothing";
    }
    // The cards cell is no JSON at all, while the bots cell is valid JSON with a word in place of
    // a number. Each is reported for itself.
    EXPECT_TRUE(m_Log.ContainsError("The reward set unreadable has an unreadable cards cell"));
    EXPECT_TRUE(m_Log.ContainsError("The reward set unreadable has an unreadable bots cell"));
}

} // namespace
