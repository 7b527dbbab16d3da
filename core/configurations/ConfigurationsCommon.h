#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zentu
{

// What a configuration column holds.
enum class ConfigurationValueKind : std::uint8_t
{
    Boolean,
    Int32,
    Int64,
    Single,
    String,
};

// A converted cell, of the kind of its column.
using ConfigurationValue = std::variant<bool, std::int32_t, std::int64_t, float, std::string>;

// How one column type is authored and read: its kind, its name, the authoring control that edits it and the
// conversion of a cell's text (none when the cell does not convert).
struct TypeStrategy
{
    ConfigurationValueKind kind = ConfigurationValueKind::String;
    std::string_view typeName;
    std::string_view control;
    std::optional<ConfigurationValue> (*convert)(std::string_view cell) = nullptr;
};

// The column types of the configuration tables by their type name, letter case ignored: "bool" and "Boolean",
// "int" and "int32", "long" and "int64", "float" and "single", "string". Numbers and yes/no are read as a table
// reads its cells, whatever the device's language. For authoring tools; the game itself reads none of it.
class ConfigurationsCommon final
{
public:
    // The record of that type name. For a name it does not know: none when allowMissing, else it logs
    // "No definition for " + the name and throws std::invalid_argument.
    [[nodiscard]] static const TypeStrategy* GetStrategy(std::string_view typeName, bool allowMissing);
};

} // namespace zentu
