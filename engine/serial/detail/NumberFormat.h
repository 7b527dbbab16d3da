#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine
{
struct NumberLocale;
}

namespace engine::detail
{

// A number as it was handed to the formatter; integers keep their width for hexadecimal text.
struct NumberValue
{
    enum class Type
    {
        Integer,
        Float,
        Double,
    };

    Type type = Type::Integer;
    std::uint64_t magnitude = 0; // Integer: the absolute value (2^63 for the lowest int64)
    bool negative = false; // Integer
    int integerBits = 32; // Integer: 8, 16, 32 or 64
    double floating = 0.0; // Float and Double; a float is held exactly
};

struct NumberFormatResult
{
    std::optional<std::string> text;
    std::string problem; // why the format does not apply, worded to follow the format's text; empty on success
};

// One number in one format as CompositeFormat.h describes them ("" the general form, "D2", "N1", "#.##"...).
[[nodiscard]] NumberFormatResult FormatNumber(const NumberValue& value, std::string_view format,
                                              const NumberLocale& locale);

} // namespace engine::detail
