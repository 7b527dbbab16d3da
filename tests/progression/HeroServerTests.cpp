/*
 * Follows a hero change from the game to the server and back: a game run makes it, the run's
 * request buffer batches it, a local server process accepts the batch, and the test compares the
 * record the server then holds with the game's own state. Successive runs share one data folder,
 * so a later run goes on with the account, and with any unsent batch, that an earlier one left.
 * The account has to be prepared, and its first run ended, before a test starts its own run,
 * because the preparation rewrites the server's record.
 */
#include "core/server/RequestBuffer.h"
#include "core/server/ServerModule.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/NanobotManager.h"
#include "progression/NanobotsData.h"
#include "progression/PlayerData.h"
#include "progression/PlayerManager.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "tests/progression/LocalServerRun.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The hero model against the local server on the shipped content: what the game does on the device reaches the
// server in batches, which apply it by the same tables.
class HeroServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_Server.Start(error)) << error;
    }

    std::unique_ptr<tests::GameRun> Run()
    {
        // The address comes from the running process, so this works only after SetUp has
        // succeeded.
        return std::make_unique<tests::GameRun>(m_DataFolder, "Local", m_Server.process->BaseUrl());
    }

    // A first start whose batch of every hero's first power was accepted, then an account given 12 Vanguard cards
    // on the server; gives the player id.
    std::string NewAccountWithVanguardCards()
    {
        std::string playerId;
        {
            // The run ends with this scope, before the record is edited, so the next start
            // downloads the 12 cards instead of playing on with older data.
            auto first = Run();
            // The checks here are EXPECTs because GoogleTest's fatal assertions cannot be used in
            // a function that returns a value.
            EXPECT_TRUE(first->Initialize());
            playerId = first->game->Player().data().playerId();
            zentu::RequestBuffer& buffer = first->game->World().Buffer();
            // Acceptance by the server is not enough: the empty backlog shows that the game has
            // let go of its copy too, so the next run has no old batch to send and the batch
            // counts of the tests hold.
            EXPECT_TRUE(first->game->World().StepUntil(
                [&] { return m_Server.AcceptedBatches().size() == 1 && buffer.Backlog().buffers.empty(); },
                tests::ReplyFrames, tests::PauseMs))
                << "the first powers were never sent";
            EXPECT_EQ(m_Server.AcceptedBatches().front(), std::vector<std::string>(8, "cacheheropower"))
                << "the first download sends the power of each of the 8 heroes";
        }
        nlohmann::json record = m_Server.Record(playerId);
        record["cards"]["cards"]["Vanguard"] = 12;
        EXPECT_TRUE(m_Server.PutRecord(playerId, record));
        return playerId;
    }

    [[nodiscard]] long BatchesWith(const std::string& actionId) const
    {
        // A batch that holds the action twice still counts once: the result is a number of
        // batches, not of actions.
        const auto batches = m_Server.AcceptedBatches();
        return std::count_if(batches.begin(), batches.end(), [&](const std::vector<std::string>& ids) {
            return std::find(ids.begin(), ids.end(), actionId) != ids.end();
        });
    }
    [[nodiscard]] static nlohmann::json HeroOf(const nlohmann::json& record, const char* heroId)
    {
        return record.at("heroes").at("heroes").at(heroId);
    }

    tests::CapturedLog m_Log;
    tests::TempDir m_Folder;
    tests::TempDir m_Data;
    // Has to stay below m_Data, as m_Server has to stay below m_Folder, since each is built from
    // that folder; destruction in reverse order then ends the server before its folder goes.
    engine::DataFolder m_DataFolder{m_Data.Path()};
    tests::LocalServer m_Server{m_Folder};
};

