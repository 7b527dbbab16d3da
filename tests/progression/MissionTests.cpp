#include "core/MissionLoadingStarted.h"
#include "core/SceneEvents.h"
#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/missions/Mission.h"
#include "progression/missions/MissionManager.h"
#include "progression/missions/MissionManagerData.h"
#include "tests/core/SceneLoaderTestSupport.h"
#include "tests/core/server/ServerClientTestSupport.h"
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

using Difficulty = zentu::Mission::Difficulty;

// Two worlds of two districts and a world 11: world 1 holds districts 1 {1, 2, 3} and 2 {4}, world 2 districts 1
// {5, 6, 8} (no mission 7) and 2 {9}, world 11 district 5 {10}. Mission 1 costs 6 energy; the energy table's
// hard-mode factor is 2.
std::vector<tests::TestMission> Worlds()
{
    // Fields left out keep the defaults of TestMission: world 1, district 1, mission 1, 3 energy.
    // The jump from id 6 to 8 is on purpose, because a mission is opened by the id before it.
    return {{.id = 1, .energyCost = 6},
            {.id = 2, .mission = 2, .heroType = "LMG"},
            {.id = 3, .mission = 3, .sceneName = "zentuLevelTower", .missionType = "StaticHigh", .heroType = "Sniper"},
            {.id = 4, .district = 2},
            {.id = 5, .world = 2},
            {.id = 6, .world = 2, .mission = 2},
            {.id = 8, .world = 2, .mission = 3},
            {.id = 9, .world = 2, .district = 2},
            {.id = 10, .world = 11, .district = 5}};
}

// Ids and not positions: with 7 missing, the seventh entry is mission 8.
const std::vector<int> WorldIds = {1, 2, 3, 4, 5, 6, 8, 9, 10};

// A test calls Start before anything else, since the game does not exist until then. The stars and
// missions given to it are what the game finds at its first download.
class MissionTest : public ::testing::Test
{
protected:
    void Start(const std::vector<std::vector<int>>& stars = {},
               const std::vector<tests::TestMission>& missions = Worlds())
    {
        // There is deliberately no hero with a sniper rifle, which lets a test ask for a class
        // that nobody has. The tables are written before the game is started, as it reads them on
        // the way up.
        tests::WriteHeroContent(m_Content, {{.id = "Vanguard"},
                                            {.id = "Bulwark", .classType = "LMG"},
                                            {.id = "Breacher", .classType = "Shotgun"}});
        tests::WriteMissionContent(m_Content, missions);
        nlohmann::json heroes = nlohmann::json::object();
        for (const char* id : {"Vanguard", "Bulwark", "Breacher"})
            heroes[id] = tests::HeroRecord(1, 0, 0, 0, 100);
        m_Game = tests::StartedGameWithMissions(m_Http, m_Device, m_Content.Resources(),
                                                {{"missions", tests::MissionStars(stars)},
                                                 {"heroes", {{"heroes", heroes}}}});
        // A fatal failure here leaves Start but not the test that called it.
        ASSERT_NE(m_Game, nullptr);
        for (const char* scene : {"zentuGameScene", "zentuMenuScene", "zentuLevelTest", "zentuLevelTower"})
            tests::RegisterSteppedScene(m_Game->World().World().Scenes(), scene, 1);
        // Listening begins after the game has started, so scenes loaded during the start do not
        // appear in the counts or in Steps().
        m_Scenes.Listen(m_Game->World().World().Hub());
    }

    zentu::MissionManager& Manager() { return m_Game->Missions(); }
    zentu::Mission& MissionOf(int id)
    {
        zentu::Mission* mission = Manager().GetMission(id);
        EXPECT_NE(mission, nullptr) << "mission " << id;
        return *mission;
    }

