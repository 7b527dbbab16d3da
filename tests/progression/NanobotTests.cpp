/*
 * Checks the nanobot stock of a started game that talks to a fake HTTP client. Each test calls
 * Start with a map of counts, spends or adds nanobots, then reads back the stock, the hero and the
 * actions waiting to be sent. An accepted use takes one off the count, gives the hero its table
 * experience and buffers one action, while a refused use or a reward buffers nothing.
 */
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/NanobotManager.h"
#include "progression/NanobotsData.h"
#include "tests/progression/HeroTestContent.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Fields = std::vector<std::pair<std::string, std::string>>;

// A game with Vanguard (100 experience leaves level 1) whose download gave these nanobots, or a record without a
// map when nanobots is null. The table gives nanobot1 50, nanobot2 40, nanobot3 400 and nothing for nanobot4.
class NanobotTest : public ::testing::Test
{
protected:
    // Must run before Data or Vanguard is called, since both dereference the game created here.
    // The hero content is written first because the game is started from it.
    void Start(const nlohmann::json& nanobots, int experience = 0)
    {
        tests::WriteHeroContent(m_Content, {{.id = "Vanguard"}});
        nlohmann::json record = nlohmann::json::object();
        if (!nanobots.is_null())
            record["nanoBots"] = nanobots;
        m_Game =
            tests::StartedGame(m_Http, m_Device, m_Content.Resources(),
                               {{"nanoBots", record},
                                {"heroes", {{"heroes", {{"Vanguard", tests::HeroRecord(1, 0, 0, experience, 100)}}}}}});
        ASSERT_NE(m_Game, nullptr);
    }

    zentu::NanobotsData& Data() { return *m_Game->Nanobots().data(); }
    zentu::Hero& Vanguard() { return *m_Game->Heroes().GetHero("Vanguard"); }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    // Declared last so that it is destroyed first, before the content, device and HTTP client it
    // was started with.
    std::unique_ptr<tests::ProgressionGame> m_Game;
};

TEST_F(NanobotTest, AUseSpendsOneGivesItsExperienceAndIsBufferedWithTheLevelUpFlag)
{
    // From 70 the first use reaches 110, which is level 2 with 10 left over, so its flag is True.
    // The second only brings 10 to 50, so its flag is False.
    Start({{"nanobot2", 3}, {"nanobot3", 1}}, 70);
    std::vector<bool> dataChanged;
    Vanguard().HeroDataChanged().Add([&](bool background) { dataChanged.push_back(background); });
    EXPECT_EQ(Data().GetNanobotCount(zentu::Nanobot::Id2), 3);
    EXPECT_EQ(Data().GetXpReward(zentu::Nanobot::Id2), 40);
    EXPECT_EQ(Data().TotalNanobotXP(), 3 * 40 + 400);

    ASSERT_TRUE(Data().UseNanobot(zentu::Nanobot::Id2, Vanguard()));
    EXPECT_EQ(Data().GetNanobotCount(zentu::Nanobot::Id2), 2);
    EXPECT_EQ(Vanguard().level(), 2) << "70 + 40 passes the 100 of level 1";
    EXPECT_EQ(Vanguard().experience(), 10);
    ASSERT_TRUE(Data().UseNanobot(zentu::Nanobot::Id2, Vanguard()));
    EXPECT_EQ(dataChanged, (std::vector<bool>{true, true})) << "nanobots play out in the background";

    EXPECT_EQ(
        tests::WaitingActions(*m_Game),
        (std::vector<tests::BufferedAction>{
            {"usenanobot", Fields{{"nanoBotId", "nanobot2"}, {"heroId", "Vanguard"}, {"clientLeveledUp", "True"}}},
            {"usenanobot", Fields{{"nanoBotId", "nanobot2"}, {"heroId", "Vanguard"}, {"clientLeveledUp", "False"}}}}));
}

TEST_F(NanobotTest, WithoutOneOfTheKindNothingChangesAndNothingIsSent)
{
    // An absent kind and a kind with a count of 0 must be refused alike.
    Start({{"nanobot2", 3}, {"nanobot3", 0}});
    EXPECT_FALSE(Data().UseNanobot(zentu::Nanobot::Id1, Vanguard())) << "no entry";
    EXPECT_FALSE(Data().UseNanobot(zentu::Nanobot::Id3, Vanguard())) << "none left";
    EXPECT_EQ(Vanguard().experience(), 0);
    EXPECT_EQ(Data().GetNanobotCount(zentu::Nanobot::Id2), 3);
    EXPECT_TRUE(tests::WaitingActions(*m_Game).empty());
}

TEST_F(NanobotTest, AKindWithoutATableRowStillSpendsItsNanobotAndIsSent)
{
    Start({{"nanobot4", 1}});
    ASSERT_TRUE(Data().UseNanobot(zentu::Nanobot::Id4, Vanguard()));
    EXPECT_EQ(Data().GetNanobotCount(zentu::Nanobot::Id4), 0);
    EXPECT_EQ(Vanguard().experience(), 0);
    EXPECT_EQ(tests::WaitingActions(*m_Game).size(), 1u);
}

TEST_F(NanobotTest, ARewardAddsToARecordWithoutAMapAndSendsNothing)
{
    Start(nullptr);
    EXPECT_EQ(Data().GetNanobotCount(zentu::Nanobot::Id3), 0);
    EXPECT_EQ(Data().TotalNanobotXP(), 0);
    // The first Add has to create the entry and the second sums onto it: 2 + 1 = 3.
    Data().Add("nanobot3", 2);
    Data().Add("nanobot3", 1);
    EXPECT_EQ(Data().GetNanobotCount(zentu::Nanobot::Id3), 3);
    EXPECT_TRUE(tests::WaitingActions(*m_Game).empty());
}

TEST_F(NanobotTest, AnIdOutsideTheFourCountsAsTheFirstKindWhenItComesFirst)
{
    // A JSON object keeps its keys sorted, so nanobot0 is met before nanobot1 and its 7 is the
    // count read, not 2 or the sum 9.
    Start({{"nanobot0", 7}, {"nanobot1", 2}});
    EXPECT_EQ(Data().GetNanobotCount(zentu::Nanobot::Id1), 7) << "an id of no kind counts as the first";
    EXPECT_EQ(zentu::NanobotsData::Convert("nanobot4"), zentu::Nanobot::Id4);
    // Matching is case-sensitive: the capital N makes this an unknown id, which falls back to Id1.
    EXPECT_EQ(zentu::NanobotsData::Convert("Nanobot4"), zentu::Nanobot::Id1);
}

} // namespace
