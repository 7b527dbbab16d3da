/*
 * Plays missions from start to end with the whole game on one side and a real server process on
 * the other, then compares the device's wallet, cards, energy and stars with the server's record.
 * Each test starts its own server in SetUp, makes a run with Run and brings it into the first
 * mission with FirstStartInItsFirstMission. EndMission then reports the result and waits for both
 * the rewards and the menu. Rewards are claimed on the device after that, which is when the two
 * sides have to agree.
 */
#include "core/server/ServerModule.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/NanobotManager.h"
#include "progression/NanobotsData.h"
#include "progression/PlayerData.h"
#include "progression/PlayerLevelData.h"
#include "progression/PlayerLevelManager.h"
#include "progression/PlayerManager.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/launcher/GameLauncher.h"
#include "progression/missions/Mission.h"
#include "progression/missions/MissionManager.h"
#include "progression/rewards/GameReward.h"
#include "tests/progression/LocalServerRun.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The launcher and the mission manager against the local server on the shipped content: a first start plays the
// first mission, whose end brings the menu; a returning start brings the system menu and the menu.
class MissionServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here makes googletest skip the test body, so the tests may use the
        // server's process and control client without checking them.
        ASSERT_TRUE(m_Server.Start(error)) << error;
    }

    std::unique_ptr<tests::GameRun> Run()
    {
        // Runs made by one test share the data folder, so a second one finds what the first stored
        // and behaves as a returning start. The two flags ask for the roster and for the missions.
        return std::make_unique<tests::GameRun>(m_DataFolder, "Local", m_Server.process->BaseUrl(), true, true);
    }

    [[nodiscard]] long Count(const std::string& route) const
    {
        const std::vector<std::string> requests = m_Server.Requests();
        // The whole text is compared, so a request listed as "endgame (refused)" does not count as
        // "endgame".
        return std::count(requests.begin(), requests.end(), route);
    }

    // A first start up to its first mission's level, loaded after "creategame"; gives the player id.
    std::string FirstStartInItsFirstMission(tests::GameRun& run)
    {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The test goes on after a failure here.
        EXPECT_TRUE(run.Initialize());
        EXPECT_TRUE(run.game->World().StepUntil(
            [&] { return run.scenes.Count("Loaded", "zentuLevelStreets") == 1; }, tests::ReplyFrames, tests::PauseMs))
            << "the first mission was never loaded";
        return run.game->Player().data().playerId();
    }

    // Ends the mission and waits for its rewards and the menu.
    static void EndMission(tests::GameRun& run, bool win)
    {
        zentu::MissionManager& missions = run.game->Missions();
        // Scene counts grow over the whole run, so the menu of this mission is recognised by a
        // count above the one taken before the end was sent.
        const std::size_t menus = static_cast<std::size_t>(run.scenes.Count("Loaded", "zentuMenuScene"));
        // The returned task is complete at once and does not stand for the server's reply; that is
        // why the rewards are waited for separately below.
        EXPECT_TRUE(missions.SendGameEndToServer(win).IsCompleted());
        missions.DestroysGameSceneAndLoadsMenuScene();
        EXPECT_TRUE(run.game->World().StepUntil(
            [&] {
                // The reply and the scene switch finish independently, so both are awaited.
                // Claiming after the menu alone could find an empty reward list.
                return !missions.lastMissionRewards()->empty() &&
                       static_cast<std::size_t>(run.scenes.Count("Loaded", "zentuMenuScene")) > menus;
            },
            tests::ReplyFrames, tests::PauseMs))
            << "the mission's rewards or the menu never came";
    }

    // The order matters. The data folder is built from m_Data and the server's database lies in
    // m_Folder, so both directories come first; members are destroyed in reverse, which ends the
    // server before its directory goes.
    tests::CapturedLog m_Log;
    tests::TempDir m_Folder;
    tests::TempDir m_Data;
    engine::DataFolder m_DataFolder{m_Data.Path()};
    tests::LocalServer m_Server{m_Folder};
};