    // The requests to that route, oldest first.
    std::vector<const engine::FakeHttpClient::Request*> Posts(const std::string& route) const
    {
        std::vector<const engine::FakeHttpClient::Request*> posts;
        for (const auto& request : m_Http.Requests())
        {
            // The url has to end in a slash and the route, so "endgame" compares the last 8
            // characters and a longer name that merely ends the same does not match. The length
            // check comes first because the subtraction would wrap round on a shorter url.
            if (request.url.size() >= route.size() + 1 &&
                request.url.compare(request.url.size() - route.size() - 1, std::string::npos, "/" + route) == 0)
                posts.push_back(&request);
        }
        return posts;
    }

    // Starts the mission in the difficulty, answers its "creategame" with the server's energy, lets the switch to
    // the game scene run, then ends it and answers "endgame" with the rewards.
    void Play(int missionId, Difficulty difficulty, bool win, const std::string& rewards = "[]")
    {
        // The difficulty is set before the mission is loaded, since the request carries it.
        // Assertions in here end Play and not the test around it.
        Manager().SetDifficulty(difficulty);
        // The mission goes straight to the manager with no look at whether it is open, so tests
        // can play locked ones. An unknown id makes at() throw.
        Manager().LoadMission(Manager().missions().at(IndexOf(missionId)), Manager().missionLeader, nullptr, nullptr);
        m_Http.QueueReply(200, R"({"id":1,"energyCost":3,"energy":{"amount":17,"next":-1},"time":{"time":1735689700}})");
        // The recorder never forgets a scene, so the load of this game is the one that lifts the
        // count above those of earlier Play calls.
        ASSERT_TRUE(m_Game->World().StepUntil([&] { return m_Scenes.Count("Loaded", "zentuGameScene") > m_GamesLoaded; },
                                              200));
        ++m_GamesLoaded;
        // Counted before the end is sent, so that the wait below looks for this request and not
        // for one of an earlier Play.
        const std::size_t ends = Posts("endgame").size();
        ASSERT_TRUE(Manager().SendGameEndToServer(win).IsCompleted()) << "the end does not wait for the reply";
        m_Http.QueueReply(200, R"({"id":1,"rewards":)" + rewards + "}");
        // The size is tested first, which keeps back() from being called on an empty list. Waiting
        // until the request is done means the rewards have arrived before the menu is asked for.
        ASSERT_TRUE(m_Game->World().StepUntil(
            [&] { return Posts("endgame").size() == ends + 1 && Posts("endgame").back()->done; }, 200));
        // Taken before the switch for the same reason as the games: a menu from an earlier Play is
        // still in the count.
        const int menus = m_Scenes.Count("Loaded", "zentuMenuScene");
        Manager().DestroysGameSceneAndLoadsMenuScene();
        ASSERT_TRUE(
            m_Game->World().StepUntil([&] { return m_Scenes.Count("Loaded", "zentuMenuScene") > menus; }, 200));
        EXPECT_FALSE(m_Game->World().World().Scenes().IsLoaded("zentuGameScene"));
        m_Game->World().Step(3);
    }

    [[nodiscard]] std::size_t IndexOf(int missionId) const
    {
        // Positions and ids differ: mission 8 is at index 6. An id that is not in the list gives
        // the size of the list, which is no valid index.
        const auto& missions = m_Game->Missions().missions();
        for (std::size_t i = 0; i < missions.size(); ++i)
        {
            if (missions[i]->missionId() == missionId)
                return i;
        }
        return missions.size();
    }

    // The game is built on the content, the device and the HTTP client, so it is declared after
    // them and destroyed before them.
    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    tests::SceneEventRecorder m_Scenes;
    std::unique_ptr<tests::ProgressionGame> m_Game;
    // How many loads of the game scene earlier Play calls have waited for; the next one waits for
    // a higher count.
    int m_GamesLoaded = 0;
};

