#pragma once

#include "server/Tables.h"
#include "tests/core/SceneLoaderTestSupport.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include "engine/async/Subscription.h"
#include "engine/content/Resources.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileCredentialStore.h"
#include "engine/platform/SqlitePreferences.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tests
{

inline constexpr int ReplyFrames = 5000;
inline constexpr int PauseMs = 1;
// The level scenes the shipped missions name; a run with the missions has each as a scene of one object.
inline constexpr const char* ShippedLevels[] = {"zentuLevelStreets", "zentuLevelHighway", "zentuLevelTower",
                                                "zentuLevelSkies"};

[[nodiscard]] std::filesystem::path ShippedContent();
// The local server's tables read from the shipped content, as the server reads them (throws when it cannot).
[[nodiscard]] const zentu::server::Tables& ShippedServerTables();

// One run of the game on the device, as a start of the process would make it: the preferences and the credential
// store read from the data folder, the shipped content, the real HTTP client. Without the roster the core scene has
// no hero manager, so the first download sends no hero powers: for tests of the account's own requests. With the
// missions it also has the mission manager, the reward parser and the game launcher (StartWithMissions(true)).
struct GameRun
{
    GameRun(engine::DataFolder& dataFolder, const std::string& environment, const std::string& url,
            bool withRoster = true, bool withMissions = false);

    // Until the core scene has started, that is until the player data is applied.
    bool Initialize();

    engine::SqlitePreferences preferences;
    engine::FileCredentialStore credentials;
    engine::Resources resources;
    engine::CurlHttpClient http{""};
    std::vector<std::string> lostLogins;
    SceneEventRecorder scenes; // every scene event of the run, from its first frame
    std::unique_ptr<ProgressionGame> game; // last: it goes first
    engine::Subscription lost;
};

// A local server on the shipped content, with its database in a file so that it can be restarted.
struct LocalServer
{
    explicit LocalServer(const TempDir& folder, const std::string& name = "server.sqlite");

    [[nodiscard]] bool Start(std::string& error);
    // Stopped and started again on the same database (on another port).
    [[nodiscard]] bool Restart(std::string& error);

    // The routes of the game requests received since start, in order, each with the reply's id.
    [[nodiscard]] std::vector<std::string> Requests() const;
    // The action ids of every batch the server accepted, batch by batch.
    [[nodiscard]] std::vector<std::vector<std::string>> AcceptedBatches() const;
    [[nodiscard]] nlohmann::json Record(const std::string& playerId) const;
    // Replaces the account's record; false when the server refused it.
    [[nodiscard]] bool PutRecord(const std::string& playerId, const nlohmann::json& record) const;

    std::string database;
    std::unique_ptr<ServerProcess> process;
    std::unique_ptr<HttpTestClient> control;
};

} // namespace tests
