/*
 * Provides the rows, files and game that the configuration tests share. ConfigurationContent
 * writes an index, CSV tables and JSON into a temporary folder, then builds one set of resources
 * over them, after which it refuses further writes. CsvText produces the text of the tables, and
 * the Deserialize methods turn their cells back into typed rows. The shipped and replacement data
 * exist twice, as cell text and as typed values, so both forms must be edited together.
 * ConfigurationGame runs a world with scripted HTTP replies over that content.
 */
#include "tests/core/configurations/ConfigurationTestSupport.h"

#include "core/CoreComponents.h"
#include "core/configurations/ConfigurationsModule.h"

#include "engine/content/DataAsset.h"
#include "engine/serial/Json.h"

#include <filesystem>
#include <ostream>
#include <stdexcept>

namespace tests
{

// Columns are matched by name, so their order in a sheet does not matter. The names must agree
// with TestColumns: a column that row 0 lacks is no error and just leaves the field's default.
void TestRow::Deserialize(const zentu::ConfigurationColumns& columns)
{
    zentu::ReadColumn(columns, "name", name);
    zentu::ReadColumn(columns, "count", count);
    zentu::ReadColumn(columns, "big", big);
    zentu::ReadColumn(columns, "ratio", ratio);
    zentu::ReadColumn(columns, "flag", flag);
}

void PrintTo(const TestRow& row, std::ostream* out)
{
    *out << "{name '" << row.name << "', count " << row.count << ", big " << row.big << ", ratio " << row.ratio
         << ", flag " << (row.flag ? "yes" : "no") << "}";
}

void TestTable::RebuildIndex()
{
    ++m_RebuildCount;
    // Drops names that only the replaced rows had; otherwise they would still be found.
    m_ByName.clear();
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_ByName.insert_or_assign(rows[i].name, i);
}

const TestRow* TestTable::FindRow(std::string_view name) const
{
    const auto found = m_ByName.find(name);
    // An index past the end, possible if rows shrank since the last rebuild, gives null. The
    // pointer leads into rows, so it must not be kept across a replacement.
    return found == m_ByName.end() || found->second >= rows.size() ? nullptr : &rows[found->second];
}

std::vector<std::string> TestTable::IndexedNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_ByName)
        names.push_back(entry.first);
    return names;
}

void LevelRow::Deserialize(const zentu::ConfigurationColumns& columns)
{
    zentu::ReadColumn(columns, "level", level);
    zentu::ReadColumn(columns, "experience", experience);
}

void RowlessConfiguration::DeclareFields(engine::FieldTable<RowlessConfiguration>& fields)
{
    fields.Add("note", &RowlessConfiguration::note);
}

engine::SheetRows ShippedTestSheet()
{
    return {
        TestColumns,
        TestTypes,
        {"alpha", "1", "10000000000", "0.5", "True"},
        {"beta", "2", "20000000000", "1.25", "False"},
    };
}

engine::SheetRows ShippedOtherSheet()
{
    return {TestColumns, TestTypes, {"gamma", "3", "30000000000", "2.5", "True"}};
}

std::vector<TestRow> ShippedTestRows()
{
    // The fractions in these rows, such as 0.5 and 1.25, are exact in binary, so rows can be
    // compared with ==. The big values exceed 32 bits to expose narrowing.
    return {{"alpha", 1, 10000000000, 0.5f, true}, {"beta", 2, 20000000000, 1.25f, false}};
}

std::vector<TestRow> ShippedOtherRows()
{
    return {{"gamma", 3, 30000000000, 2.5f, true}};
}

engine::SheetRows ReplacementSheet()
{
    return {
        TestColumns,
        TestTypes,
        {"delta", "4", "40000000000", "0.75", "True"},
        {"omega", "5", "50000000000", "1.5", "false"},
    };
}

std::vector<TestRow> ReplacementRows()
{
    return {{"delta", 4, 40000000000, 0.75f, true}, {"omega", 5, 50000000000, 1.5f, false}};
}

std::string CsvText(const engine::SheetRows& sheet)
{
    std::string text;
    for (const std::vector<std::string>& row : sheet)
    {
        for (std::size_t cell = 0; cell < row.size(); ++cell)
        {
            if (cell > 0)
                text += ',';
            text += '"';
            for (const char c : row[cell])
            {
                // A quote inside a cell is doubled, as CSV requires: a"b is written as "a""b".
                // Commas and line breaks need nothing more, being inside quotes.
                if (c == '"')
                    text += '"';
                text += c;
            }
            text += '"';
        }
        text += '\n';
    }
    return text;
}

