/*
 * Turns CSV text into a grid of text cells and converts single cells to typed values on request.
 * Load reads the file and hands its bytes to Parse, which keeps the rows only if their shape
 * passes. The typed readers find their cell through Cell and report a bad one through Fail, so a
 * loader can pass one error string through many reads.
 */
#include "server/Sheet.h"

#include "server/DecimalText.h"

#include "engine/serial/Sheets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace zentu::server
{

std::optional<Sheet> Sheet::Load(const std::filesystem::path& path, const std::string& sourceName, std::string& error)
{
    // Binary mode hands the bytes to the parser without any line end translation.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        std::error_code ec;
        // The overload with an error code does not throw; a path that cannot be examined counts as
        // missing.
        error = sourceName + ": " + (std::filesystem::exists(path, ec) ? "cannot be read" : "no such file");
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
    {
        error = sourceName + ": cannot be read";
        return std::nullopt;
    }
    return Parse(text.str(), sourceName, error);
}

// Builds the sheet only after both checks have passed, so a caller never gets a half-read one.
std::optional<Sheet> Sheet::Parse(std::string_view text, const std::string& sourceName, std::string& error)
{
    // The game reads its shipped tables with the same code, so both sides see the same cells.
    engine::SheetReadResult read = engine::ParseCsvSheet(text, sourceName);
    if (!read.rows)
    {
        error = std::move(read.error);
        return std::nullopt;
    }
    // One rule for the shape, the game's: a repeated column name, a row short of a cell or one cell too many
    // refuses the whole sheet, so no cell is ever read under another column or made up as 0.
    const std::string shape = engine::CheckSheetShape(*read.rows);
    if (!shape.empty())
    {
        error = sourceName + ": " + shape;
        return std::nullopt;
    }
    Sheet sheet;
    sheet.m_SourceName = sourceName;
    sheet.m_Rows = std::move(*read.rows);
    return sheet;
}

bool Sheet::RequireColumns(const std::vector<std::string_view>& columns, std::string& error) const
{
    const std::vector<std::string>& names = m_Rows.front();
    for (std::string_view column : columns)
    {
        // Names are compared exactly, so a difference in case or a stray blank makes a column
        // missing.
        if (std::find(names.begin(), names.end(), column) == names.end())
        {
            error = m_SourceName + ": no column \"" + std::string(column) + "\" in row 0";
            return false;
        }
    }
    return true;
}

std::string Sheet::Where(int row, std::string_view column) const
{
    return m_SourceName + " " + engine::SheetCellPlace(static_cast<std::size_t>(row) + 2, column);
}

// Null stands for an unknown column as well as for a row out of range; the typed readers turn it
// into their default without setting error. The pointer leads into m_Rows, so it must not outlive
// the sheet.
const std::string* Sheet::Cell(int row, std::string_view column) const
{
    const std::vector<std::string>& names = m_Rows.front();
    const auto name = std::find(names.begin(), names.end(), column);
    if (name == names.end() || row < 0 || row >= DataRowCount())
        return nullptr;
    // Skips the name row and the type row: data row 0 is m_Rows[2].
    const std::vector<std::string>& cells = m_Rows[static_cast<std::size_t>(row) + 2];
    return &cells[static_cast<std::size_t>(name - names.begin())];
}

void Sheet::Fail(int row, std::string_view column, const std::string& cell, std::string_view expected,
                 std::string& error) const
{
    // Keeps the first message, so a row with two bad cells reports the one that was read first.
    if (error.empty())
        error = Where(row, column) + ": \"" + cell + "\" is not " + std::string(expected);
}

// Has no way to fail: a missing column reads the same as an empty cell. A caller that has to tell
// them apart calls RequireColumns first.
std::string Sheet::Text(int row, std::string_view column) const
{
    const std::string* cell = Cell(row, column);
    return cell ? *cell : std::string();
}

int Sheet::Int(int row, std::string_view column, std::string& error) const
{
    const std::string* cell = Cell(row, column);
    int value = 0;
    if (cell && !ParseInteger(*cell, value))
    {
        Fail(row, column, *cell, "a 32-bit integer", error);
        return 0;
    }
    return value;
}

std::int64_t Sheet::Int64(int row, std::string_view column, std::string& error) const
{
    const std::string* cell = Cell(row, column);
    std::int64_t value = 0;
    if (cell && !ParseInteger(*cell, value))
    {
        Fail(row, column, *cell, "an integer", error);
        return 0;
    }
    return value;
}

double Sheet::Float(int row, std::string_view column, std::string& error) const
{
    const std::string* cell = Cell(row, column);
    if (!cell)
        return 0.0;
    std::string_view text = TrimBlanks(*cell);
    // from_chars takes no leading plus, so "+1.5" is read as "1.5". In "+-1" the plus stays and
    // makes the conversion fail; without that test the cell would read as -1.
    if (!text.empty() && text.front() == '+' && (text.size() < 2 || text[1] != '-'))
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", which the finite test turns away; the end test
    // refuses leftovers as in "1.5x".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    {
        Fail(row, column, *cell, "a number", error);
        return 0.0;
    }
    return value;
}

bool Sheet::Bool(int row, std::string_view column, std::string& error) const
{
    const std::string* cell = Cell(row, column);
    if (!cell)
        return false;
    bool value = false;
    if (!ParseBoolean(*cell, value))
        Fail(row, column, *cell, "True or False", error);
    return value;
}

} // namespace zentu::server
