/*
 * Builds what the progression tests run on: a temporary content folder with small tables, and a
 * headless game whose core scene is put together in code. Content files are written first, because
 * asking for the shared resources closes the folder to changes. Both start methods of the game
 * lead to StartParts(), which adds the managers and keeps plain pointers to them for the
 * accessors. StartGame() goes further: it scripts the registration and download replies and steps
 * until the core scene reports that it is initialized.
 */
#include "tests/progression/ProgressionTestWorld.h"

#include "core/CoreComponents.h"
#include "core/LocalizationModule.h"
#include "core/SceneEvents.h"
#include "core/Scenes.h"
#include "progression/AbilityManager.h"
#include "progression/ArmorManager.h"
#include "progression/CardInventory.h"
#include "progression/EnergyManager.h"
#include "progression/HeroManager.h"
#include "progression/MissionPreselects.h"
#include "progression/NanobotManager.h"
#include "progression/PlayerLevelManager.h"
#include "progression/PlayerManager.h"
#include "progression/ProgressionContent.h"
#include "progression/SettingsManager.h"
#include "progression/Wallet.h"
#include "progression/WeaponsManager.h"
#include "progression/launcher/GameLauncher.h"
#include "progression/missions/MissionManager.h"
#include "progression/rewards/GameRewardParsing.h"
#include "tests/core/SkeletonTestTypes.h"

#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace tests
{

namespace
{

// Writes a line per row with the cells joined by commas: {"Max", "20"} becomes "Max,20". Nothing
// is quoted, so a cell must not contain a comma, a quote or a line break.
std::string CsvOf(const engine::SheetRows& sheet)
{
    std::string text;
    for (const auto& row : sheet)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i > 0 ? "," : "") + row[i];
        text += "\n";
    }
    return text;
}

// Registers the asset types before handing the resources out, so the first load can already read
// them. Resources() and NewResources() share this, so a second start knows the same types.
std::unique_ptr<engine::Resources> MakeResources(const std::filesystem::path& root)
{
    auto resources = std::make_unique<engine::Resources>(root);
    zentu::RegisterCoreAssets(*resources);
    zentu::RegisterProgressionAssets(*resources);
    return resources;
}

} // namespace

// Column names come first, then column types, then the data. Max matches the energy amount of 20
// in PlayerDataReply(), so change both together to keep the default account's energy full.
engine::SheetRows TestEnergySheet()
{
    return {{"id", "Value"}, {"string", "int"}, {"Max", "20"}, {"RefillTime", "600"}, {"HardMissionEnergyCoef", "2"}};
}

engine::SheetRows TestLevelSheet()
{
    return {{"playerLevel", "levelXP"}, {"int", "int"}, {"1", "0"}, {"2", "100"}, {"3", "200"}, {"4", "300"}};
}

