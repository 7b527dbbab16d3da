/*
 * Runs the game against a local account server process and checks what becomes of guest accounts,
 * stored logins and unsent action batches across restarts, refusals and lost data. Game runs
 * within one test share a data folder, so the second finds the login and batch that the first left
 * on the device. The server is observed through its request journal and player records, and
 * steered through a control client that can refuse an action, wipe accounts or clear the journal.
 * A run is closed before the stored batches are counted, so the count is what a next start would
 * find.
 */
#include "core/server/RequestBuffer.h"
#include "core/server/ServerModule.h"
#include "core/server/UseNanoBotAction.h"
#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/LoginLostEvent.h"
#include "progression/PlayerData.h"
#include "progression/PlayerLevelData.h"
#include "progression/PlayerLevelManager.h"
#include "progression/PlayerManager.h"
#include "progression/ProgressionContent.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "tests/progression/LocalServerRun.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "core/CoreComponents.h"

#include "engine/content/Resources.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileCredentialStore.h"
#include "engine/platform/SqlitePreferences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tests::GameRun;
using tests::LocalServer;
using tests::PauseMs;
using tests::ReplyFrames;

class AccountServerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the server's
    // process and control client without checking them again.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_Server.Start(error)) << error;
    }

    // Builds a game on the shared data folder but doesn't initialise it; the caller does that and
    // checks the result. A null server means the fixture's own.
    std::unique_ptr<GameRun> Run(const std::string& environment = "Local", LocalServer* server = nullptr)
    {
        return std::make_unique<GameRun>(m_DataFolder, environment,
                                         (server != nullptr ? *server : m_Server).process->BaseUrl(), false);
    }

    // A first start that ends with a nanobot used and not yet sent: the batch stays on the device for the next.
    std::string FirstStartLeavingABatch()
    {
        // This run is closed when the function returns, and no frame is stepped after the action
        // is buffered, which is why the batch is left over.
        auto first = Run();
        EXPECT_TRUE(first->Initialize());
        first->game->World().Server().BufferAction(
            std::make_shared<zentu::UseNanoBotAction>("nanobot1", "Vanguard", false));
        EXPECT_EQ(first->game->World().Buffer().CurrentBuffer().serverActions.size(), 1u);
        return first->game->Player().data().playerId();
    }

    // Opens the preferences anew instead of asking a game, so the number is what is stored on the
    // device. Call it once the last run is destroyed, as the tests here do.
    [[nodiscard]] std::size_t StoredBatches()
    {
        engine::SqlitePreferences preferences(m_DataFolder);
        const auto stored = preferences.Find(zentu::RequestBuffer::StorageKey);
        if (!stored)
            return 0;
        return nlohmann::json::parse(std::get<std::string>(*stored))["buffers"].size();
    }

    // A missing nanobot1 entry reads as 0, while a record without the outer objects throws and
    // fails the test.
    [[nodiscard]] static int Nanobots(const nlohmann::json& record)
    {
        return record.at("nanoBots").at("nanoBots").value("nanobot1", 0);
    }

    // Takes the secrets from the credential store rather than from a game, then searches the
    // captured log messages for them, for each environment that has a login.
    void ExpectNoLoginLogged()
    {
        engine::FileCredentialStore credentials(m_DataFolder);
        const std::optional<std::string> stored = credentials.Get("PlayerLoginData");
        ASSERT_TRUE(stored.has_value());
        const nlohmann::json logins = nlohmann::json::parse(*stored);
        for (const auto& [environment, login] : logins.at("loginData").items())
        {
            for (const char* member : {"token", "password", "hashedId"})
            {
                const std::string secret = login.value(member, std::string());
                // An empty secret would be found at position 0 of each message, so it is ruled out
                // first. This also catches an absent member, which value() turns into an empty
                // string.
                ASSERT_FALSE(secret.empty()) << environment << " has no " << member;
                for (const engine::LogEntry& entry : m_Log.Entries())
                    EXPECT_EQ(entry.message.find(secret), std::string::npos) << member << " in: " << entry.message;
            }
        }
    }

    // The order of these members matters: the folders are built before m_DataFolder and m_Server,
    // which are made from them, and are destroyed after both.
    tests::CapturedLog m_Log;
    tests::TempDir m_Folder;
    tests::TempDir m_Data;
    engine::DataFolder m_DataFolder{m_Data.Path()};
    LocalServer m_Server{m_Folder};
};

