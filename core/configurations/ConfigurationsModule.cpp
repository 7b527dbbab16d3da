#include "core/configurations/ConfigurationsModule.h"

#include "core/configurations/ConfigurationCache.h"
#include "core/configurations/ConfigurationsData.h"
#include "core/server/ServerModule.h"

#include "engine/di/Injector.h"
#include "engine/object/Handle.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/ICredentialStore.h"

namespace zentu
{

namespace
{

constexpr std::string_view TablesFolder = "Configurations/";

[[nodiscard]] std::string TablePath(std::string_view configId)
{
    return engine::Concat(TablesFolder, configId);
}

} // namespace

ConfigurationsModule::ConfigurationsModule() = default;

ConfigurationsModule::~ConfigurationsModule()
{
    if (m_ConfigurationsData && m_Cache)
        m_ConfigurationsData->Detach(*m_Cache);
}

void ConfigurationsModule::InjectDependencies(engine::Injector& injector)
{
    BaseModule::InjectDependencies(injector);
    injector.Call(*this, &ConfigurationsModule::Construct);
}

void ConfigurationsModule::Construct(ServerModule& serverModule, engine::Resources& resources,
                                     const engine::DataFolder& dataFolder, engine::ICredentialStore& credentials)
{
    m_ServerModule = &serverModule;
    m_Resources = &resources;
    m_Cache = std::make_unique<ConfigurationCache>(dataFolder, credentials);
    // The server module keeps its providers for the whole run; through a handle they give nothing once this module
    // has gone, instead of reading a destroyed one while the scenes are torn down.
    const engine::Handle<ConfigurationsModule> self(*this);
    serverModule.headers.emplace_back([self]() -> std::optional<std::pair<std::string, std::string>> {
        const ConfigurationsModule* module = self.Get();
        return module != nullptr ? module->GetConfigurationVariant() : std::nullopt;
    });
    serverModule.headers.emplace_back([self]() -> std::optional<std::pair<std::string, std::string>> {
        const ConfigurationsModule* module = self.Get();
        return module != nullptr ? module->GetConfigurationTimestamp() : std::nullopt;
    });
}

void ConfigurationsModule::Init(ModuleManager& moduleManager)
{
    BaseModule::Init(moduleManager);
    // Looked up first, so a missing index gives this module's line alone.
    if (m_Resources != nullptr && m_Resources->FindEntry(IndexPath) != nullptr)
        m_ConfigurationsData = m_Resources->Load<ConfigurationsData>(IndexPath);
    if (!m_ConfigurationsData)
    {
        ENGINE_LOG_ERROR("Configurations Module - ConfigurationsData not found!");
        return;
    }
    m_ConfigurationsData->Attach(*m_Cache, *this);
    m_ConfigurationsData->Load(*this);
}

void ConfigurationsModule::UpdateConfiguration(std::string_view configuration, const engine::SheetRows& data)
{
    if (!m_ConfigurationsData)
    {
        ENGINE_LOG_ERROR("Configurations Module - missing ConfigurationsData!");
        return;
    }
    // The id comes from a server reply or a cache file: resources check its shape before anything is read, and it
    // is quoted with its unprintable bytes escaped, so that it cannot forge log lines.
    const std::shared_ptr<ConfigurationBase<>> table = FindTable(configuration);
    if (!table)
    {
        ENGINE_LOG_WARNING("Configurations Module - Update failed, configuration ",
                           engine::Resources::Quote(configuration), " wasn't found.");
        return;
    }
    if (!table->HasRows())
    {
        ENGINE_LOG_ERROR("Configurations Module - Update failed, configuration ",
                         engine::Resources::Quote(configuration), " doesn't contain rows field!");
        return;
    }
    if (data.empty())
        throw ConfigurationError(engine::Concat("the sheet for configuration ", engine::Resources::Quote(configuration),
                                                " has no row 0 naming its columns"));
    try
    {
        table->ReplaceRows(data);
    }
    catch (const ConfigurationError& failure)
    {
        // The id passed the shape check above, so it is written as it stands.
        ENGINE_LOG_ERROR("Configurations Module - Update failed, exception '", failure.what(),
                         "' when populating rows of configuration ", configuration, "!");
    }
}

std::shared_ptr<ConfigurationBase<>> ConfigurationsModule::FindTable(std::string_view configId)
{
    return std::dynamic_pointer_cast<ConfigurationBase<>>(FindAsset(configId));
}

std::shared_ptr<engine::Asset> ConfigurationsModule::FindAsset(std::string_view configId)
{
    return LoadTableAsset(configId, false);
}

std::optional<std::pair<std::string, std::string>> ConfigurationsModule::GetConfigurationVariant() const
{
    if (!m_ConfigurationsData)
        return std::nullopt;
    return std::make_pair(std::string("variant"), m_ConfigurationsData->variant);
}

std::optional<std::pair<std::string, std::string>> ConfigurationsModule::GetConfigurationTimestamp() const
{
    if (!m_ConfigurationsData)
        return std::nullopt;
    return std::make_pair(std::string("timestamp"), std::to_string(m_ConfigurationsData->timestamp));
}

std::shared_ptr<engine::Asset> ConfigurationsModule::LoadTableAsset(std::string_view configId, bool reportMissing)
{
    if (const auto kept = m_Tables.find(configId); kept != m_Tables.end())
        return kept->second;
    // A table id is one name: a path into a sub-folder names no table, as the cache keeps none for it either.
    const std::string path = TablePath(configId);
    if (m_Resources == nullptr || !engine::Resources::IsValidSegment(configId) ||
        m_Resources->FindEntry(path) == nullptr)
    {
        if (reportMissing)
            ENGINE_LOG_ERROR("Configurations Module - configuration ", engine::Resources::Quote(configId),
                             " wasn't found");
        return nullptr;
    }
    std::shared_ptr<engine::Asset> asset = m_Resources->LoadAny(path);
    if (std::dynamic_pointer_cast<ConfigurationBase<>>(asset))
        m_Tables.emplace(configId, asset);
    return asset;
}

} // namespace zentu