TEST_F(HeroServerTest, AnEvolveAndANanobotUseReachTheServerInOneBatchAndLeaveItsRecordAsTheGamesOwn)
{
    const std::string playerId = NewAccountWithVanguardCards();
    auto run = Run();
    ASSERT_TRUE(run->Initialize());
    tests::ProgressionGame& game = *run->game;
    zentu::Hero& vanguard = *game.Heroes().GetHero("Vanguard");
    ASSERT_TRUE(game.World().Buffer().CurrentBuffer().empty()) << "the powers the server keeps are the game's";

    ASSERT_TRUE(vanguard.Evolve());
    ASSERT_TRUE(game.Nanobots().data()->UseNanobot(zentu::Nanobot::Id1, vanguard));
    // Read before any frame is stepped: the new tier's power differs from the cached one, so by
    // now its cacheheropower waits behind the evolve and the nanobot and goes out with them.
    const int power = vanguard.power();
    // Accepted batches add up over the runs: the first came from preparing the account, so this
    // run's batch is the second.
    ASSERT_TRUE(game.World().StepUntil([&] { return m_Server.AcceptedBatches().size() == 2; }, tests::ReplyFrames,
                                       tests::PauseMs));
    EXPECT_EQ(m_Server.AcceptedBatches().back(),
              (std::vector<std::string>{"evolvehero", "usenanobot", "cacheheropower"}));

    const nlohmann::json record = m_Server.Record(playerId);
    const nlohmann::json hero = HeroOf(record, "Vanguard");
    EXPECT_EQ(hero.at("tier"), vanguard.tier());
    EXPECT_EQ(hero.at("tier"), 2);
    EXPECT_EQ(hero.at("power"), power);
    // The server counts levels from 0, the game from 1.
    EXPECT_EQ(hero.at("levelIndex").get<int>() + 1, vanguard.level());
    EXPECT_EQ(hero.at("experience"), vanguard.experience());
    EXPECT_EQ(hero.at("experience"), 50) << "one nanobot1";
    EXPECT_EQ(record.at("wallet").at("soft"), game.Wallet().data()->softCurrency());
    EXPECT_EQ(record.at("cards").at("cards").at("Vanguard"), game.Cards().data()->GetCardAmount("Vanguard"));
    EXPECT_EQ(record.at("nanoBots").at("nanoBots").at("nanobot1"),
              game.Nanobots().data()->GetNanobotCount(zentu::Nanobot::Id1));
    EXPECT_FALSE(m_Log.ContainsWarning("the client says")) << "the server's rules agreed with the game's";
}

TEST_F(HeroServerTest, AnEvolveTheGameQuitBeforeSendingGoesOnTheNextStartOnce)
{
    const std::string playerId = NewAccountWithVanguardCards();
    {
        auto run = Run();
        ASSERT_TRUE(run->Initialize());
        ASSERT_TRUE(run->game->Heroes().GetHero("Vanguard")->Evolve());
        // No frame is stepped after the evolve, so it is still waiting when the run ends.
        EXPECT_EQ(run->game->World().Buffer().CurrentBuffer().serverActions.size(), 1u);
    }
    EXPECT_EQ(BatchesWith("evolvehero"), 0) << "the evolve was sent before the quit";
    EXPECT_EQ(HeroOf(m_Server.Record(playerId), "Vanguard").at("tier"), 1);

    auto next = Run();
    ASSERT_TRUE(next->Initialize());
    ASSERT_TRUE(next->game->World().StepUntil([&] { return BatchesWith("evolvehero") > 0; }, tests::ReplyFrames,
                                              tests::PauseMs))
        << "the stored batch was never sent";
    // Further frames give a second copy of the batch time to arrive; without them the count of 1
    // below would only describe the moment the first one came.
    next->game->World().Step(200);

    EXPECT_EQ(BatchesWith("evolvehero"), 1) << "the stored batch was sent once";
    const nlohmann::json record = m_Server.Record(playerId);
    EXPECT_EQ(HeroOf(record, "Vanguard").at("tier"), 2);
    EXPECT_EQ(record.at("cards").at("cards").at("Vanguard"), 2) << "paid once";
    zentu::Hero& vanguard = *next->game->Heroes().GetHero("Vanguard");
    EXPECT_EQ(vanguard.tier(), 2) << "the download came after the stored batch";
    EXPECT_EQ(next->game->Cards().data()->GetCardAmount("Vanguard"), 2);
    const int power = vanguard.power();
    // The power may travel in a later batch than the evolve, so the server's record is polled
    // until it matches.
    EXPECT_TRUE(next->game->World().StepUntil(
        [&] { return HeroOf(m_Server.Record(playerId), "Vanguard").at("power") == power; }, tests::ReplyFrames,
        tests::PauseMs))
        << "the new tier's power never reached the server";
}

} // namespace
