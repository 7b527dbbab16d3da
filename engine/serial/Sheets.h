#pragma once

#include "engine/serial/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// A configuration table as text cells, as the shipped CSV files and the server's sheets hold it: row 0 names the
/// columns, row 1 is a row nobody reads, rows 2 and later are the data, cell j under the column named by cell j of
/// row 0. CheckSheetShape says whether a sheet keeps that shape.
using SheetRows = std::vector<std::vector<std::string>>;

struct SheetReadResult
{
    std::optional<SheetRows> rows;
    std::string error; // empty on success; else names the label and the line
};

// Reads CSV text the way the local game server reads the same files, so that both sides see the same cells: cells
// are separated by ',', rows end at a line feed (a carriage return before it is dropped), a cell that starts with
// '"' is quoted and may hold ',', line breaks and doubled quotes, a leading byte-order mark is skipped, and blank
// lines are left out. Text with no rows gives an empty sheet; only a quoted cell that never ends is refused.
[[nodiscard]] SheetReadResult ParseCsvSheet(std::string_view text, std::string_view label);

/// The one rule for the shape of a sheet, for the game's tables and the local server's alike, so that both read the
/// same cells the same way: there is a row 0; it names each column once; every data row (2 and later) has exactly
/// one cell per column. Row 1 is never read, so it may hold anything. Returns the empty text for a sheet that keeps
/// the rule, else what breaks it, naming the sheet row (counted from 0, the row of names) and the column, e.g.
/// `sheet row 3: it has 4 cells, but row 0 names 5 columns: no cell for the column "ratio"`. The caller adds which
/// file or sheet it was.
[[nodiscard]] std::string CheckSheetShape(const SheetRows& sheet);
/// "sheet row 4, column \"ratio\"": where a cell is, in the words CheckSheetShape uses. The name is quoted with its
/// control characters escaped.
[[nodiscard]] std::string SheetCellPlace(std::size_t row, std::string_view column);

// A sheet as compact JSON, an array of rows of texts, the form it has in a server reply and in a cache file.
[[nodiscard]] std::string WriteSheetJson(const SheetRows& rows);
// The same form read back; none, with an error naming label, for text that is not JSON or not an array of arrays
// of texts. A cell is never skipped or converted: one cell dropped would put every later cell of its row under the
// wrong column.
[[nodiscard]] std::optional<SheetRows> ReadSheetJson(std::string_view text, std::string_view label);
// The same check for a sheet inside a document already parsed (the "data" of a sheet in a server reply).
[[nodiscard]] std::optional<SheetRows> SheetFromJson(const Json& value, std::string_view label);

// Cell conversions that do not depend on the device's language. Blanks (space, tab) around the value are allowed.
// Integers: decimal with an optional '+' or '-', in range. Numbers: '.' as the decimal separator, no group
// separator, an optional exponent, finite and in float range ("1.5" reads, "1,5" does not). Yes/no: "True" or
// "False" in any letter case ("1" does not read). An empty cell converts to nothing.
[[nodiscard]] std::optional<std::int32_t> ParseCellInt32(std::string_view cell);
[[nodiscard]] std::optional<std::int64_t> ParseCellInt64(std::string_view cell);
[[nodiscard]] std::optional<float> ParseCellFloat(std::string_view cell);
[[nodiscard]] std::optional<bool> ParseCellBool(std::string_view cell);

} // namespace engine
