/*
 * Finds how a column type is authored and converted, using a constant table in which several
 * spellings share one record. GetStrategy scans it from the front and returns a pointer to a
 * record that lives as long as the program, so callers never free it. The record's function
 * pointer then turns a cell's text into a value, or into none when the parser refuses it.
 */
#include "core/configurations/ConfigurationsCommon.h"

#include "engine/base/Log.h"
#include "engine/serial/Sheets.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace zentu
{

namespace
{

template <typename T, std::optional<T> (*Parse)(std::string_view)>
std::optional<ConfigurationValue> ConvertWith(std::string_view cell)
{
    // Tests whether a value is present, not the value itself, so a cell read as 0 or false still
    // converts.
    if (std::optional<T> value = Parse(cell))
        return ConfigurationValue(std::in_place_type<T>, *value);
    return std::nullopt;
}

std::optional<ConfigurationValue> ConvertText(std::string_view cell)
{
    // Text has no failing case: an empty cell gives an empty string, not none.
    return ConfigurationValue(std::in_place_type<std::string>, cell);
}

constexpr TypeStrategy BooleanStrategy{ConfigurationValueKind::Boolean, "bool", "Toggle",
                                       ConvertWith<bool, engine::ParseCellBool>};
constexpr TypeStrategy Int32Strategy{ConfigurationValueKind::Int32, "int", "IntField",
                                     ConvertWith<std::int32_t, engine::ParseCellInt32>};
constexpr TypeStrategy Int64Strategy{ConfigurationValueKind::Int64, "long", "LongField",
                                     ConvertWith<std::int64_t, engine::ParseCellInt64>};
constexpr TypeStrategy SingleStrategy{ConfigurationValueKind::Single, "float", "FloatField",
                                      ConvertWith<float, engine::ParseCellFloat>};
constexpr TypeStrategy StringStrategy{ConfigurationValueKind::String, "string", "TextField", ConvertText};

// The size has to match the entries: with too few, the rest would be filled with an empty name and
// a null record, which an empty type name would then find.
constexpr std::array<std::pair<std::string_view, const TypeStrategy*>, 9> Strategies{{
    {"bool", &BooleanStrategy},
    {"Boolean", &BooleanStrategy},
    {"int", &Int32Strategy},
    {"int32", &Int32Strategy},
    {"long", &Int64Strategy},
    {"int64", &Int64Strategy},
    {"float", &SingleStrategy},
    {"single", &SingleStrategy},
    {"string", &StringStrategy},
}};

[[nodiscard]] char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] bool EqualIgnoringCase(std::string_view left, std::string_view right)
{
    // Lengths have to agree as well, so "int" does not match "int32".
    return std::ranges::equal(left, right, [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

} // namespace

const TypeStrategy* ConfigurationsCommon::GetStrategy(std::string_view typeName, bool allowMissing)
{
    // "INT32" finds the entry "int32" and so the record whose typeName is "int"; the name returned
    // may differ from the one asked for.
    const auto found = std::ranges::find_if(
        Strategies, [typeName](const auto& entry) { return EqualIgnoringCase(entry.first, typeName); });
    if (found != Strategies.end())
        return found->second;
    if (allowMissing)
        return nullptr;
    std::string message = engine::Concat("No definition for ", typeName);
    ENGINE_LOG_ERROR(message);
    throw std::invalid_argument(std::move(message));
}

} // namespace zentu
