#pragma once

#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/support/TempDir.h"

#include "engine/content/AppSettings.h"
#include "engine/content/Resources.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/MemoryCredentialStore.h"
#include "engine/platform/MemoryPreferences.h"
#include "engine/serial/Sheets.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace engine
{
class FakeHttpClient;
class GameObject;
class ICredentialStore;
class IHttpClient;
class IPreferences;
} // namespace engine

namespace zentu
{
class AbilityManager;
class ArmorManager;
class CardInventory;
class CardsData;
class EnergyManager;
class HeroManager;
class GameLauncher;
class GameRewardParsing;
class LocalizationModule;
class MissionManager;
class MissionPreselects;
class NanobotManager;
class PlayerLevelManager;
class PlayerManager;
class SettingsManager;
class Wallet;
class WeaponsManager;
} // namespace zentu

namespace tests
{

inline constexpr const char* GuestPassword = "guest-pw-7f3a";

// The sheets the tests' content ships unless a test writes its own: energy Max 20 and RefillTime 600, levels with
// thresholds 100, 200 and 300.
[[nodiscard]] engine::SheetRows TestEnergySheet();
[[nodiscard]] engine::SheetRows TestLevelSheet();

// A content tree of the tests' own in a temporary folder: the configuration index listing "Energy" and
// "PlayerLevelConfig" and their tables, read with the game's table types, card, hero and nanobot tables without
// rows, the English text "ID_Ok", weapon button icons for the assault and sniper rifles only and hero look tables
// with the names of two factions and the colour of one element. Files may be replaced until the
// resources are first asked for.
class ProgressionContent final
{
public:
    ProgressionContent();

    void WriteTable(std::string_view id, const engine::SheetRows& sheet);
    // Any other file of the content, by its path under the root ("Definitions/Weapons/Rifle.json").
    void WriteFile(std::string_view path, std::string_view text);
    // Without the file: the content has no such table.
    void RemoveTable(std::string_view id);
    [[nodiscard]] engine::Resources& Resources();
    // Other resources over the same content: what the next start reads.
    [[nodiscard]] std::unique_ptr<engine::Resources> NewResources() const;

private:
    TempDir m_Root;
    std::unique_ptr<engine::Resources> m_Resources;
};

// What a device keeps between runs: preferences, credentials and the data folder. Each start of a game shares them.
struct Device
{
    engine::MemoryPreferences preferences;
    engine::MemoryCredentialStore credentials;
    TempDir data;
    engine::DataFolder dataFolder{data.Path()};
};

// A "getplayerdata" reply whose player data has these members over a plain account's (player "p-1" with 100 soft
// and 4 hard currency, full energy of 20, level 1, no cards, nanobots or hero records; server time 1735689600); a
// member given as null is left out.
[[nodiscard]] std::string PlayerDataReply(const nlohmann::json& members = nlohmann::json::object());

// Settings for a client of one server: environment "Local" at url, the tests' guest password.
[[nodiscard]] engine::AppSettings AccountSettings(std::string url);

// A headless game whose core scene holds the server, configurations, persistence and localization modules and then
// the account and progression managers in the shipped order, over a device and resources, talking through the given
// client.
class ProgressionGame final
{
public:
    ProgressionGame(engine::IHttpClient& http, Device& device, engine::Resources& resources,
                    engine::AppSettings settings);
    // Over platform parts of the test's choosing (the real preferences and credential store, say); each outlives
    // the game.
    ProgressionGame(engine::IHttpClient& http, engine::IPreferences& preferences, engine::ICredentialStore& credentials,
                    engine::DataFolder& dataFolder, engine::Resources& resources, engine::AppSettings settings);

    // Loads the core scene and runs its first frame. Without the roster the scene has no hero manager (nor the
    // squad presets that need it), so the first download sends no hero powers: for tests of the account's own
    // requests. addMore adds to the core scene after the managers.
    void Start(bool withRoster = true, const std::function<void(CoreSceneParts&)>& addMore = {});
    // With the mission manager and the reward parser after the other managers, in the shipped order (and the roster,
    // which they need); with the launcher also the game launcher right after the account manager, a white background
    // object for it and the system menu, menu and game scenes as scenes of one object each. addMore adds to the core
    // scene after the managers.
    void StartWithMissions(bool withLauncher = false, const std::function<void(CoreSceneParts&)>& addMore = {});

