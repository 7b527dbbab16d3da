/*
 * Runs a guest's registration and first download over real HTTP against a server process with an
 * in-memory database. SetUp gives the server override sheets and the client a different
 * configuration, then starts the server before the client world that connects to it. Send pumps
 * the client's frames until the reply has been handled. The test follows the token from
 * registration into the download, compares tables, index, server journal and log, and finally
 * starts a second game on the same data folder to read the cache back.
 */
#include "core/configurations/ConfigurationBase.h"
#include "core/configurations/ConfigurationsData.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/server/GetDataServerAction.h"
#include "core/server/RegisterServerAction.h"
#include "core/server/ServerModule.h"
#include "core/server/ServerRequest.h"
#include "tests/core/configurations/ConfigurationTestSupport.h"
#include "tests/core/server/AccountTestSupport.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "engine/base/TypeInfo.h"
#include "engine/content/Resources.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/MemoryPreferences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tests::account::PlayerDataObjects;
using tests::account::TestDownload;

// The replies come from another process and need real time: 5000 frames with a pause of 1 ms allow
// about five seconds before Send gives up.
constexpr int PauseMs = 1;
constexpr int ReplyFrames = 5000;

const std::string ServerContent = std::string(ZENTU_SOURCE_DIR) + "/tests/server/fixtures";

// The client's copy of the server's "Energy" table.
struct EnergyTestRow
{
    std::string id;
    std::int32_t value = 0;

    // Columns are picked by their header names, so the names here must match the header row of the
    // Energy sheets, including the capital in "Value".
    void Deserialize(const zentu::ConfigurationColumns& columns)
    {
        zentu::ReadColumn(columns, "id", id);
        zentu::ReadColumn(columns, "Value", value);
    }

    bool operator==(const EnergyTestRow&) const = default;
};

void PrintTo(const EnergyTestRow& row, std::ostream* out)
{
    *out << row.id << "=" << row.value;
}

class EnergyTestTable final : public zentu::ConfigurationBase<EnergyTestRow>
{
    ENGINE_TYPE(EnergyTestTable)
};

// These rows and the timestamp below repeat what SetUp writes for the server; change both places
// together.
const std::vector<EnergyTestRow> OverrideRows = {{"Max", 45}, {"RefillTime", 90}, {"HardMissionEnergyCoef", 2}};
constexpr std::int64_t OverrideTimestamp = 1767225600;

// Registration belongs to one Resources object, so the second start, which has its own, has to
// call this again.
void RegisterEnergy(engine::Resources& resources)
{
    zentu::RegisterConfiguration<EnergyTestTable>(resources, "Energy");
}

// A guest registers with the real local server and downloads its data; the server sends its override sheets, since
// the client's configuration is another one.
class AccountActionServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both files must be in the folder before the server starts with it as its --sheets
        // argument.
        m_Sheets.WriteFile("ConfigurationsData.json",
                           R"({"version": "0.1.0", "variant": "default", "timestamp": 1767225600})");
        m_Sheets.WriteFile("Energy.csv", "id,Value\nstring,int\nMax,45\nRefillTime,90\nHardMissionEnergyCoef,2\n");
        std::string error;
        ASSERT_TRUE(m_Server.Start(
            {"--db", ":memory:", "--test-mode", "--content", ServerContent, "--sheets", m_Sheets.Path().string()},
            error))
            << error;
        // A client apart from the game's, so reading the journal does not pass through the code
        // under test.
        m_Control = std::make_unique<tests::HttpTestClient>(m_Server.BaseUrl());

        tests::TestIndex index;
        index.configurationList = {"TestTable", "Energy"};
        m_Content.WriteIndex(index);
        // Deliberately unlike the override: Max is 30 against 45, RefillTime 300 against 90, and
        // the third row is absent. Equal rows later therefore prove that the server's sheet was
        // applied.
        m_Content.WriteTable("Energy", {{"id", "Value"}, {"string", "int"}, {"Max", "30"}, {"RefillTime", "300"}});
        RegisterEnergy(m_Content.Resources());
        m_Game = std::make_unique<tests::ServerClientWorld>(
            m_Http, m_Preferences, tests::ServerSettings(m_Server.BaseUrl()), m_Content.Services());
        m_Game->Start();
    }

    // Gives false when the frames run out before the task completes. A refused reply ends that way
    // too, since the task then stays open.
    template <typename TAction>
    bool Send(const std::shared_ptr<TAction>& action)
    {
        const auto task = m_Game->Load(action);
        return m_Game->StepUntil([&] { return task.IsCompleted(); }, ReplyFrames, PauseMs);
    }

    tests::CapturedLog m_Log;
    tests::TempDir m_Sheets;
    // Declared before the client's members and so destroyed after them: the server is still there
    // while the client shuts down.
    tests::ServerProcess m_Server;
    std::unique_ptr<tests::HttpTestClient> m_Control;
    tests::ConfigurationContent m_Content;
    PlayerDataObjects m_Objects;
    engine::CurlHttpClient m_Http{""};
    engine::MemoryPreferences m_Preferences;
    std::unique_ptr<tests::ServerClientWorld> m_Game; // last: it pumps the client
};

