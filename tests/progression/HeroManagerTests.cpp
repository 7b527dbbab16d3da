/*
 * Checks how the hero manager orders heroes, fills a squad and handles an unknown id. A test
 * describes a roster in short form; the fixture turns it into a hero table and a matching
 * downloaded record, starts a game on them, and the test compares the manager's answer as a list
 * of hero ids. Strength differs by weapon index alone, so the expected order can be worked out by
 * hand.
 */
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "tests/progression/HeroTestContent.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// One hero of a case's roster: its class word, whether its row unlocks it, the stored unlock flag and its rifle's
// bought index, which sets its power (100 + 20 per level; armor and ability never count).
struct RosterHero
{
    const char* id;
    const char* classType;
    // By index, the powers are 100 for 0, 120 for 1, 140 for 2, 160 for 3 and 180 for 4.
    int weaponIndex = 0;
    bool rowUnlocked = true;
    // A stored true keeps a hero out of the squad even when its row unlocks it, as Flagged shows
    // in the cases below; with false the row decides.
    bool storedFlag = false;
};

class RosterTest : public ::testing::Test
{
protected:
    // Builds the table row and the record of each hero side by side. Ids within a roster have to
    // differ, since the records are keyed by id and a repeated one would overwrite the earlier.
    void Start(const std::vector<RosterHero>& roster)
    {
        std::vector<tests::TestHero> rows;
        nlohmann::json records = nlohmann::json::object();
        for (const RosterHero& hero : roster)
        {
            // Tier 9 lies above the tier 1 given to the records, so armor and ability stay locked
            // and add no power.
            rows.push_back({.id = hero.id,
                            .classType = hero.classType,
                            .unlocked = hero.rowUnlocked,
                            .armorUnlockTier = 9,
                            .abilityUnlockTier = 9});
            records[hero.id] =
                tests::HeroRecord(1, hero.weaponIndex, 0, 0, 100 + 20 * hero.weaponIndex, hero.storedFlag);
        }
        // The table has to be written before the game is started on this content.
        tests::WriteHeroContent(m_Content, rows);
        m_Game = tests::StartedGame(m_Http, m_Device, m_Content.Resources(), {{"heroes", {{"heroes", records}}}});
        ASSERT_NE(m_Game, nullptr);
    }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    std::unique_ptr<tests::ProgressionGame> m_Game;
};

struct SquadCase
{
    const char* name;
    std::vector<RosterHero> roster;
    zentu::WeaponType leaderType;
    // One bit for each admitted weapon type. The leader's own type need not be in it: a sniper can
    // lead under a mask of assault only.
    std::int32_t wingmanMask;
    // Empty when no leader can be found, whatever wingmen the roster has.
    std::vector<std::string> squad; // leader first
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of SquadCase.
// A failure then shows the case by its name.
void PrintTo(const SquadCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class AutoSquadTest : public RosterTest, public ::testing::WithParamInterface<SquadCase>
{
};

TEST_P(AutoSquadTest, TheLeaderIsTheStrongestOfItsClassAndTheWingmenTheTwoStrongestInTheMaskWeakerFirst)
{
    const SquadCase& c = GetParam();
    Start(c.roster);
    EXPECT_EQ(tests::HeroIds(m_Game->Heroes().GetAutoFillHeroes(c.leaderType, c.wingmanMask)), c.squad);
    // A short or empty squad is a normal answer and must not log an error.
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Error).empty())
        << testing::PrintToString(m_Log.Messages(engine::LogLevel::Error));
}

constexpr std::int32_t AssaultOnly = 1;
// The assault bit 1 plus the shotgun bit 8.
constexpr std::int32_t AssaultAndShotgun = 9;

