/*
 * Moves the configuration header and the table sheets between this index asset and the cache.
 * Reading starts at Load: LoadData replaces the header fields, then each listed id passes through
 * LoadConfiguration, which turns cached text into rows and hands them to the module. Saving goes
 * the other way, header first. The public cache operations check through IsAttached that Attach
 * has set both pointers; the private Save and Load rely on their callers for that.
 */
#include "core/configurations/ConfigurationsData.h"

#include "core/configurations/ConfigurationCache.h"
#include "core/configurations/ConfigurationsModule.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/Json.h"
#include "engine/serial/Records.h"
#include "engine/serial/Sheets.h"

#include <exception>
#include <stdexcept>

namespace zentu
{

namespace
{

// The header's entry in the cache: the index asset's name.
constexpr std::string_view HeaderEntry = "ConfigurationsData";

// The caller passes its current values in by value, so a throw at any step leaves the index's own
// fields untouched.
[[nodiscard]] ConfigurationsData::ConfigurationsDataContainer
ReadHeader(std::string_view text, ConfigurationsData::ConfigurationsDataContainer header)
{
    // With exceptions switched off in the last argument, malformed text comes back as a discarded
    // value, which the next check turns into an error with a clear message.
    engine::Json document = engine::Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded())
        throw std::runtime_error("the cached header is not valid JSON");
    // Text such as [1] is valid JSON but has no named members to look up.
    if (!document.is_object())
        throw std::runtime_error("the cached header is not a JSON object");
    // A text that was absent when written is null; here that is the empty text.
    for (const char* member : {"version", "variant"})
    {
        if (const auto found = document.find(member); found != document.end() && found->is_null())
            *found = "";
    }
    engine::FieldReadContext context("cached configuration header", engine::FieldReadMode::Tolerant);
    engine::FieldsOf<ConfigurationsData::ConfigurationsDataContainer>().Read(header, document, context);
    // The context counts problems during the read, so they are checked afterwards; a single one
    // rejects the whole header.
    if (context.ProblemCount() > 0)
        throw std::runtime_error("the cached header holds a value of the wrong kind");
    return header;
}

} // namespace

void ConfigurationsData::ConfigurationsDataContainer::DeclareFields(
    engine::FieldTable<ConfigurationsDataContainer>& fields)
{
    // These names are the keys of the cached header, for reading and writing alike. ReadHeader
    // also spells out "version" and "variant", so a rename must be made in both places, and
    // headers already cached would still use the old key.
    fields.Add("version", &ConfigurationsDataContainer::version);
    fields.Add("variant", &ConfigurationsDataContainer::variant);
    fields.Add("timestamp", &ConfigurationsDataContainer::timestamp);
}

void ConfigurationsData::DeclareFields(engine::FieldTable<ConfigurationsData>& fields)
{
    fields.Add("version", &ConfigurationsData::version);
    fields.Add("variant", &ConfigurationsData::variant);
    fields.Add("timestamp", &ConfigurationsData::timestamp);
    // Not part of the cached header: a cached file cannot change which tables Load applies.
    fields.Add("configurationList", &ConfigurationsData::configurationList);
}

void ConfigurationsData::Attach(ConfigurationCache& cache, ConfigurationsModule& module)
{
    m_Cache = &cache;
    m_Module = &module;
}

void ConfigurationsData::Detach(const ConfigurationCache& cache)
{
    // If module B has attached its cache after module A, A's late Detach finds B's cache here and
    // must leave B's pointers alone.
    if (m_Cache != &cache)
        return;
    m_Cache = nullptr;
    m_Module = nullptr;
}

void ConfigurationsData::Load(ConfigurationsModule& module)
{
    if (!IsAttached("Load"))
        return;
    LoadData();
    for (const std::string& id : configurationList)
    {
        // LoadConfiguration catches failures of reading and updating itself; this catch covers
        // what its earlier lookups throw, so the remaining ids still get their turn.
        try
        {
            LoadConfiguration(id, module);
        }
        catch (const std::exception&)
        {
            ENGINE_LOG_ERROR("Configuration ", id, " was not loaded (deserialized)");
        }
    }
}

void ConfigurationsData::LoadData()
{
    // The attachment check must come first, since the second operand dereferences m_Cache. A
    // missing entry is no error: the present values simply stay.
    if (!IsAttached("LoadData") || !m_Cache->Has(HeaderEntry))
        return;
    try
    {
        // The fields are assigned only after the whole header has been read, so a bad timestamp
        // cannot leave a new version beside an old variant.
        const ConfigurationsDataContainer header = ReadHeader(Load(HeaderEntry), {version, variant, timestamp});
        version = header.version;
        variant = header.variant;
        timestamp = header.timestamp;
    }
    catch (const std::exception& failure)
    {
        ENGINE_LOG_ERROR("Configuration data were not decrypted deserialized: ", failure.what());
    }
}

