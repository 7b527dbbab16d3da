#pragma once

#include "core/configurations/ConfigurationBase.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/support/TempDir.h"

#include "engine/content/Resources.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FakeHttpClient.h"
#include "engine/platform/MemoryCredentialStore.h"
#include "engine/platform/MemoryPreferences.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/Sheets.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentu
{
class ConfigurationsModule;
} // namespace zentu

namespace tests
{

// A row with a column of every kind a table reads: "name", "count", "big", "ratio", "flag".
struct TestRow
{
    std::string name;
    std::int32_t count = 0;
    std::int64_t big = 0;
    float ratio = 0.0f;
    bool flag = false;

    void Deserialize(const zentu::ConfigurationColumns& columns);

    bool operator==(const TestRow&) const = default;
};
void PrintTo(const TestRow& row, std::ostream* out);

// The tests' table, registered for "TestTable" and "OtherTable": it keeps a lookup by name, rebuilt (and counted) on
// every replacement of its rows, loading included.
class TestTable final : public zentu::ConfigurationBase<TestRow>
{
    ENGINE_TYPE(TestTable)

public:
    void RebuildIndex() override;

    // The row of that name as the last rebuild saw it; null when it has none.
    [[nodiscard]] const TestRow* FindRow(std::string_view name) const;
    [[nodiscard]] int RebuildCount() const { return m_RebuildCount; }
    // The names the lookup holds, in name order.
    [[nodiscard]] std::vector<std::string> IndexedNames() const;

private:
    std::map<std::string, std::size_t, std::less<>> m_ByName;
    int m_RebuildCount = 0;
};

// A second table type ("LevelTable"), so that a table can be asked for as a type it is not.
struct LevelRow
{
    std::int32_t level = 0;
    std::int64_t experience = 0;

    void Deserialize(const zentu::ConfigurationColumns& columns);

    bool operator==(const LevelRow&) const = default;
};

class LevelTable final : public zentu::ConfigurationBase<LevelRow>
{
    ENGINE_TYPE(LevelTable)
};

// A configuration asset without rows: a JSON data asset deriving from the untyped base alone ("Rowless").
class RowlessConfiguration final : public zentu::ConfigurationBase<>
{
    ENGINE_TYPE(RowlessConfiguration)

public:
    std::string note;

    static void DeclareFields(engine::FieldTable<RowlessConfiguration>& fields);
};

// The index the content starts with.
struct TestIndex
{
    std::string version = "1.0.0";
    std::string variant = "blue";
    std::int64_t timestamp = 1700000000;
    std::vector<std::string> configurationList = {"TestTable"};
};

// Rows 0 and 1 of the tests' sheets for TestRow: its column names and their types.
inline const std::vector<std::string> TestColumns = {"name", "count", "big", "ratio", "flag"};
inline const std::vector<std::string> TestTypes = {"string", "int", "long", "float", "bool"};

// The rows TestTable.csv and OtherTable.csv ship with (row 0 names, row 1 types, then the data).
[[nodiscard]] engine::SheetRows ShippedTestSheet();
[[nodiscard]] engine::SheetRows ShippedOtherSheet();
// The same data rows as TestRow values.
[[nodiscard]] std::vector<TestRow> ShippedTestRows();
[[nodiscard]] std::vector<TestRow> ShippedOtherRows();
// A sheet that a TestTable takes in place of its shipped rows ("delta", then "omega"), and the rows it gives.
[[nodiscard]] engine::SheetRows ReplacementSheet();
[[nodiscard]] std::vector<TestRow> ReplacementRows();

// The sheet as CSV text, every cell quoted, so that any text survives ParseCsvSheet.
[[nodiscard]] std::string CsvText(const engine::SheetRows& sheet);

// A content tree in a temporary folder, written by the test, and the resources over it:
// - "Configurations/ConfigurationsData.json": the index (TestIndex unless replaced),
// - "Configurations/TestTable.csv" and "OtherTable.csv" (TestTable), "LevelTable.csv" (LevelTable),
// - "Configurations/Sub/TestTable.csv" (a TestTable in a sub-folder, which no table id names),
// - "Configurations/Rowless.json" (RowlessConfiguration), "Configurations/Notes.csv" (a CSV no table claims),
// and a data folder and a credential store of its own for the cache. Files are written and removed until the
// resources are first asked for; the index is built then, so a later write throws std::logic_error.
class ConfigurationContent final
{
public:
    ConfigurationContent();
    ~ConfigurationContent();
    ConfigurationContent(const ConfigurationContent&) = delete;
    ConfigurationContent& operator=(const ConfigurationContent&) = delete;

    // name is relative to the content root, "Configurations/Extra.csv".
    void WriteFile(std::string_view name, std::string_view text);
    void RemoveFile(std::string_view name);
    void WriteIndex(const TestIndex& index);
    void WriteTable(std::string_view id, const engine::SheetRows& sheet);

    // Made on first use, with the core assets and the tests' tables registered.
    [[nodiscard]] engine::Resources& Resources();
    // Other resources over the same content, registered the same way: the content as the next start reads it.
    [[nodiscard]] std::unique_ptr<engine::Resources> NewResources() const;
    [[nodiscard]] ConfigurationServices Services();

    [[nodiscard]] const std::filesystem::path& Root() const { return m_Content.Path(); }
    [[nodiscard]] engine::DataFolder& DataFolder() { return m_DataFolder; }
    [[nodiscard]] const engine::DataFolder& DataFolder() const { return m_DataFolder; }
    [[nodiscard]] engine::MemoryCredentialStore& Credentials() { return m_Credentials; }
    [[nodiscard]] const engine::MemoryCredentialStore& Credentials() const { return m_Credentials; }
    // Names of every file of the data folder and below it, relative and sorted ("Configurations/<name>.cfg");
    // folders are left out.
    [[nodiscard]] std::vector<std::string> DataFiles() const;
    // The files of the configuration cache: those of DataFiles() that end in ".cfg".
    [[nodiscard]] std::vector<std::string> CacheFiles() const;

private:
    void RequireNoResources() const;

    TempDir m_Content;
    TempDir m_Data;
    engine::DataFolder m_DataFolder{m_Data.Path()};
    engine::MemoryCredentialStore m_Credentials;
    std::unique_ptr<engine::Resources> m_Resources;
};

// A game over the content whose core scene holds the server module on a scripted transport, the configurations
// module and the persistence module; Start() runs its first frame, which initialises the modules.
class ConfigurationGame final
{
public:
    explicit ConfigurationGame(ConfigurationContent& content);
    // Over other resources of the content (NewResources, a next start's), with its data folder and credentials.
    ConfigurationGame(ConfigurationContent& content, engine::Resources& resources);

    void Start() { m_World.Start(); }

    [[nodiscard]] ServerClientWorld& World() { return m_World; }
    [[nodiscard]] zentu::ConfigurationsModule& Module() { return m_World.Configurations(); }
    [[nodiscard]] engine::FakeHttpClient& Http() { return m_Http; }

    // Sends a probe with a scripted accepted reply and gives the fields it was posted with; none when it was not
    // posted within the frames.
    [[nodiscard]] std::optional<engine::HttpForm> PostProbe(int maxFrames = 20);

private:
    engine::FakeHttpClient m_Http;
    engine::MemoryPreferences m_Preferences;
    ServerClientWorld m_World;
};

} // namespace tests