// In the first case the powers are Lead 180, A 100, B 140 and C 120: the two strongest after Lead
// are B and C, and the weaker C comes first. Adding D with 160 pushes C out and gives B, D. On a
// tie the earlier hero wins, so of three wingmen at 120 the first two are kept. Under the mask of
// 9, Gun and Snipe are left out in spite of their 180, which leaves A with 100 and Shot with 160.
INSTANTIATE_TEST_SUITE_P(
    Heroes, AutoSquadTest,
    ::testing::Values(SquadCase{"TheTwoStrongestWingmenWeakerFirst",
                                {{"Lead", "Assault", 4}, {"A", "Assault", 0}, {"B", "Assault", 2}, {"C", "Assault", 1}},
                                zentu::WeaponType::AssaultRifle,
                                AssaultOnly,
                                {"Lead", "C", "B"}},
                      SquadCase{"AStrongerFourthReplacesTheWeaker",
                                {{"Lead", "Assault", 4},
                                 {"A", "Assault", 0},
                                 {"B", "Assault", 2},
                                 {"C", "Assault", 1},
                                 {"D", "Assault", 3}},
                                zentu::WeaponType::AssaultRifle,
                                AssaultOnly,
                                {"Lead", "B", "D"}},
                      SquadCase{"EqualPowersKeepRosterOrderAndAThirdIsNotTaken",
                                {{"Lead", "Assault", 2}, {"A", "Assault", 1}, {"B", "Assault", 1}, {"C", "Assault", 1}},
                                zentu::WeaponType::AssaultRifle,
                                AssaultOnly,
                                {"Lead", "A", "B"}},
                      SquadCase{"TheEarliestOfEquallyStrongLeaders",
                                {{"A", "Assault", 2}, {"B", "Assault", 2}},
                                zentu::WeaponType::AssaultRifle,
                                AssaultOnly,
                                {"A", "B"}},
                      SquadCase{"TheMaskAdmitsItsClassesOnly",
                                {{"Lead", "Assault", 1},
                                 {"Gun", "Machinegunner", 4},
                                 {"Shot", "Shotgunner", 3},
                                 {"Snipe", "Sniper", 4},
                                 {"A", "Assault", 0}},
                                zentu::WeaponType::AssaultRifle,
                                AssaultAndShotgun,
                                {"Lead", "A", "Shot"}},
                      SquadCase{"AMaskOfNothingAdmitsNoWingman",
                                {{"Lead", "Assault", 1}, {"A", "Assault", 0}},
                                zentu::WeaponType::AssaultRifle,
                                0,
                                {"Lead"}},
                      SquadCase{"NoUnlockedLeaderNoSquad",
                                {{"Snipe", "Sniper", 4, false}, {"A", "Assault", 0}, {"B", "Assault", 1}},
                                zentu::WeaponType::SniperRifle,
                                AssaultOnly,
                                {}},
                      SquadCase{"LockedHeroesAreNeverPicked",
                                {{"Locked", "Assault", 4, false},
                                 {"Flagged", "Assault", 3, true, true},
                                 {"Lead", "Assault", 2},
                                 {"A", "Assault", 0}},
                                zentu::WeaponType::AssaultRifle,
                                AssaultOnly,
                                {"Lead", "A"}},
                      SquadCase{"ARowTheTableUnlocksIsPickedWithoutAFlag",
                                {{"Lead", "Sniper", 0, true, false}, {"A", "Assault", 0}},
                                zentu::WeaponType::SniperRifle,
                                AssaultOnly,
                                {"Lead", "A"}}),
    [](const ::testing::TestParamInfo<SquadCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(RosterTest, AllHeroesComeStrongestFirstAndEqualOnesInRosterOrder)
{
    // The powers are 120, 160, 120 and 180. A and C are equal, and a sort that isn't stable could
    // swap them.
    Start({{"A", "Assault", 1}, {"B", "Sniper", 3}, {"C", "Assault", 1}, {"D", "Shotgunner", 4}});
    EXPECT_EQ(tests::HeroIds(m_Game->Heroes().GetHeroes()), (std::vector<std::string>{"D", "B", "A", "C"}));
    // GetHeroes must not reorder the roster itself, because roster order settles ties when a squad
    // is filled.
    EXPECT_EQ(tests::HeroIds(m_Game->Heroes().roster()), (std::vector<std::string>{"A", "B", "C", "D"}))
        << "the roster itself keeps the table's order";
}

TEST_F(RosterTest, AnUnknownHeroIsNoneAndItsExperienceChangesNothing)
{
    Start({{"A", "Assault", 0}});
    EXPECT_EQ(m_Game->Heroes().GetHero("Z"), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("#HeroManager# There is no such hero with id Z"));
    m_Game->Heroes().AddHeroXP("Z", 500);
    // A starts at level 1 with no experience; 150 pays the 100 for the first level and leaves 50
    // at level 2.
    m_Game->Heroes().AddHeroXP("A", 150);
    EXPECT_EQ(m_Game->Heroes().GetHero("A")->level(), 2);
    EXPECT_EQ(m_Game->Heroes().GetHero("A")->experience(), 50);
}

} // namespace