    [[nodiscard]] ServerClientWorld& World() { return m_World; }
    [[nodiscard]] zentu::PlayerManager& Player() { return *m_Player; }
    [[nodiscard]] zentu::Wallet& Wallet() { return *m_Wallet; }
    [[nodiscard]] zentu::EnergyManager& Energy() { return *m_Energy; }
    [[nodiscard]] zentu::PlayerLevelManager& Level() { return *m_Level; }
    [[nodiscard]] zentu::CardInventory& Cards() { return *m_Cards; }
    [[nodiscard]] zentu::WeaponsManager& Weapons() { return *m_Weapons; }
    [[nodiscard]] zentu::ArmorManager& Armors() { return *m_Armors; }
    [[nodiscard]] zentu::AbilityManager& Abilities() { return *m_Abilities; }
    [[nodiscard]] zentu::NanobotManager& Nanobots() { return *m_Nanobots; }
    [[nodiscard]] zentu::HeroManager& Heroes() { return *m_Heroes; }
    [[nodiscard]] zentu::SettingsManager& Settings() { return *m_Settings; }
    [[nodiscard]] zentu::MissionPreselects& Preselects() { return *m_Preselects; }
    [[nodiscard]] zentu::LocalizationModule& Localization() { return *m_Localization; }
    // Only after StartWithMissions.
    [[nodiscard]] zentu::MissionManager& Missions() { return *m_Missions; }
    [[nodiscard]] zentu::GameRewardParsing& Rewards() { return *m_Rewards; }
    // Only after StartWithMissions(true).
    [[nodiscard]] zentu::GameLauncher& Launcher() { return *m_Launcher; }
    [[nodiscard]] engine::GameObject& WhiteBackground() { return *m_WhiteBackground; }
    // Whether the core scene finished starting (published SceneInitializedEvent).
    [[nodiscard]] bool Initialized() const { return m_Initialized; }

private:
    void StartParts(bool withRoster, bool withMissions, bool withLauncher,
                    const std::function<void(CoreSceneParts&)>& addMore);

    ServerClientWorld m_World;
    zentu::PlayerManager* m_Player = nullptr;
    zentu::Wallet* m_Wallet = nullptr;
    zentu::EnergyManager* m_Energy = nullptr;
    zentu::PlayerLevelManager* m_Level = nullptr;
    zentu::CardInventory* m_Cards = nullptr;
    zentu::WeaponsManager* m_Weapons = nullptr;
    zentu::ArmorManager* m_Armors = nullptr;
    zentu::AbilityManager* m_Abilities = nullptr;
    zentu::NanobotManager* m_Nanobots = nullptr;
    zentu::HeroManager* m_Heroes = nullptr;
    zentu::SettingsManager* m_Settings = nullptr;
    zentu::MissionPreselects* m_Preselects = nullptr;
    zentu::LocalizationModule* m_Localization = nullptr;
    zentu::MissionManager* m_Missions = nullptr;
    zentu::GameRewardParsing* m_Rewards = nullptr;
    zentu::GameLauncher* m_Launcher = nullptr;
    engine::GameObject* m_WhiteBackground = nullptr;
    bool m_Initialized = false;
    std::vector<engine::Subscription> m_Subscriptions;
};

// A game over the device and resources whose first start registered a guest and downloaded the player data with
// these members (see PlayerDataReply), through the scripted client, its core scene started; none (with a test
// failure) when it did not start within 200 frames.
[[nodiscard]] std::unique_ptr<ProgressionGame> StartedGame(engine::FakeHttpClient& http, Device& device,
                                                           engine::Resources& resources,
                                                           const nlohmann::json& members = nlohmann::json::object());
// The same with the mission manager and the reward parser (StartWithMissions).
[[nodiscard]] std::unique_ptr<ProgressionGame> StartedGameWithMissions(
    engine::FakeHttpClient& http, Device& device, engine::Resources& resources,
    const nlohmann::json& members = nlohmann::json::object());

} // namespace tests