ProgressionContent::ProgressionContent()
{
    // The index is separate from the tables: writing a table under a new id does not add it to
    // configurationList.
    m_Root.WriteFile("Configurations/ConfigurationsData.json",
                     R"({"assetType": "ConfigurationsData", "version": "0.1.0", "variant": "default",)"
                     R"( "timestamp": 1735689600, "configurationList": ["Energy", "PlayerLevelConfig"]})");
    WriteTable("Energy", TestEnergySheet());
    WriteTable("PlayerLevelConfig", TestLevelSheet());
    // From here the tables have a name row and a type row but no data; a test that needs entries
    // replaces them.
    WriteTable("CardConfig", {{"cardId", "isHeroCard"}, {"string", "bool"}});
    WriteTable("Nanobots", {{"id", "amount"}, {"string", "int"}});
    WriteTable("HeroesConfig", {{"heroId", "classType"}, {"string", "string"}});
    WriteTable("HeroTierConfig", {{"tier", "tierCards"}, {"int", "int"}});
    m_Root.WriteFile("Localizations/en.txt", "ID_Ok = OK\n");
    m_Root.WriteFile(
        "Definitions/Looks/WeaponGUI.json",
        R"({"assetType": "WeaponGUI", "weaponTypeIcons": {"AssaultRifle": "game-button-assault-rifle-ico",)"
        R"( "SniperRifle": "game-button-sniper-rifle-ico"}})");
    m_Root.WriteFile("Definitions/Looks/HeroGui.json",
                     R"({"assetType": "HeroGui", "factionNames": {"Agents": "ID_Agents", "Elites": "ID_Elites"},)"
                     R"( "heroColors": {"Kinetic": "#F36677FF"}})");
}

void ProgressionContent::WriteTable(std::string_view id, const engine::SheetRows& sheet)
{
    // The resources may already have read the old file, so a late change could go unnoticed;
    // throwing exposes the wrong order. NewResources() leaves m_Resources unset and does not trip
    // this check.
    if (m_Resources)
        throw std::logic_error("the content's resources exist already");
    m_Root.WriteFile("Configurations/" + std::string(id) + ".csv", CsvOf(sheet));
}

void ProgressionContent::WriteFile(std::string_view path, std::string_view text)
{
    if (m_Resources)
        throw std::logic_error("the content's resources exist already");
    m_Root.WriteFile(path, text);
}

void ProgressionContent::RemoveTable(std::string_view id)
{
    if (m_Resources)
        throw std::logic_error("the content's resources exist already");
    // remove() returns false rather than throwing when the file is missing, so a misspelt id
    // passes silently. The index still lists a removed "Energy" or "PlayerLevelConfig".
    std::filesystem::remove(m_Root.Path() / "Configurations" / (std::string(id) + ".csv"));
}

engine::Resources& ProgressionContent::Resources()
{
    if (!m_Resources)
        m_Resources = MakeResources(m_Root.Path());
    return *m_Resources;
}

std::unique_ptr<engine::Resources> ProgressionContent::NewResources() const
{
    return MakeResources(m_Root.Path());
}

std::string PlayerDataReply(const nlohmann::json& members)
{
    nlohmann::json data = {{"playerId", "p-1"},
                           {"wallet", {{"soft", 100}, {"hard", 4}}},
                           {"energy", {{"amount", 20}, {"next", -1}}},
                           {"player", {{"level", 0}, {"levelXp", 0}}},
                           {"cards", {{"cards", nlohmann::json::object()}}},
                           {"nanoBots", {{"nanoBots", nlohmann::json::object()}}},
                           {"heroes", {{"heroes", nlohmann::json::object()}}},
                           {"time", {{"time", 1735689600}}}};
    // update() replaces whole top-level members without merging inside them: passing {"wallet":
    // {"soft": 5}} also drops the default hard 4.
    data.update(members);
    // A null marks a member to leave out, so {"cards": null} removes cards. erase() returns the
    // iterator after the erased member, so the loop must not advance again in that case.
    for (auto member = data.begin(); member != data.end();)
        member = member->is_null() ? data.erase(member) : std::next(member);
    return nlohmann::json{{"id", 1},
                          {"playerData", data},
                          {"sheets", nlohmann::json::array()},
                          {"configuration", {{"variant", "default"}, {"timestamp", 1735689600}}}}
        .dump();
}

engine::AppSettings AccountSettings(std::string url)
{
    engine::AppSettings settings = ServerSettings(std::move(url));
    settings.guestPassword = GuestPassword;
    return settings;
}

ProgressionGame::ProgressionGame(engine::IHttpClient& http, Device& device, engine::Resources& resources,
                                 engine::AppSettings settings)
    : ProgressionGame(http, device.preferences, device.credentials, device.dataFolder, resources, std::move(settings))
{
}

ProgressionGame::ProgressionGame(engine::IHttpClient& http, engine::IPreferences& preferences,
                                 engine::ICredentialStore& credentials, engine::DataFolder& dataFolder,
                                 engine::Resources& resources, engine::AppSettings settings)
    : m_World(http, preferences, std::move(settings), ConfigurationServices{resources, dataFolder, credentials})
{
    // Subscribed in the constructor, before a start can load the core scene, so the event is not
    // missed. The handler captures this, so the game must stay at one address; StartGame() moves a
    // unique_ptr, not the game.
    m_Subscriptions.push_back(m_World.World().Hub().GetEvent<zentu::SceneInitializedEvent>().Subscribe(
        [this](const zentu::SceneInitializedEvent& evt) {
            if (evt.sceneName == zentu::Scenes::coreScene)
                m_Initialized = true;
        }));
}

void ProgressionGame::Start(bool withRoster, const std::function<void(CoreSceneParts&)>& addMore)
{
    StartParts(withRoster, false, false, addMore);
}

void ProgressionGame::StartWithMissions(bool withLauncher, const std::function<void(CoreSceneParts&)>& addMore)
{
    StartParts(true, true, withLauncher, addMore);
}

// Managers left out by the flags keep a null pointer, and their accessors must not be called:
// without the roster that means Heroes() and Preselects().
void ProgressionGame::StartParts(bool withRoster, bool withMissions, bool withLauncher,
                                 const std::function<void(CoreSceneParts&)>& addMore)
{
    if (withLauncher)
    {
        // The launcher reads which scenes are loaded beside the core scene, as in the game: the test world's own
        // first scene goes first.
        m_World.World().Scenes().UnloadAsync(m_World.World().Test().GetScene());
        // The unload is asynchronous, so a frame runs here before the core scene is started.
        m_World.Step();
        for (const char* scene : {zentu::Scenes::systemMenuScene, zentu::Scenes::menuScene, zentu::Scenes::gameScene})
            m_World.World().Scenes().Register(scene, [](engine::Scene& built) { built.CreateObject("Root"); });
    }
    // addMore is captured by reference, so the scene has to be built before StartParts() returns.
    m_World.Start([this, withRoster, withMissions, withLauncher, &addMore](CoreSceneParts& parts) {
        m_Localization = &parts.AddGameModule<zentu::LocalizationModule>("LocalizationModule");
        // The order of these children matters: the account manager comes ahead of the wallet,
        // energy and level managers that its download fills, with the launcher directly after it
        // when wanted.
        m_Player = &parts.managers->CreateChild("PlayerManager").AddComponent<zentu::PlayerManager>();
        if (withLauncher)
        {
            m_Launcher = &parts.managers->CreateChild("GameLauncher").AddComponent<zentu::GameLauncher>();
            m_WhiteBackground = &parts.managers->CreateChild("WhiteBackground");
            m_Launcher->m_WhiteBgr = engine::Handle<engine::GameObject>(*m_WhiteBackground);
        }
        m_Wallet = &parts.managers->CreateChild("Wallet").AddComponent<zentu::Wallet>();
        m_Energy = &parts.managers->CreateChild("EnergyManager").AddComponent<zentu::EnergyManager>();
        m_Level = &parts.managers->CreateChild("PlayerLevelManager").AddComponent<zentu::PlayerLevelManager>();
        m_Cards = &parts.managers->CreateChild("CardInventory").AddComponent<zentu::CardInventory>();
        m_Nanobots = &parts.managers->CreateChild("NanobotManager").AddComponent<zentu::NanobotManager>();
        m_Weapons = &parts.managers->CreateChild("WeaponsManager").AddComponent<zentu::WeaponsManager>();
        m_Armors = &parts.managers->CreateChild("ArmorManager").AddComponent<zentu::ArmorManager>();
        m_Abilities = &parts.managers->CreateChild("AbilityManager").AddComponent<zentu::AbilityManager>();
        if (withRoster)
            m_Heroes = &parts.managers->CreateChild("HeroManager").AddComponent<zentu::HeroManager>();
        m_Settings = &parts.managers->CreateChild("SettingsManager").AddComponent<zentu::SettingsManager>();
        if (withRoster)
            m_Preselects = &parts.managers->CreateChild("MissionPreselects").AddComponent<zentu::MissionPreselects>();
        if (withMissions)
        {
            m_Missions = &parts.managers->CreateChild("MissionManager").AddComponent<zentu::MissionManager>();
            m_Rewards = &parts.managers->CreateChild("GameRewardParsing").AddComponent<zentu::GameRewardParsing>();
        }
        // Calling an empty std::function throws, and an empty one is the default argument.
        if (addMore)
            addMore(parts);
    });
}

namespace
{

// Scripts a registration and then a download, so the device must not yet hold a login for "Local".
// With one, the game would download at once and be answered with the registration reply.
std::unique_ptr<ProgressionGame> StartGame(engine::FakeHttpClient& http, Device& device, engine::Resources& resources,
                                           const nlohmann::json& members, bool withMissions)
{
    http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
    http.QueueReply(200, PlayerDataReply(members));
    auto game = std::make_unique<ProgressionGame>(http, device, resources, AccountSettings("http://127.0.0.1:8731"));
    if (withMissions)
        game->StartWithMissions();
    else
        game->Start();
    const bool started = game->World().StepUntil([&game] { return game->Initialized(); }, 200);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and does not
    // compile in a function with a result. The caller gets null instead and has to check for it.
    EXPECT_TRUE(started) << "the core scene did not start";
    // A conditional expression does not move a local implicitly and a unique_ptr cannot be copied,
    // hence std::move.
    return started ? std::move(game) : nullptr;
}

} // namespace

std::unique_ptr<ProgressionGame> StartedGame(engine::FakeHttpClient& http, Device& device, engine::Resources& resources,
                                             const nlohmann::json& members)
{
    return StartGame(http, device, resources, members, false);
}

std::unique_ptr<ProgressionGame> StartedGameWithMissions(engine::FakeHttpClient& http, Device& device,
                                                         engine::Resources& resources, const nlohmann::json& members)
{
    return StartGame(http, device, resources, members, true);
}

} // namespace tests
