#pragma once

#include "core/BaseModule.h"
#include "core/configurations/ConfigurationBase.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/serial/Sheets.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine
{
class DataFolder;
class ICredentialStore;
class Injector;
} // namespace engine

namespace zentu
{

class ConfigurationCache;
class ConfigurationsData;
class ServerModule;

// Hands out the balancing tables by id and replaces a table's rows, a whole table at a time, with a sheet: from the
// encrypted cache at start-up and from the game server's player-data download. A module of the core scene; it adds
// "variant" and "timestamp" (the configuration the client holds) to every request of the server module.
//
// A table, once loaded, is kept by the module for the run, so every holder of an id has the same object and sees
// every replacement. Table ids from outside (server sheets) are only accepted when they name a configuration table
// of the content.
class ConfigurationsModule final : public BaseModule
{
    ENGINE_TYPE(ConfigurationsModule)

public:
    static constexpr std::string_view IndexPath = "Configurations/ConfigurationsData";

    ConfigurationsModule();
    ~ConfigurationsModule() override;

    void InjectDependencies(engine::Injector& injector) override;
    // Loads the index and applies the cache through it.
    void Init(ModuleManager& moduleManager) override;

    // The table "Configurations/" + configId as TTable; none (logged) when there is no such asset or it is of
    // another type. Every call for an id gives the same object, with every replacement of its rows.
    template <typename TTable>
    [[nodiscard]] std::shared_ptr<TTable> GetConfig(std::string_view configId);
    // The index; none before Init and when it is missing.
    [[nodiscard]] std::shared_ptr<ConfigurationsData> GetConfigurationsData() const { return m_ConfigurationsData; }

    // Replaces the rows of the table configuration with those of the sheet data. A refusal is logged and leaves the
    // table exactly as it was; only a sheet without row 0 throws ConfigurationError, after the checks of the
    // index and the table.
    void UpdateConfiguration(std::string_view configuration, const engine::SheetRows& data);
    // The configuration table of that id, kept from now on; none (quietly) when the id names none. An id is one
    // name of letters, digits, '_' and '-': anything else names no table.
    [[nodiscard]] std::shared_ptr<ConfigurationBase<>> FindTable(std::string_view configId);
    // The asset "Configurations/" + configId of any type, a table being the one FindTable gives; none (quietly) when
    // there is none.
    [[nodiscard]] std::shared_ptr<engine::Asset> FindAsset(std::string_view configId);

    // The common fields: ("variant", the index's variant) and ("timestamp", its timestamp in decimal); none before
    // Init and without an index.
    [[nodiscard]] std::optional<std::pair<std::string, std::string>> GetConfigurationVariant() const;
    [[nodiscard]] std::optional<std::pair<std::string, std::string>> GetConfigurationTimestamp() const;

private:
    void Construct(ServerModule& serverModule, engine::Resources& resources, const engine::DataFolder& dataFolder,
                   engine::ICredentialStore& credentials);
    // The asset of that id: the table kept for it, else what resources load ("Configurations/" + configId), which is
    // kept from now on when it is a configuration table. None when there is none; a missing asset (a name resources
    // refuse included) is logged only when reportMissing, a failed load always is (by resources).
    [[nodiscard]] std::shared_ptr<engine::Asset> LoadTableAsset(std::string_view configId, bool reportMissing);

    ServerModule* m_ServerModule = nullptr; // injected; outlives the module
    engine::Resources* m_Resources = nullptr; // injected
    std::unique_ptr<ConfigurationCache> m_Cache; // made at injection
    std::shared_ptr<ConfigurationsData> m_ConfigurationsData;
    // Every table loaded so far, by id; kept so an id keeps its object, and its replaced rows, for the run.
    std::map<std::string, std::shared_ptr<engine::Asset>, std::less<>> m_Tables;
};

template <typename TTable>
std::shared_ptr<TTable> ConfigurationsModule::GetConfig(std::string_view configId)
{
    static_assert(std::is_base_of_v<ConfigurationBase<>, TTable>, "GetConfig gives configuration tables");
    std::shared_ptr<engine::Asset> asset = LoadTableAsset(configId, true);
    if (!asset)
        return nullptr;
    auto table = std::dynamic_pointer_cast<TTable>(asset);
    if (!table)
        ENGINE_LOG_ERROR("Configurations Module - configuration ", engine::Resources::Quote(configId), " is a ",
                         asset->TypeName(), ", not a ", TTable::StaticTypeName);
    return table;
}

} // namespace zentu
