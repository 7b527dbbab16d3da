#include "tests/progression/ProgressionTestWorld.h"

#include "core/CoreComponents.h"
#include "core/SceneEvents.h"
#include "progression/EnergyManager.h"
#include "progression/PlayerLevelManager.h"
#include "progression/PlayerManager.h"
#include "progression/ProgressionContent.h"
#include "progression/Wallet.h"
#include "tests/core/SkeletonTestTypes.h"

#include "engine/object/GameObject.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace tests
{

namespace
{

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

std::unique_ptr<engine::Resources> MakeResources(const std::filesystem::path& root)
{
    auto resources = std::make_unique<engine::Resources>(root);
    zentu::RegisterCoreAssets(*resources);
    zentu::RegisterProgressionAssets(*resources);
    return resources;
}

} // namespace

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
    m_Root.WriteFile("Configurations/ConfigurationsData.json",
                     R"({"assetType": "ConfigurationsData", "version": "0.1.0", "variant": "default",)"
                     R"( "timestamp": 1735689600, "configurationList": ["Energy", "PlayerLevelConfig"]})");
    WriteTable("Energy", TestEnergySheet());
    WriteTable("PlayerLevelConfig", TestLevelSheet());
}

void ProgressionContent::WriteTable(std::string_view id, const engine::SheetRows& sheet)
{
    if (m_Resources)
        throw std::logic_error("the content's resources exist already");
    m_Root.WriteFile("Configurations/" + std::string(id) + ".csv", CsvOf(sheet));
}

void ProgressionContent::RemoveTable(std::string_view id)
{
    if (m_Resources)
        throw std::logic_error("the content's resources exist already");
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
    m_Subscriptions.push_back(m_World.World().Hub().GetEvent<zentu::SceneInitializedEvent>().Subscribe(
        [this](const zentu::SceneInitializedEvent&) { m_Initialized = true; }));
}

void ProgressionGame::Start()
{
    m_World.Start([this](CoreSceneParts& parts) {
        m_Player = &parts.managers->CreateChild("PlayerManager").AddComponent<zentu::PlayerManager>();
        m_Wallet = &parts.managers->CreateChild("Wallet").AddComponent<zentu::Wallet>();
        m_Energy = &parts.managers->CreateChild("EnergyManager").AddComponent<zentu::EnergyManager>();
        m_Level = &parts.managers->CreateChild("PlayerLevelManager").AddComponent<zentu::PlayerLevelManager>();
    });
}

} // namespace tests