TEST_F(AccountServerTest, AFirstStartRegistersALaterOneLogsInAndTheAccountOutlivesARestartOfTheServer)
{
    std::string playerId;
    {
        auto first = Run();
        ASSERT_TRUE(first->Initialize());
        EXPECT_EQ(m_Server.Requests(), (std::vector<std::string>{"register", "getplayerdata"}));
        tests::ProgressionGame& game = *first->game;
        playerId = game.Player().data().playerId();
        EXPECT_EQ(game.Wallet().data()->softCurrency(), 1500);
        EXPECT_EQ(game.Wallet().data()->hardCurrency(), 20);
        EXPECT_EQ(game.Energy().data()->energyNumber(), 30);
        EXPECT_TRUE(game.Energy().data()->isFull());
        EXPECT_EQ(game.Level().data()->levelNumber(), 1);
        EXPECT_EQ(game.Level().data()->maxExperience(), 100) << "the shipped level table is read";
    }
    std::string error;
    ASSERT_TRUE(m_Server.Restart(error)) << error;

    auto second = Run();
    ASSERT_TRUE(second->Initialize());
    // The list holds the requests since the restart, so a lone getplayerdata shows that the second
    // run used the stored login.
    EXPECT_EQ(m_Server.Requests(), std::vector<std::string>{"getplayerdata"}) << "a second registration";
    EXPECT_EQ(second->game->Player().data().playerId(), playerId);
    EXPECT_TRUE(second->lostLogins.empty());
    ExpectNoLoginLogged();
}

TEST_F(AccountServerTest, ATokenTheServerRefusesLeadsToANewGuestAccountAndNeverToAnEndlessRetry)
{
    std::string playerId;
    {
        auto first = Run();
        ASSERT_TRUE(first->Initialize());
        playerId = first->game->Player().data().playerId();
    }
    const tests::HttpResult fault = m_Server.control->PostJson(
        "/__test/faults", {{"action", "getplayerdata"}, {"mode", "refuse"}, {"error", "unknown_token"}});
    ASSERT_EQ(fault.status, 200) << fault.body;

    auto second = Run();
    ASSERT_TRUE(second->Initialize()) << "the refused token held the start";
    // With no restart in between, the list covers both runs: two requests from the first, then the
    // refused load, a new registration and the load of the new account.
    EXPECT_EQ(m_Server.Requests(), (std::vector<std::string>{"register", "getplayerdata", "getplayerdata (refused)",
                                                             "register", "getplayerdata"}));
    EXPECT_EQ(second->lostLogins, std::vector<std::string>{"Local"});
    EXPECT_NE(second->game->Player().data().playerId(), playerId);
    EXPECT_TRUE(second->game->World().Events().downloadErrors.empty());
    ExpectNoLoginLogged();
}

TEST_F(AccountServerTest, AfterTheServersDatabaseWasWipedTheStoredBatchIsDroppedNamingItsActions)
{
    (void)FirstStartLeavingABatch();
    ASSERT_EQ(StoredBatches(), 1u);
    // The device keeps a token and a batch for a player the server no longer knows. Clearing the
    // journal as well makes the later counts cover the second run alone, hence one register and
    // not two.
    ASSERT_EQ(m_Server.control->PostJson("/__test/reset", nlohmann::json::object()).status, 200);
    ASSERT_EQ(m_Server.control->Delete("/__test/journal").status, 200);

    auto second = Run();
    ASSERT_TRUE(second->Initialize()) << "the batch of a forgotten account held the start";
    // Thirty more frames give a repeated send time to show up in the journal.
    second->game->World().Step(30);

    const std::vector<std::string> requests = m_Server.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "processbuffer (refused)"), 1)
        << "the batch was sent again: " << testing::PrintToString(requests);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "register"), 1);
    EXPECT_EQ(second->lostLogins, std::vector<std::string>{"Local"});
    EXPECT_TRUE(m_Log.ContainsWarning("its actions are dropped: usenanobot {\"nanoBotId\":\"nanobot1\""))
        << "no warning names the dropped action";
    // A new account starts with 3 nanobots; had the old batch been applied to it, the count would
    // be 2.
    EXPECT_EQ(Nanobots(m_Server.Record(second->game->Player().data().playerId())), 3)
        << "the new account got the old account's batch";
    second.reset();
    EXPECT_EQ(StoredBatches(), 0u);
}