TEST_F(MissionServerTest, AFirstStartPlaysTheFirstMissionWhoseEndBringsTheMenuAndItsRewardsOnce)
{
    // Kept outside the block because the server's record is read again after the first run is
    // gone. The block destroys that run before the next one opens the same data folder.
    std::string playerId;
    {
        auto run = Run();
        playerId = FirstStartInItsFirstMission(*run);
        tests::ProgressionGame& game = *run->game;
        EXPECT_TRUE(game.Launcher().isFirstStartUp());
        EXPECT_TRUE(game.Launcher().playerDataLoaded());
        EXPECT_EQ(run->scenes.Steps().front(), "Started:zentuSystemMenuScene");
        EXPECT_EQ(run->scenes.Count("Started", "zentuSystemMenuScene"), 1) << "the first start's batch";
        EXPECT_EQ(run->scenes.Count("Loaded", "zentuMenuScene"), 0) << "no menu before the first mission ends";
        // The mission's level is loaded in addition to the game scene, so both have been loaded by
        // now.
        EXPECT_TRUE(run->scenes.Count("Loaded", "zentuGameScene") == 1);
        const std::vector<std::string> requests = m_Server.Requests();
        const auto create = std::find(requests.begin(), requests.end(), "creategame");
        // The search below ends at this position, so it has to be a real entry of the list.
        ASSERT_NE(create, requests.end());
        // The search covers the requests before "creategame" and gives create itself when
        // "getplayerdata" is not among them, so inequality means that the download came first.
        EXPECT_EQ(std::find(requests.begin(), create, "getplayerdata") != create, true) << "after the player data";

        zentu::MissionManager& missions = game.Missions();
        ASSERT_NE(missions.currentMission, nullptr);
        EXPECT_EQ(missions.currentMission->missionId(), 1);
        ASSERT_NE(missions.missionLeader, nullptr) << "the squad was picked by the mission's classes";
        EXPECT_NE(missions.missionWingman1, nullptr);
        EXPECT_NE(missions.missionWingman2, nullptr);
        const nlohmann::json opened = m_Server.Record(playerId);
        EXPECT_EQ(game.Energy().data()->energyNumber(), opened.at("energy").at("amount"))
            << "the server's charged record replaced the device's";
        // The mission's cost of 3 has been taken from 30 once. A charge on the device added to the
        // server's own would show 24.
        EXPECT_EQ(game.Energy().data()->energyNumber(), 30 - 3);
        EXPECT_TRUE(game.World().StepUntil([&] { return !game.WhiteBackground().ActiveSelf(); }, 200))
            << "the white background stayed";

        EndMission(*run, true);
        EXPECT_EQ(Count("endgame"), 1);
        EXPECT_TRUE(missions.ClaimLastMissionRewards());
        // The second call must pay nothing; the wallet comparisons below would otherwise be off by
        // a whole set of rewards.
        EXPECT_FALSE(missions.ClaimLastMissionRewards()) << "claimed again";
        EXPECT_TRUE(game.Launcher().isFirstStartUp()) << "for the whole run";
        EXPECT_TRUE(missions.GetMission(2)->unlockedNormal()) << "the win's stars, on the device";

        // Read after the claim: the server granted the rewards when it handled "endgame", the
        // device adds them when they are claimed, so the two agree from here on.
        const nlohmann::json record = m_Server.Record(playerId);
        EXPECT_EQ(record.at("missions").at("missionData").at("1").at("normalStars"), 3);
        EXPECT_EQ(game.Wallet().data()->softCurrency(), record.at("wallet").at("soft"));
        EXPECT_GT(game.Wallet().data()->softCurrency(), 1500) << "a first clear pays soft currency";
        EXPECT_EQ(game.Wallet().data()->hardCurrency(), record.at("wallet").at("hard"));
        EXPECT_EQ(game.Level().data()->experience(), record.at("player").at("levelXp"));
        // The record counts levels from 0 and the device shows them from 1, so a stored level of 0
        // is level 1 here.
        EXPECT_EQ(game.Level().data()->levelNumber(), record.at("player").at("level").get<int>() + 1);
        EXPECT_EQ(game.Cards().data()->GetCardAmount("IronAssaultRifle"),
                  record.at("cards").at("cards").at("IronAssaultRifle"));
        EXPECT_EQ(game.Nanobots().data()->GetNanobotCount(zentu::Nanobot::Id1),
                  record.at("nanoBots").at("nanoBots").at("nanobot1"));
    }

    auto next = Run();
    ASSERT_TRUE(next->Initialize());
    tests::ProgressionGame& game = *next->game;
    EXPECT_FALSE(game.Launcher().isFirstStartUp());
    ASSERT_TRUE(game.World().StepUntil([&] { return next->scenes.Count("Loaded", "zentuMenuScene") == 1; },
                                       tests::ReplyFrames, tests::PauseMs));
    // The complete list is compared, so an extra scene, such as a game scene or a level, would
    // fail the test as well as a missing one.
    EXPECT_EQ(next->scenes.Steps(),
              (std::vector<std::string>{"Started:zentuSystemMenuScene", "Progress:zentuSystemMenuScene",
                                        "Loaded:zentuSystemMenuScene", "Progress:zentuMenuScene",
                                        "Loaded:zentuMenuScene"}))
        << "one batch of the system menu and the menu";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log,
                               R"(Only "core" scene is loaded, opening "system menu" and "menu" scenes)"));
    EXPECT_TRUE(game.World().StepUntil([&] { return !game.WhiteBackground().ActiveSelf(); }, 200));
    // Thirty more frames give an unwanted mission start the chance to show itself before the
    // requests are counted.
    game.World().Step(30);
    // The journal belongs to the server, which has run since SetUp, so the one "creategame" is
    // that of the first run.
    EXPECT_EQ(Count("creategame"), 1) << "a returning start plays no mission by itself";
    EXPECT_EQ(game.Missions().GetMission(1)->normalStars(), 3) << "the server kept the stars";
    const nlohmann::json record = m_Server.Record(playerId);
    EXPECT_EQ(game.Wallet().data()->softCurrency(), record.at("wallet").at("soft"))
        << "the rewards claimed on the device were the server's, counted once";
}

