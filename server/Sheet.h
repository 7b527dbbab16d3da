#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentu::server
{

// One configuration table as text cells, in the sheet shape the client reads: row 0 the column names, row 1 a type
// row nobody reads, rows 2 and later the data. Made from a CSV file; the loaders turn its rows into typed rows.
class Sheet final
{
public:
    // Reads a CSV file; on failure returns null with error naming the file, the row and, for a row of the wrong
    // length or a repeated name, the column.
    [[nodiscard]] static std::optional<Sheet> Load(const std::filesystem::path& path, const std::string& sourceName,
                                                   std::string& error);
    // Quoted cells may hold commas, line breaks and doubled quotes; blank lines are skipped. The sheet must keep
    // the shape engine::CheckSheetShape checks, as the game's tables must.
    [[nodiscard]] static std::optional<Sheet> Parse(std::string_view text, const std::string& sourceName,
                                                    std::string& error);

    // Fails with an error naming the first column that row 0 lacks.
    [[nodiscard]] bool RequireColumns(const std::vector<std::string_view>& columns, std::string& error) const;

    // Typed reads of data row `row` (0 is the sheet's row 2). A column row 0 does not name reads as the default; a
    // cell that does not convert reads as the default and sets error (when it is still empty) naming the file, the
    // row and the column, so a loader can read a whole row and check once.
    [[nodiscard]] std::string Text(int row, std::string_view column) const;
    [[nodiscard]] int Int(int row, std::string_view column, std::string& error) const;
    [[nodiscard]] std::int64_t Int64(int row, std::string_view column, std::string& error) const;
    [[nodiscard]] double Float(int row, std::string_view column, std::string& error) const;
    [[nodiscard]] bool Bool(int row, std::string_view column, std::string& error) const;

    [[nodiscard]] int DataRowCount() const { return m_Rows.size() < 2 ? 0 : static_cast<int>(m_Rows.size()) - 2; }
    [[nodiscard]] const std::vector<std::vector<std::string>>& Rows() const { return m_Rows; }
    [[nodiscard]] const std::string& SourceName() const { return m_SourceName; }
    // "<file> sheet row 5, column "levelXP"" for messages about a cell of data row `row` (sheet row row + 2).
    [[nodiscard]] std::string Where(int row, std::string_view column) const;

private:
    [[nodiscard]] const std::string* Cell(int row, std::string_view column) const;
    void Fail(int row, std::string_view column, const std::string& cell, std::string_view expected,
              std::string& error) const;

    std::string m_SourceName; // e.g. "content/Configurations/Energy.csv"
    std::vector<std::vector<std::string>> m_Rows;
};

} // namespace zentu::server