struct LostLoginCase
{
    const char* name;
    // A plain function pointer, so the lambdas given for it can't capture; they reach the device
    // through the data folder.
    void (*lose)(const engine::DataFolder& dataFolder);
};

class LostLoginTest : public AccountServerTest, public ::testing::WithParamInterface<LostLoginCase>
{
};

TEST_P(LostLoginTest, TheNewGuestAccountNeverGetsTheOldAccountsBatchWhichStaysOnTheDevice)
{
    const std::string firstPlayer = FirstStartLeavingABatch();
    GetParam().lose(m_DataFolder);

    auto second = Run();
    ASSERT_TRUE(second->Initialize()) << "the start stalled";
    second->game->World().Step(200);
    const std::vector<std::string> requests = m_Server.Requests();
    // The journal isn't cleared in this test, so the two registrations are the first run's and the
    // second's.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "register"), 2) << testing::PrintToString(requests);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "processbuffer"), 0) << testing::PrintToString(requests);
    EXPECT_EQ(Nanobots(m_Server.Record(second->game->Player().data().playerId())), 3);
    // The old account still has 3 as well, because its use of a nanobot never reached the server.
    EXPECT_EQ(Nanobots(m_Server.Record(firstPlayer)), 3);
    second.reset();
    EXPECT_EQ(StoredBatches(), 1u) << "the batch was lost";
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, LostLoginTest,
    ::testing::Values(LostLoginCase{"AnUnreadableLoginRecord",
                                    [](const engine::DataFolder& dataFolder) {
                                        // The text breaks off inside a key, so a record exists but
                                        // can't be parsed.
                                        engine::FileCredentialStore credentials(dataFolder);
                                        ASSERT_TRUE(credentials.Set("PlayerLoginData", "{\"loginData\": {\"Loc"));
                                    }},
                      LostLoginCase{"ALostCredentialFileWithThePreferencesKept",
                                    [](const engine::DataFolder& dataFolder) {
                                        // remove() returns false when there was no such file, so
                                        // the assertion also proves that the login was stored
                                        // under this name. The batch is kept in the preferences
                                        // and survives.
                                        ASSERT_TRUE(std::filesystem::remove(
                                            dataFolder.Root() / engine::FileCredentialStore::DefaultFileName));
                                    }}),
    [](const ::testing::TestParamInfo<LostLoginCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(AccountServerTest, ABatchIsNeverSentToTheServerOfAnotherEnvironmentAndGoesWhenItsOwnIsBack)
{
    const std::string firstPlayer = FirstStartLeavingABatch();
    // A second server with its own database, which knows none of the first server's accounts.
    LocalServer other(m_Folder, "other.sqlite");
    std::string error;
    ASSERT_TRUE(other.Start(error)) << error;
    {
        // The environment name carries the server's address and so differs from plain Local: the
        // run finds no login for it, registers anew and sends no batch in 200 frames.
        auto elsewhere = Run("Local@" + other.process->BaseUrl(), &other);
        ASSERT_TRUE(elsewhere->Initialize());
        elsewhere->game->World().Step(200);
        EXPECT_EQ(other.Requests(), (std::vector<std::string>{"register", "getplayerdata"}));
    }
    EXPECT_EQ(StoredBatches(), 1u);

    auto back = Run();
    ASSERT_TRUE(back->Initialize());
    EXPECT_EQ(back->game->Player().data().playerId(), firstPlayer);
    // The batch uses one of 3 nanobots, so a count of 2 on the server means that it was applied.
    ASSERT_TRUE(back->game->World().StepUntil([&] { return Nanobots(m_Server.Record(firstPlayer)) == 2; }, ReplyFrames,
                                              PauseMs))
        << "the batch never reached its own server";
    // The server's record can change before the game has read the reply, so a few more frames pass
    // before the backlog is expected to be empty.
    back->game->World().Step(10);
    EXPECT_TRUE(back->game->World().Buffer().Backlog().buffers.empty());
}

} // namespace
