/*
 * Runs the game against a real server process on this machine, so that tests can compare what the
 * device holds with what the server stored. GameRun wires the preferences, credentials, content
 * and HTTP client into one game and starts it in its constructor; Initialize then steps frames
 * until the player data has arrived. LocalServer owns the process and a second HTTP client that
 * reads and changes the server's state through its "/__test" routes. Start has to succeed before
 * those queries are used, because it creates that client.
 */
#include "tests/progression/LocalServerRun.h"

#include "core/CoreComponents.h"
#include "progression/LoginLostEvent.h"
#include "progression/ProgressionContent.h"

#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace tests
{

std::filesystem::path ShippedContent()
{
    return std::filesystem::path(ZENTU_SOURCE_DIR) / "content";
}

const zentu::server::Tables& ShippedServerTables()
{
    // The tables are read on the first call and shared by later ones. If the read throws, the
    // static stays uninitialised and the next call tries again.
    static const zentu::server::Tables tables = [] {
        std::string error;
        std::optional<zentu::server::Tables> loaded = zentu::server::Tables::Load(ShippedContent(), {}, error);
        if (!loaded)
            throw std::runtime_error("the server cannot read the shipped tables: " + error);
        return std::move(*loaded);
    }();
    return tables;
}

GameRun::GameRun(engine::DataFolder& dataFolder, const std::string& environment, const std::string& url,
                 bool withRoster, bool withMissions)
    : preferences(dataFolder)
    , credentials(dataFolder)
    , resources(ShippedContent())
{
    zentu::RegisterCoreAssets(resources);
    zentu::RegisterProgressionAssets(resources);
    engine::AppSettings settings = AccountSettings(url);
    // The same name goes into the first environment and into the current one, so the current
    // environment names an entry of the list.
    settings.environments.front().name = environment;
    settings.currentEnvironment = environment;
    game =
        std::make_unique<ProgressionGame>(http, preferences, credentials, dataFolder, resources, std::move(settings));
    // Subscribed before the game starts, so that a login lost in the first frames is recorded too.
    // The handler holds this, so the GameRun must stay at its address.
    lost = game->World().World().Hub().GetEvent<zentu::LoginLostEvent>().Subscribe(
        [this](const zentu::LoginLostEvent& event) { lostLogins.push_back(event.environment); });
    scenes.Listen(game->World().World().Hub());
    if (withMissions)
    {
        // Registered before the start, because a first start goes into its first mission by itself
        // and needs the level scene by then.
        for (const char* level : ShippedLevels)
            game->World().World().Scenes().Register(level, [](engine::Scene& built) { built.CreateObject("Map"); });
        game->StartWithMissions(true);
    }
    else
        game->Start(withRoster);
}

bool GameRun::Initialize()
{
    return game->World().StepUntil([this] { return game->Initialized(); }, ReplyFrames, PauseMs);
}

LocalServer::LocalServer(const TempDir& folder, const std::string& name)
    : database(folder.File(name))
{
}

bool LocalServer::Start(std::string& error)
{
    process = std::make_unique<ServerProcess>();
    // On failure control is left as it was: null after a first Start, the previous client after a
    // Restart.
    if (!process->Start({"--db", database, "--test-mode", "--content", ShippedContent().string()}, error))
        return false;
    control = std::make_unique<HttpTestClient>(process->BaseUrl());
    return true;
}

// Needs an earlier Start, since it stops the process through its pointer. A GameRun made before it
// still has the old base URL in its settings.
bool LocalServer::Restart(std::string& error)
{
    (void)process->Stop();
    return Start(error);
}

namespace
{

// The reply of a journal entry; a discarded value while the request has none yet.
nlohmann::json ReplyOf(const nlohmann::json& entry)
{
    const auto body = entry.find("replyBody");
    if (body == entry.end() || !body->is_string())
        return nlohmann::json(nlohmann::json::value_t::discarded);
    // With exceptions switched off, text that is not JSON also gives a discarded value, which the
    // callers' is_object() check turns away.
    return nlohmann::json::parse(body->get<std::string>(), nullptr, false);
}

} // namespace

std::vector<std::string> LocalServer::Requests() const
{
    std::vector<std::string> routes;
    for (const nlohmann::json& entry : control->Get("/__test/journal").Json())
    {
        const nlohmann::json reply = ReplyOf(entry);
        // Acceptance is an "id" of 1. A reply of {"id":1} to "endgame" lists "endgame"; another
        // id, a missing one, or no readable reply lists "endgame (refused)".
        const bool refused = !reply.is_object() || reply.value("id", 0) != 1;
        routes.push_back(entry.value("action", std::string()) + (refused ? " (refused)" : ""));
    }
    return routes;
}

std::vector<std::vector<std::string>> LocalServer::AcceptedBatches() const
{
    std::vector<std::vector<std::string>> batches;
    for (const nlohmann::json& entry : control->Get("/__test/journal").Json())
    {
        const nlohmann::json reply = ReplyOf(entry);
        if (entry.value("action", std::string()) != "processbuffer" || !reply.is_object() || reply.value("id", 0) != 1)
            continue;
        const nlohmann::json buffer =
            nlohmann::json::parse(entry.at("fields").value("buffer", std::string()), nullptr, false);
        // The batch is added before its buffer is checked, so an accepted batch with an unreadable
        // buffer still counts, as an empty list.
        std::vector<std::string>& ids = batches.emplace_back();
        if (!buffer.is_array())
            continue;
        for (const nlohmann::json& action : buffer)
            ids.push_back(action.value("Item1", std::string()));
    }
    return batches;
}

nlohmann::json LocalServer::Record(const std::string& playerId) const
{
    return control->Get("/__test/accounts/" + playerId).Json();
}

bool LocalServer::PutRecord(const std::string& playerId, const nlohmann::json& record) const
{
    return control->Send("PUT", "/__test/accounts/" + playerId, record.dump(), "application/json").status == 200;
}

} // namespace tests
