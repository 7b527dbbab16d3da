/*
 * Moves tables of text cells between CSV, JSON and typed values, and checks their shape. A sheet
 * comes in through the CSV scanner or through ReadSheetJson, which parses the text and hands the
 * document to SheetFromJson; either way the result is rows of plain strings. Neither reader
 * compares row lengths with row 0, so CheckSheetShape has to pass before cells are indexed by
 * column. Cells become numbers or yes/no values only through the ParseCell functions. CSV and
 * shape errors are returned as text, JSON errors are logged here, and a failed conversion gives an
 * empty optional without a message.
 */
#include "engine/serial/Sheets.h"

#include "engine/base/Log.h"
#include "engine/serial/Json.h"
#include "engine/serial/Records.h"
#include "engine/serial/detail/FieldTraits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <system_error>
#include <utility>

namespace engine
{

namespace
{

[[nodiscard]] std::string_view TrimBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The number text from_chars is to read: blanks trimmed and a leading '+' taken off (from_chars accepts only '-').
// None when nothing would be left, or for "+-1".
[[nodiscard]] std::optional<std::string_view> NumberText(std::string_view cell)
{
    std::string_view text = TrimBlanks(cell);
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
        // Without this test "+-1" would lose its '+' and read as -1.
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    // Still a view into the caller's cell and never empty here, so the callers can pass its
    // pointers straight to from_chars.
    return text;
}

// from_chars stops at the first character that does not fit, so success also needs stop to reach
// the end: "12a" and "1.5" stop early and are refused. A value outside T sets error instead, as
// "2147483648" does for a 32-bit integer. " +7 " reads as 7.
template <typename T>
[[nodiscard]] std::optional<T> ParseWhole(std::string_view cell)
{
    const std::optional<std::string_view> text = NumberText(cell);
    if (!text)
        return std::nullopt;
    T value{};
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Folds ASCII letters only, by hand, because std::tolower follows the current C locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// An empty line arrives as one empty cell, since endRow closes a cell before it asks. A line
// holding just "," has two empty cells and is kept.
[[nodiscard]] bool IsBlankRow(const std::vector<std::string>& row)
{
    return row.size() == 1 && row.front().empty();
}

// A column name as messages show it: a JSON string, so a line break or a control byte in a sheet from outside
// cannot forge a log line, cut to a length a message can carry.
[[nodiscard]] std::string QuotedColumn(std::string_view name)
{
    constexpr std::size_t MaxShown = 64;
    // The cut counts bytes and may split a UTF-8 character; the replace handler then writes a
    // replacement character where the default one would throw.
    std::string quoted = Json(std::string(name.substr(0, MaxShown))).dump(-1, ' ', true, Json::error_handler_t::replace);
    if (name.size() > MaxShown)
        quoted += "...";
    return quoted;
}

} // namespace

std::string CheckSheetShape(const SheetRows& sheet)
{
    if (sheet.empty())
        return "the sheet has no row 0 naming its columns";
    const std::vector<std::string>& names = sheet.front();
    // Holds views into row 0, which stays unchanged for the whole check.
    std::set<std::string_view> seen;
    for (const std::string& name : names)
    {
        if (!seen.insert(name).second)
            return Concat("sheet row 0: the column ", QuotedColumn(name), " is named twice");
    }
    // A sheet with no data rows skips this loop and passes.
    for (std::size_t row = 2; row < sheet.size(); ++row)
    {
        const std::size_t cells = sheet[row].size();
        if (cells == names.size())
            continue;
        const std::string counts = Concat("sheet row ", row, ": it has ", cells, cells == 1 ? " cell" : " cells",
                                          ", but row 0 names ", names.size(),
                                          names.size() == 1 ? " column" : " columns");
        // Cells count from 0, so the number of cells is also the index of the first column left
        // without one: with 4 cells and 5 names it is names[4].
        if (cells < names.size())
            return Concat(counts, ": no cell for the column ", QuotedColumn(names[cells]));
        return Concat(counts, ": cell ", names.size(), " is under no column");
    }
    return {};
}

std::string SheetCellPlace(std::size_t row, std::string_view column)
{
    return Concat("sheet row ", row, ", column ", QuotedColumn(column));
}

SheetReadResult ParseCsvSheet(std::string_view text, std::string_view label)
{
    // Left in place, the mark would become part of the first column's name, and a quote after it
    // would no longer open a quoted cell.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    SheetRows rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    bool cellWasQuoted = false;
    std::size_t line = 1;
    std::size_t quoteStartLine = 0;

    const auto endCell = [&] {
        row.push_back(std::move(cell));
        // A moved-from string has an unspecified value, so it is cleared before the next cell is
        // built in it.
        cell.clear();
        cellWasQuoted = false;
    };
    const auto endRow = [&] {
        endCell();
        if (!IsBlankRow(row))
            rows.push_back(std::move(row));
        row.clear();
    };

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // Counted before the quoted branch, so line feeds inside quoted cells also advance the
        // line number used in the error.
        if (c == '\n')
            ++line;
        if (quoted)
        {
            if (c != '"')
                cell += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
            {
                // The second quote of the pair is skipped, or it would end the cell: "a""b" gives
                // a"b.
                cell += '"';
                ++i;
            }
            else
                quoted = false;
            continue;
        }
        // A quote opens a quoted cell only at the cell's start; in ab"c it is kept as an ordinary
        // character.
        if (c == '"' && cell.empty() && !cellWasQuoted)
        {
            quoted = true;
            cellWasQuoted = true;
            quoteStartLine = line;
        }
        else if (c == ',')
            endCell();
        else if (c == '\n')
            endRow();
        else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        else
            cell += c;
    }
    if (quoted)
        return {std::nullopt, Concat(label, ": the quoted cell that starts in line ", quoteStartLine, " never ends")};
    // Ends a last row that has no line feed. After "a,b\n" nothing is pending and no row is added,
    // while "a," still gets its empty second cell.
    if (!cell.empty() || !row.empty() || cellWasQuoted)
        endRow();
    return {std::move(rows), {}};
}

std::string WriteSheetJson(const SheetRows& rows)
{
    // Starts as an array so that an empty sheet is written as [] and not as null.
    Json array = Json::array();
    for (const std::vector<std::string>& row : rows)
        array.push_back(Json(row));
    return ToCompactText(array);
}

std::optional<SheetRows> ReadSheetJson(std::string_view text, std::string_view label)
{
    // Runs before the parse, so text nested too deep is refused without building a document from
    // it.
    if (!JsonNestingWithin(text))
    {
        ENGINE_LOG_ERROR(label, ": the text is not valid JSON (", text.size(),
                         " bytes, with lists or objects nested deeper than ", MaxJsonNesting, ")");
        return std::nullopt;
    }
    // The final false turns exceptions off; malformed text comes back as a discarded value, tested
    // next.
    const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
    {
        ENGINE_LOG_ERROR(label, ": the text is not valid JSON (", text.size(), " bytes)");
        return std::nullopt;
    }
    return SheetFromJson(parsed, label);
}

// All or nothing: the first row that is not a list, or cell that is not a text (a number or null
// included), ends the read and the rows gathered so far are given up.
std::optional<SheetRows> SheetFromJson(const Json& parsed, std::string_view label)
{
    if (!parsed.is_array())
    {
        ENGINE_LOG_ERROR(label, ": ", detail::ExpectedButFound("a sheet (a list of rows)", parsed));
        return std::nullopt;
    }
    SheetRows rows;
    rows.reserve(parsed.size());
    for (std::size_t r = 0; r < parsed.size(); ++r)
    {
        const Json& row = parsed[r];
        if (!row.is_array())
        {
            ENGINE_LOG_ERROR(label, ": row ", r, ": ", detail::ExpectedButFound("a list of texts", row));
            return std::nullopt;
        }
        std::vector<std::string>& cells = rows.emplace_back();
        cells.reserve(row.size());
        for (std::size_t c = 0; c < row.size(); ++c)
        {
            if (!row[c].is_string())
            {
                ENGINE_LOG_ERROR(label, ": row ", r, ", cell ", c, ": ", detail::ExpectedButFound("a text", row[c]));
                return std::nullopt;
            }
            cells.push_back(row[c].get<std::string>());
        }
    }
    return rows;
}

std::optional<std::int32_t> ParseCellInt32(std::string_view cell)
{
    return ParseWhole<std::int32_t>(cell);
}

std::optional<std::int64_t> ParseCellInt64(std::string_view cell)
{
    return ParseWhole<std::int64_t>(cell);
}

std::optional<float> ParseCellFloat(std::string_view cell)
{
    const std::optional<std::string_view> text = NumberText(cell);
    if (!text)
        return std::nullopt;
    float value = 0.0f;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value, std::chars_format::general);
    // from_chars accepts "inf" and "nan" without an error, so isfinite has to refuse them; "1e39"
    // is beyond float range and already sets error.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> ParseCellBool(std::string_view cell)
{
    const std::string_view text = TrimBlanks(cell);
    if (EqualsIgnoringCase(text, "True"))
        return true;
    if (EqualsIgnoringCase(text, "False"))
        return false;
    return std::nullopt;
}

} // namespace engine