// Which missions are open in each difficulty for the downloaded stars: "N" or "H" for open, "-" for locked, in the
// order of WorldIds.
struct UnlockCase
{
    // Becomes the end of the test's name, so it may hold letters, digits and underscores and has
    // to differ from the others.
    const char* name;
    std::vector<std::vector<int>> stars;
    const char* normal;
    const char* hard;
};

class MissionUnlockTest : public MissionTest, public ::testing::WithParamInterface<UnlockCase>
{
};

TEST_P(MissionUnlockTest, OpensMissionsByTheStarsOfTheOneBeforeAndHardModesByDistrict)
{
    Start(GetParam().stars);
    std::string normal;
    std::string hard;
    for (const int id : WorldIds)
    {
        // One character for each id, so a failure shows the whole pattern at once. "N--N-----"
        // means that missions 1 and 4 are open.
        normal += MissionOf(id).unlockedNormal() ? "N" : "-";
        hard += MissionOf(id).unlockedHard() ? "H" : "-";
    }
    EXPECT_EQ(normal, GetParam().normal) << "normal mode of missions 1, 2, 3, 4, 5, 6, 8, 9, 10";
    EXPECT_EQ(hard, GetParam().hard) << "hard mode of missions 1, 2, 3, 4, 5, 6, 8, 9, 10";
}