TEST_F(MissionServerTest, AnEndGameSentAgainAfterItsReplyWasLostIsGrantedOnce)
{
    auto run = Run();
    const std::string playerId = FirstStartInItsFirstMission(*run);
    const nlohmann::json before = m_Server.Record(playerId);
    // Set up before the mission ends, so it strikes the first "endgame": the server applies the
    // request, but the connection closes and the game gets no reply. The game cannot tell this
    // from a request that never arrived, so it sends the end again.
    const tests::HttpResult fault =
        m_Server.control->PostJson("/__test/faults", {{"action", "endgame"}, {"mode", "close-after-apply"}});
    ASSERT_EQ(fault.status, 200) << fault.body;

    EndMission(*run, true);
    // Both requests count, since the journal holds an accepted reply for the first as well,
    // although it never reached the game.
    EXPECT_EQ(Count("endgame"), 2) << "the lost reply's request was sent again";
    zentu::MissionManager& missions = run->game->Missions();
    ASSERT_TRUE(missions.ClaimLastMissionRewards());
    int soft = 0;
    // Soft currency may come in several rewards, so their amounts are added up. With a sum of 0
    // the comparison below would prove nothing, hence the assertion after the loop.
    for (const auto& reward : *missions.lastMissionRewards())
        soft += reward->rewardType() == zentu::RewardType::Soft ? reward->amount : 0;
    ASSERT_GT(soft, 0);
    const nlohmann::json after = m_Server.Record(playerId);
    // Exactly one sum on top of the balance before the mission: granting both requests would add
    // it twice, refusing both would add nothing.
    EXPECT_EQ(after.at("wallet").at("soft").get<int>(), before.at("wallet").at("soft").get<int>() + soft)
        << "granted once on the server";
    EXPECT_EQ(run->game->Wallet().data()->softCurrency(), after.at("wallet").at("soft")) << "and once on the device";
}

TEST_F(MissionServerTest, AForfeitKeepsTheStarsAndPaysOnlyTheLoss)
{
    auto run = Run();
    const std::string playerId = FirstStartInItsFirstMission(*run);
    EndMission(*run, false);
    zentu::MissionManager& missions = run->game->Missions();
    EXPECT_FALSE(missions.lastMissionWon);
    EXPECT_FALSE(missions.GetMission(2)->unlockedNormal());
    const nlohmann::json record = m_Server.Record(playerId);
    // Read with defaults because the record may have no entry for a mission that was never won; a
    // missing entry counts as 0 stars.
    EXPECT_EQ(record.at("missions").at("missionData").value("1", nlohmann::json::object()).value("normalStars", 0), 0);
    ASSERT_TRUE(missions.ClaimLastMissionRewards());
    EXPECT_EQ(run->game->Wallet().data()->softCurrency(), record.at("wallet").at("soft"));
    // The list is still filled after the claim, so its kinds can be checked here.
    for (const auto& reward : *missions.lastMissionRewards())
        EXPECT_NE(reward->rewardType(), zentu::RewardType::Card) << "a loss gives no cards";

    // A later download starts no mission of the launcher's, and the manager rebuilds its missions from it.
    const std::size_t built = missions.missions().size();
    // A second download in the same run repeats the event that started the first mission. The
    // launcher must not react to it again, and the manager must replace its missions instead of
    // adding to them.
    const auto download = run->game->World().Load(std::make_shared<zentu::PlayerManager::Download>());
    ASSERT_TRUE(run->game->World().StepUntil([&] { return download.IsCompleted(); }, tests::ReplyFrames,
                                             tests::PauseMs));
    // A mission started by the download would send its request within the next frames, so some
    // pass before the count.
    run->game->World().Step(10);
    EXPECT_EQ(Count("creategame"), 1);
    EXPECT_EQ(missions.missions().size(), built);
}

} // namespace