void ConfigurationsData::LoadConfiguration(std::string_view configuration, ConfigurationsModule& module)
{
    if (!IsAttached("LoadConfiguration"))
        return;
    // Checked before the cache, so an unknown id is logged even without a file, while a known
    // table without one is skipped silently.
    if (!module.FindTable(configuration))
    {
        ENGINE_LOG_ERROR("Configuration ", configuration, " not found!");
        return;
    }
    if (!m_Cache->Has(configuration))
        return;
    try
    {
        const std::string label = engine::Concat("cache file of configuration ", configuration);
        const std::optional<engine::SheetRows> sheet = engine::ReadSheetJson(Load(configuration), label);
        if (!sheet)
            throw std::runtime_error("the cached text is no sheet");
        // A sheet without row 0 throws here and is logged below; the module logs its other
        // refusals itself and returns normally.
        module.UpdateConfiguration(configuration, *sheet);
    }
    catch (const std::exception& failure)
    {
        ENGINE_LOG_ERROR("failed to load configuration ", configuration, ": ", failure.what());
    }
}

void ConfigurationsData::Save(const std::vector<DatabaseSheet>& sheets)
{
    if (!IsAttached("Save"))
        return;
    // Writes the header fields as they stand now, so callers set version, variant and timestamp
    // before Save. A failed header write does not stop the sheets.
    SaveData();
    for (const DatabaseSheet& sheet : sheets)
        SaveConfiguration(sheet);
}

void ConfigurationsData::SaveData()
{
    if (!IsAttached("SaveData"))
        return;
    const ConfigurationsDataContainer header{version, variant, timestamp};
    Save(HeaderEntry, engine::WriteRecord(header));
}

void ConfigurationsData::SaveConfiguration(const DatabaseSheet& sheet)
{
    if (!IsAttached("SaveConfiguration"))
        return;
    // The id comes from the server: only one that names a table of the content gets a file, so the cache holds
    // nothing the next start could not put to use.
    if (!m_Module->FindTable(sheet.sheetId))
    {
        ENGINE_LOG_WARNING("Configuration sheet ", engine::Resources::Quote(sheet.sheetId),
                           " names no configuration table; it is not cached");
        return;
    }
    // Only the rows are stored; the sheet's own version, timestamp and hash are not.
    Save(sheet.sheetId, engine::WriteSheetJson(sheet.data));
}

std::string ConfigurationsData::GetConfigurationCryptoPath(std::string_view name) const
{
    if (!IsAttached("GetConfigurationCryptoPath"))
        return {};
    return m_Cache->EntryPath(name).value_or(std::string());
}

std::shared_ptr<engine::Asset> ConfigurationsData::Get(std::string_view id) const
{
    if (!IsAttached("Get"))
        return nullptr;
    return LoadResource(id);
}

std::shared_ptr<engine::Asset> ConfigurationsData::LoadResource(std::string_view id) const
{
    if (!IsAttached("LoadResource"))
        return nullptr;
    // Asking the module rather than the resources gives the kept table object, including rows
    // replaced since it was loaded.
    return m_Module->FindAsset(id);
}

void ConfigurationsData::DeleteConfigurationData()
{
    if (!IsAttached("DeleteConfigurationData"))
        return;
    // Only the file goes: the fields in memory stay, and a later SaveData writes them again.
    if (!m_Cache->Delete(HeaderEntry))
        ENGINE_LOG_ERROR("Configuration cache: the header's file could not be deleted");
}

void ConfigurationsData::DeleteConfiguration(std::string_view configuration)
{
    if (!IsAttached("DeleteConfiguration"))
        return;
    if (!m_Cache->Delete(configuration))
        ENGINE_LOG_ERROR("Configuration cache: the file of configuration ", engine::Resources::Quote(configuration),
                         " could not be deleted");
}

// Dereferences m_Cache unchecked, so callers test IsAttached first. Write failures end here, which
// lets Save carry on with the next sheet.
void ConfigurationsData::Save(std::string_view name, std::string_view json)
{
    if (!m_Cache->IsOn())
    {
        ENGINE_LOG("Configuration cache is off: ", engine::Resources::Quote(name), " is not written");
        return;
    }
    try
    {
        m_Cache->Write(name, json);
    }
    catch (const std::exception& failure)
    {
        ENGINE_LOG_ERROR("Configuration data were not encrypted serialized: ", failure.what());
    }
}

// Lets read failures through; both callers call it inside their try block.
std::string ConfigurationsData::Load(std::string_view name) const
{
    return m_Cache->Read(name);
}

bool ConfigurationsData::IsAttached(std::string_view operation) const
{
    if (m_Cache != nullptr && m_Module != nullptr)
        return true;
    // Before the module's Init, for example, SaveData logs this line ending in "SaveData does
    // nothing" and returns.
    ENGINE_LOG_ERROR("ConfigurationsData: no configuration cache is attached; ", operation, " does nothing");
    return false;
}

} // namespace zentu