ConfigurationContent::ConfigurationContent()
{
    WriteIndex(TestIndex{});
    WriteTable("TestTable", ShippedTestSheet());
    WriteTable("OtherTable", ShippedOtherSheet());
    WriteTable("LevelTable", {{"level", "experience"}, {"int", "long"}, {"1", "0"}, {"2", "100"}});
    // Carries the other table's rows under the same file name, so a test that finds gamma knows it
    // reached the sub-folder's file.
    WriteTable("Sub/TestTable", ShippedOtherSheet());
    WriteFile("Configurations/Rowless.json", R"({"assetType": "RowlessConfiguration", "note": "no rows here"})");
    WriteFile("Configurations/Notes.csv", "topic,text\nstring,string\nhello,world\n");
}

ConfigurationContent::~ConfigurationContent() = default;

void ConfigurationContent::WriteFile(std::string_view name, std::string_view text)
{
    // Checked before the disk is touched, so a refused write leaves the files as the resources saw
    // them.
    RequireNoResources();
    m_Content.WriteFile(name, text);
}

void ConfigurationContent::RemoveFile(std::string_view name)
{
    RequireNoResources();
    // std::filesystem::remove does not throw for a file that is not there, so a misspelt name
    // passes silently.
    std::filesystem::remove(m_Content.Path() / name);
}

void ConfigurationContent::WriteIndex(const TestIndex& index)
{
    engine::Json document = engine::Json::object();
    document["assetType"] = "ConfigurationsData";
    document["version"] = index.version;
    document["variant"] = index.variant;
    document["timestamp"] = index.timestamp;
    document["configurationList"] = index.configurationList;
    WriteFile("Configurations/ConfigurationsData.json", document.dump(2));
}

void ConfigurationContent::WriteTable(std::string_view id, const engine::SheetRows& sheet)
{
    // An id may hold a folder: "Sub/TestTable" becomes Configurations/Sub/TestTable.csv.
    WriteFile("Configurations/" + std::string(id) + ".csv", CsvText(sheet));
}

engine::Resources& ConfigurationContent::Resources()
{
    if (!m_Resources)
        m_Resources = NewResources();
    return *m_Resources;
}

std::unique_ptr<engine::Resources> ConfigurationContent::NewResources() const
{
    // Does not touch m_Resources, so calling this alone does not stop later writes.
    auto resources = std::make_unique<engine::Resources>(m_Content.Path());
    zentu::RegisterCoreAssets(*resources);
    zentu::RegisterConfiguration<TestTable>(*resources, "TestTable");
    zentu::RegisterConfiguration<TestTable>(*resources, "OtherTable");
    zentu::RegisterConfiguration<TestTable>(*resources, "Sub/TestTable");
    zentu::RegisterConfiguration<LevelTable>(*resources, "LevelTable");
    engine::RegisterDataAsset<RowlessConfiguration>(*resources);
    return resources;
}

ConfigurationServices ConfigurationContent::Services()
{
    // Calls Resources(), so asking for the services also closes the content to writes.
    return ConfigurationServices{Resources(), m_DataFolder, m_Credentials};
}

std::vector<std::string> ConfigurationContent::DataFiles() const
{
    std::vector<std::string> files;
    for (const std::string& name : m_Data.Names())
    {
        // Names() can list folders too, and these are not wanted.
        if (std::filesystem::is_regular_file(m_Data.Path() / name))
            files.push_back(name);
    }
    return files;
}

std::vector<std::string> ConfigurationContent::CacheFiles() const
{
    std::vector<std::string> files;
    for (const std::string& name : DataFiles())
    {
        if (name.ends_with(".cfg"))
            files.push_back(name);
    }
    return files;
}

void ConfigurationContent::RequireNoResources() const
{
    if (m_Resources)
        throw std::logic_error("the content index is already built: write the content before asking for resources");
}

ConfigurationGame::ConfigurationGame(ConfigurationContent& content)
    : ConfigurationGame(content, content.Resources())
{
}

ConfigurationGame::ConfigurationGame(ConfigurationContent& content, engine::Resources& resources)
    : m_World(m_Http, m_Preferences, ServerSettings("http://127.0.0.1:8731"),
              ConfigurationServices{resources, content.DataFolder(), content.Credentials()})
{
}

std::optional<engine::HttpForm> ConfigurationGame::PostProbe(int maxFrames)
{
    // The count before sending is also the index of the next request: with 2 already sent, the
    // probe is read from position 2.
    const std::size_t before = m_Http.Requests().size();
    const auto task = m_World.Load(Probe());
    m_Http.QueueReply(200, R"({"id":1})");
    // Either running out of frames or finishing without a new request gives none, which also keeps
    // the index below in range.
    if (!m_World.StepUntil([&] { return task.IsCompleted(); }, maxFrames) || m_Http.Requests().size() <= before)
        return std::nullopt;
    return m_Http.Requests()[before].fields;
}

} // namespace tests