// Mission 1 is open without stars. Normal stars on 3 open 4, the next id, even across the district
// border; as 3 is the last of its district they also open the hard mode of 1, the district's
// first. In the last case the stars of 6 would open 7, which does not exist, so 8 stays locked
// although it has stars itself, while those of 8 open 9 and the hard mode of 5.
INSTANTIATE_TEST_SUITE_P(
    Stars, MissionUnlockTest,
    ::testing::Values(
        UnlockCase{"NoStarsOpensOnlyTheFirst", {}, "N--------", "---------"},
        UnlockCase{"ADistrictsLastMissionOpensItsFirstHardMissionAndTheNextDistrict", {{3, 3, 0}}, "N--N-----",
                   "H--------"},
        UnlockCase{"ADistrictOfOneMissionOpensItsHardModeAndTheNextWorld", {{4, 3, 0}}, "N---N----", "---H-----"},
        UnlockCase{"HardMissionsOpenOneAfterAnotherInsideADistrict", {{1, 0, 3}}, "N--------", "-H-------"},
        UnlockCase{"AGapInTheIdsLocksTheNextMissionForGood", {{6, 3, 3}, {8, 3, 0}}, "N------N-", "----H----"}),
    [](const ::testing::TestParamInfo<UnlockCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(MissionTest, ReadsItsRowThroughTheTablesWordsAndTheDifficulty)
{
    // Row 1 uses words the game knows, rows 2 and 3 mix in wrong case, an empty cell and unusable
    // factors. What a row leaves out comes from TestMission, such as 1.6 for hard health.
    Start({}, {{.id = 1, .heroType = "Sniper", .energyCost = 6, .enemy1Type = "Nuclear", .health = "1.2"},
               {.id = 2, .missionType = "Helicopter", .heroType = "sniper", .enemy1Type = "nuclear"},
               {.id = 3, .missionType = "helicopter", .heroType = "", .damageHard = "-0.5", .health = "0"}});
    zentu::Mission& first = MissionOf(1);
    EXPECT_EQ(first.leaderType(), zentu::WeaponType::SniperRifle);
    EXPECT_EQ(first.enemy1Type(), zentu::ElementType::Nuclear);
    EXPECT_EQ(first.hardModeEnergyCost(), 12) << "6 energy times the factor 2";
    EXPECT_EQ(first.districtKey(), "1-1");
    EXPECT_FLOAT_EQ(first.enemiesHpCoefficient(), 1.2f);
    // The mission keeps both factors and chooses when asked, so the same object now answers 1.6
    // where it answered 1.2 before.
    Manager().SetDifficultyQuietly(Difficulty::Hard);
    EXPECT_FLOAT_EQ(first.enemiesHpCoefficient(), 1.6f) << "the manager's difficulty at the call decides";
    EXPECT_FLOAT_EQ(first.enemiesDmgCoefficient(), 1.5f);
    Manager().SetDifficultyQuietly(Difficulty::Normal);

    EXPECT_EQ(MissionOf(2).missionType(), zentu::MissionType::Helicopter);
    // "sniper" differs from "Sniper" in one letter's case and falls back to the assault rifle
    // instead of failing the row.
    EXPECT_EQ(MissionOf(2).leaderType(), zentu::WeaponType::AssaultRifle) << "words are matched exactly";
    EXPECT_EQ(MissionOf(2).enemy1Type(), zentu::ElementType::Undefined);
    EXPECT_EQ(MissionOf(3).missionType(), zentu::MissionType::MovingForward);
    EXPECT_EQ(MissionOf(3).leaderType(), zentu::WeaponType::AssaultRifle) << "an empty cell";
    // The cell holds 0, and a factor of 1 takes its place, which leaves the hit points unchanged.
    EXPECT_FLOAT_EQ(MissionOf(3).enemiesHpCoefficient(), 1.0f) << "aliens with no hit points could not be killed";
    EXPECT_TRUE(m_Log.ContainsWarning("Mission 3 has the unusable factor 0 in \"health\""));
    Manager().SetDifficultyQuietly(Difficulty::Hard);
    EXPECT_FLOAT_EQ(MissionOf(3).enemiesDmgCoefficient(), 1.0f) << "negative damage would heal the player";
    // Each cell is judged by itself: the bad normal health and the bad hard damage do not affect
    // the good hard health.
    EXPECT_FLOAT_EQ(MissionOf(3).enemiesHpCoefficient(), 1.6f);
}

TEST_F(MissionTest, GroupsMissionsByDistrictAndBoundsEachWorldsDistricts)
{
    Start();
    const zentu::MissionList* district = Manager().GetDistrictMissions(2, 1);
    ASSERT_NE(district, nullptr);
    ASSERT_EQ(district->size(), 3u);
    // The district's third mission has id 8, so the group follows the table and not a run of
    // consecutive ids.
    EXPECT_EQ(district->back()->missionId(), 8);
    EXPECT_EQ(Manager().GetDistrictMissions("3-1"), nullptr);
    EXPECT_EQ(Manager().GetMission(7), nullptr);

    // The bounds are indexes, one below the district's number: world 11 has just district 5 and so
    // gives 4 and 4. A world with no missions gives -1 for both.
    struct Bounds
    {
        int world;
        int min;
        int max;
    };
    for (const Bounds expected : {Bounds{1, 0, 1}, Bounds{2, 0, 1}, Bounds{11, 4, 4}, Bounds{3, -1, -1}})
    {
        SCOPED_TRACE("world " + std::to_string(expected.world));
        // Set to 0 first, so the -1 expected for world 3 can only have been written by the call.
        int min = 0;
        int max = 0;
        Manager().GetDistrictMinAndMaxIndex(expected.world, min, max);
        EXPECT_EQ(min, expected.min);
        EXPECT_EQ(max, expected.max) << "world 1 is not world 11";
    }
}

TEST_F(MissionTest, TheNextMissionsAreTheLastOpenOnesWithoutStars)
{
    // In normal mode 1 to 3 have stars and 3 opens 4, which has none. In hard mode the normal
    // stars of 3 open mission 1, while 2 waits for hard stars on 1; the hard stars of 3 do not
    // reach into district 2, so 1 is the last open one without stars.
    Start({{1, 3, 0}, {2, 3, 0}, {3, 3, 3}});
    ASSERT_NE(Manager().cachedNormalCurrentMission(), nullptr);
    EXPECT_EQ(Manager().cachedNormalCurrentMission()->missionId(), 4);
    ASSERT_NE(Manager().cachedHardCurrentMission(), nullptr);
    EXPECT_EQ(Manager().cachedHardCurrentMission()->missionId(), 1);
    ASSERT_NE(Manager().cacheEndMission(), nullptr);
    EXPECT_EQ(Manager().cacheEndMission()->missionId(), 10);
}

TEST_F(MissionTest, AHardStartSpendsTheHardCostBeforeCreateGameWhoseReplyReplacesTheEnergyThenSwitchesScenes)
{
    Start();
    std::vector<int> loading;
    // Subscribed before the start, because the event is sent during StartFirstMission and not when
    // the reply arrives.
    engine::Subscription started = m_Game->World().World().Hub().GetEvent<zentu::MissionLoadingStarted>().Subscribe(
        [&](const zentu::MissionLoadingStarted& evt) { loading.push_back(evt.missionNumber); });
    zentu::EnergyData& energy = *m_Game->Energy().data();
    ASSERT_EQ(energy.energyNumber(), 20);

    Manager().SetDifficulty(Difficulty::Hard);
    Manager().StartFirstMission();
    EXPECT_EQ(loading, std::vector<int>{1});
    // 20 less 12 leaves 8, although no reply has been queued yet.
    EXPECT_EQ(energy.energyNumber(), 8) << "6 energy times 2 is spent before the request goes out";
    ASSERT_NE(Manager().missionLeader, nullptr);
    EXPECT_EQ(Manager().missionLeader->heroId(), "Vanguard") << "the first mission's squad is picked by its classes";
    EXPECT_NE(Manager().missionWingman1, nullptr);
    // Without a queued reply the request stays open, so a scene switch that did not wait for it
    // would show up in these frames.
    m_Game->World().Step(5);
    EXPECT_EQ(m_Scenes.Count("Started", "zentuGameScene"), 0) << "the game waits for the reply";
    const auto creates = Posts("creategame");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(tests::FieldValue(creates[0]->fields, "missionId"), "1");
    EXPECT_EQ(tests::FieldValue(creates[0]->fields, "isHard"), "True");

    // The amount 5 is neither the 8 left on the device nor the 20 expected below. With "next" at
    // -1 the record counts as full, so the energy becomes 20 and the amount is not shown.
    m_Http.QueueReply(200, R"({"id":1,"energyCost":12,"energy":{"amount":5,"next":-1},"time":{"time":1735689700}})");
    ASSERT_TRUE(
        m_Game->World().StepUntil([&] { return m_Scenes.Count("Loaded", "zentuLevelTest") == 1; }, 200));
    EXPECT_EQ(energy.energyNumber(), 20) << "the server's record (full) replaced the device's";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Create Game finished with result Success"));
    // The level comes after the game scene has finished loading, not beside it.
    EXPECT_EQ(m_Scenes.Steps(), (std::vector<std::string>{"Started:zentuGameScene", "Progress:zentuGameScene",
                                                          "Loaded:zentuGameScene", "Progress:zentuLevelTest",
                                                          "Loaded:zentuLevelTest"}));
}

TEST_F(MissionTest, AFirstNormalWinOfADistrictsLastMissionQueuesItsHardModeNoticeOnce)
{
    // Stars on 1 and 2 leave mission 3 as the one still to win in district 1. District 2 follows
    // it in the same world, which the notice needs.
    Start({{1, 3, 0}, {2, 3, 0}});
    Play(3, Difficulty::Normal, true);
    EXPECT_EQ(Manager().hardModeDistrictsOpened, std::vector<int>{1});
    EXPECT_EQ(MissionOf(3).normalStars(), 3);
    EXPECT_TRUE(MissionOf(1).unlockedHard()) << "the stars open the district's hard mode at once";
    EXPECT_TRUE(MissionOf(4).unlockedNormal());
    EXPECT_TRUE(Manager().lastMissionWon);
    EXPECT_EQ(tests::FieldValue(Posts("endgame").back()->fields, "isWin"), "True");

    // Mission 3 has its stars from the win above, so this is no longer a first win and the list
    // must keep its single entry.
    Play(3, Difficulty::Normal, true);
    EXPECT_EQ(Manager().hardModeDistrictsOpened, std::vector<int>{1}) << "a repeat win adds nothing";
    EXPECT_TRUE(Manager().wasMissionFinishedAtMissionStart);

    // The hard win is recorded apart from the normal stars and is not a first normal win, so it
    // adds no notice either.
    Play(3, Difficulty::Hard, true);
    EXPECT_EQ(MissionOf(3).hardStars(), 3);
    EXPECT_EQ(MissionOf(3).normalStars(), 3) << "a hard win leaves the normal stars";
    EXPECT_EQ(tests::FieldValue(Posts("endgame").back()->fields, "isHard"), "True");
    EXPECT_EQ(Manager().hardModeDistrictsOpened, std::vector<int>{1});
}

TEST_F(MissionTest, NoNoticeForAHardFirstWinOrTheLastDistrictOfAWorld)
{
    // Mission 9 is alone in district 2 of world 2, so winning it completes that district. The next
    // id, 10, belongs to world 11, and a notice is not carried across worlds.
    Start({{8, 3, 0}});
    Play(9, Difficulty::Normal, true);
    EXPECT_TRUE(Manager().hardModeDistrictsOpened.empty()) << "mission 10 lies in another world";
    Play(4, Difficulty::Hard, true);
    EXPECT_TRUE(Manager().hardModeDistrictsOpened.empty()) << "won first in hard mode";
    EXPECT_EQ(MissionOf(4).normalStars(), 0);
}

TEST_F(MissionTest, AForfeitSendsALossAndLeavesTheStars)
{
    Start({{1, 3, 0}});
    // A win comes first so that lastMissionWon is true before the loss; the check below then shows
    // that the loss resets it.
    Play(1, Difficulty::Normal, true);
    Play(2, Difficulty::Normal, false);
    EXPECT_EQ(tests::FieldValue(Posts("endgame").back()->fields, "isWin"), "False");
    EXPECT_EQ(tests::FieldValue(Posts("endgame").back()->fields, "missionId"), "2");
    EXPECT_EQ(MissionOf(2).normalStars(), 0);
    EXPECT_FALSE(Manager().lastMissionWon);
    // Mission 3 needs stars on 2, and the lost mission gave none.
    EXPECT_FALSE(MissionOf(3).unlockedNormal());
}

TEST_F(MissionTest, AReplaySendsANewCreateGameAndStartsWithNoRewards)
{
    Start();
    Play(1, Difficulty::Normal, true, R"([{"type":1,"amount":85,"param":""}])");
    ASSERT_EQ(Manager().lastMissionRewards()->size(), 1u);
    // Keeps hold of the list itself and not a copy, as a screen would. The replay has to give the
    // manager a new list, because clearing this one would empty the screen too.
    const std::shared_ptr<zentu::GameRewardList> shown = Manager().lastMissionRewards();

    Manager().ReplayMission();
    EXPECT_TRUE(Manager().lastMissionRewards()->empty()) << "emptied as the request goes out";
    // No reply is queued for the replay, so its rewards cannot have arrived by the checks below.
    // The two requests are those of Play and of the replay.
    m_Game->World().Step(3);
    EXPECT_EQ(Posts("creategame").size(), 2u);
    EXPECT_EQ(tests::FieldValue(Posts("creategame").back()->fields, "missionId"), "1");
    EXPECT_TRUE(Manager().lastMissionRewards()->empty());
    EXPECT_EQ(shown->size(), 1u) << "the screen showing the last rewards keeps its list";
}

TEST_F(MissionTest, TheLastRewardsAreClaimedOnceSortedWhicheverPathsClaimThem)
{
    Start();
    EXPECT_FALSE(Manager().ClaimLastMissionRewards()) << "no mission has ended";
    const int soft = m_Game->Wallet().data()->softCurrency();
    // Four rewards are sent and three kept: type 1 is soft currency, 4 a card and 5 a nanobot,
    // while type 0 is dropped. The soft currency comes first here, so a card at the front later
    // shows that the list was sorted.
    Play(1, Difficulty::Normal, true,
         R"([{"type":1,"amount":85,"param":""},{"type":0,"amount":5,"param":""},)"
         R"({"type":4,"amount":2,"param":"IronAssaultRifle"},{"type":5,"amount":1,"param":"nanobot1"}])");
    ASSERT_EQ(Manager().lastMissionRewards()->size(), 3u) << "the Material reward has no kind";

    EXPECT_TRUE(Manager().ClaimLastMissionRewards());
    EXPECT_FALSE(Manager().ClaimLastMissionRewards()) << "a second path of the after-mission screen";
    // 85 is added once although the claim was called twice.
    EXPECT_EQ(m_Game->Wallet().data()->softCurrency(), soft + 85);
    EXPECT_EQ(m_Game->Cards().data()->GetCardAmount("IronAssaultRifle"), 2);
    EXPECT_EQ(Manager().lastMissionRewards()->front()->rewardType(), zentu::RewardType::Card) << "sorted to show";

    // The replay replaces the claimed list by an empty one. The claim must then give false and
    // leave the wallet alone, and not pay the old rewards again.
    Manager().ReplayMission();
    EXPECT_FALSE(Manager().ClaimLastMissionRewards()) << "the replay's rewards have not come yet";
    EXPECT_EQ(m_Game->Wallet().data()->softCurrency(), soft + 85);
}

TEST_F(MissionTest, SquadAndDifficultyCommands)
{
    Start();
    Manager().SetAutoHeroes(zentu::WeaponType::AssaultRifle, 11);
    ASSERT_NE(Manager().missionLeader, nullptr);
    zentu::Hero* leader = Manager().missionLeader;
    zentu::Hero* wingman = Manager().missionWingman1;
    EXPECT_EQ(leader->heroId(), "Vanguard");
    ASSERT_NE(wingman, nullptr);
    // None of the heroes from Start carries a sniper rifle. The command then leaves both places as
    // they were instead of emptying them.
    Manager().SetAutoHeroes(zentu::WeaponType::SniperRifle, 11);
    EXPECT_EQ(Manager().missionLeader, leader) << "no hero of the class leaves the squad";
    EXPECT_EQ(Manager().missionWingman1, wingman);

    std::vector<Difficulty> changes;
    Manager().DifficultyChanged().Add([&](Difficulty value) { changes.push_back(value); });
    Manager().SetDifficulty(Difficulty::Normal);
    // The quiet change sends no event, so Hard appears once in the list, from the call after it.
    // That call is reported although the difficulty was Hard already.
    Manager().SetDifficultyQuietly(Difficulty::Hard);
    Manager().SetDifficulty(Difficulty::Hard);
    EXPECT_EQ(changes, (std::vector<Difficulty>{Difficulty::Normal, Difficulty::Hard})) << "also without a change";
}

TEST_F(MissionTest, AMissionUnderWayOutlivesANewDownloadOfTheTables)
{
    Start();
    // The mission becomes the current one within this call, before any reply, and the squad may be
    // left empty.
    Manager().LoadMission(Manager().missions().front(), nullptr, nullptr, nullptr);
    // Holding the old mission here also keeps its address in use, so the new mission cannot be
    // placed there and pass for the same one below.
    const std::shared_ptr<zentu::Mission> underWay = Manager().currentMission;
    Manager().UpdateConfigurations();
    EXPECT_NE(Manager().missions().front(), underWay) << "the missions are made anew";
    // The manager shares ownership of the current mission, so replacing the list does not destroy
    // it.
    EXPECT_EQ(Manager().currentMission->levelName(), "zentuLevelTest") << "the mission under way is still readable";
}

} // namespace