TEST_F(AccountActionServerTest, ARegisteredGuestDownloadsItsDataAndTheServersSheetsWhichAreCachedForTheNextStart)
{
    const std::string password = "guest-pass-e2e";
    auto registration = std::make_shared<zentu::RegisterServerAction>(password);
    ASSERT_TRUE(Send(registration));
    ASSERT_NE(registration->serverResult, nullptr);
    const std::string token = registration->serverResult->token;
    const std::string hashedId = registration->serverResult->hashedId;
    ASSERT_FALSE(token.empty());
    ASSERT_FALSE(hashedId.empty());
    // The download has no token of its own; this provider adds it to later requests. It captures a
    // copy, so it does not depend on the registration action staying alive.
    m_Game->Server().headers.push_back([token] { return std::make_pair(std::string("token"), token); });

    auto download = std::make_shared<TestDownload>(m_Game->Configurations());
    m_Objects.RegisterWith(*download);
    ASSERT_TRUE(Send(download));

    EXPECT_EQ(m_Objects.loads, PlayerDataObjects::RegistrationOrder);
    ASSERT_NE(m_Objects.wallet.Raw(), nullptr);
    EXPECT_EQ(m_Objects.wallet.Raw()->soft, 1500);
    EXPECT_EQ(m_Objects.wallet.Raw()->hard, 20);
    // rfind with start position 0 can match at the beginning alone, which makes this a prefix
    // test.
    EXPECT_EQ(m_Objects.whole.Raw()->playerId.rfind("p-", 0), 0u) << m_Objects.whole.Raw()->playerId;
    EXPECT_EQ(m_Objects.wallet.Raw(), download->serverResult->playerData->wallet);

    zentu::ConfigurationsModule& module = m_Game->Configurations();
    const auto energy = module.GetConfig<EnergyTestTable>("Energy");
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(energy->rows, OverrideRows);
    // The server has no sheet for this table, so the shipped rows must survive an update that
    // replaces Energy.
    EXPECT_EQ(module.GetConfig<tests::TestTable>("TestTable")->rows, tests::ShippedTestRows());
    const auto index = module.GetConfigurationsData();
    EXPECT_EQ(index->version, "0.1.0");
    EXPECT_EQ(index->variant, "default");
    EXPECT_EQ(index->timestamp, OverrideTimestamp);
    EXPECT_TRUE(std::filesystem::exists(index->GetConfigurationCryptoPath("Energy")));

    const nlohmann::json journal = m_Control->Get("/__test/journal").Json();
    // Registration and download make two entries, so index 1 is the download. Version 0.1.0
    // appears in its path as 0-1-0.
    ASSERT_EQ(journal.size(), 2u) << journal.dump();
    EXPECT_EQ(journal[1]["path"], "/0-1-0/getplayerdata");
    EXPECT_EQ(journal[1]["fields"]["token"], token);
    EXPECT_EQ(journal[1]["fields"]["timestamp"], "1700000000") << "the request carries the configuration held before";
    for (const std::string& secret : {password, token, hashedId})
    {
        for (const engine::LogEntry& entry : m_Log.Entries())
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << "a secret in: " << entry.message;
    }

    // The next start, offline: the same data folder and credentials, the content read afresh.
    const std::unique_ptr<engine::Resources> resources = m_Content.NewResources();
    // The new Resources would give 30 and 300 from the shipped file, so the override rows found
    // below can only have come from the cache.
    RegisterEnergy(*resources);
    tests::ConfigurationGame nextStart(m_Content, *resources);
    nextStart.Start();
    const auto cached = nextStart.Module().GetConfig<EnergyTestTable>("Energy");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->rows, OverrideRows);
    EXPECT_EQ(nextStart.Module().GetConfigurationsData()->timestamp, OverrideTimestamp);
}

} // namespace
