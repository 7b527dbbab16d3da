#pragma once

#include "core/configurations/DatabaseSheet.h"

#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zentu
{

class ConfigurationCache;
class ConfigurationsModule;

// The configuration index, shipped as "Configurations/ConfigurationsData": the header of the configuration the
// client holds (authored, then replaced by the cached header at start-up and by the server's on download), the
// tables whose cached sheets are applied at start-up, and every read and write of the cache. The configurations
// module attaches the cache and itself at its Init; until then every cache operation logs that it has none.
// Main thread only.
class ConfigurationsData final : public engine::Asset
{
    ENGINE_TYPE(ConfigurationsData)

public:
    // The header as the cache keeps it.
    struct ConfigurationsDataContainer
    {
        std::string version;
        std::string variant;
        std::int64_t timestamp = 0;

        static void DeclareFields(engine::FieldTable<ConfigurationsDataContainer>& fields);
    };

    std::string version;
    std::string variant;
    std::int64_t timestamp = 0;
    // The ids of the tables whose cache file is applied at start-up, in the order applied.
    std::vector<std::string> configurationList;

    static void DeclareFields(engine::FieldTable<ConfigurationsData>& fields);

    // The module, owner of the cache, detaches before it goes. Tables are asked of the module, so that an id gives
    // the table the module hands out.
    void Attach(ConfigurationCache& cache, ConfigurationsModule& module);
    // Forgets the cache when it is that one: the index is a shared asset and may outlive the module whose cache it
    // uses (a second world over the same resources).
    void Detach(const ConfigurationCache& cache);

    // Applies the cache: the header, then the cached sheet of each listed table, in list order. A table that fails
    // is logged and the next one follows.
    void Load(ConfigurationsModule& module);
    // The cached header, when there is one, replaces version, variant and timestamp; a failure is logged and the
    // values stay.
    void LoadData();
    // The cached sheet of the table replaces its rows, when the table exists and has a cache file; failures are
    // logged.
    void LoadConfiguration(std::string_view configuration, ConfigurationsModule& module);

    // Writes the header, then each sheet under its id, in order. Failures are logged, never raised. A sheet whose id
    // names no configuration table of the content is logged and not written: the next start could not apply it.
    void Save(const std::vector<DatabaseSheet>& sheets);
    void SaveData();
    void SaveConfiguration(const DatabaseSheet& sheet);

    // The file path of the entry of that name; empty when the cache is off or not attached.
    [[nodiscard]] std::string GetConfigurationCryptoPath(std::string_view name) const;
    // The resource "Configurations/" + id, of any type (ConfigurationsModule::FindAsset); none when there is no such
    // asset.
    [[nodiscard]] std::shared_ptr<engine::Asset> Get(std::string_view id) const;
    [[nodiscard]] std::shared_ptr<engine::Asset> LoadResource(std::string_view id) const;

    // Delete the header's file, or a table's, when there is one. Nothing in the game calls them.
    void DeleteConfigurationData();
    void DeleteConfiguration(std::string_view configuration);

private:
    // Writes value's JSON under the entry name; failures logged.
    void Save(std::string_view name, std::string_view json);
    // The entry's JSON text; throws when it cannot be read.
    [[nodiscard]] std::string Load(std::string_view name) const;
    // False, with an error naming the operation, until the module has attached the cache.
    [[nodiscard]] bool IsAttached(std::string_view operation) const;

    ConfigurationCache* m_Cache = nullptr;
    ConfigurationsModule* m_Module = nullptr;
};

} // namespace zentu
