#pragma once

// Composite format strings, the form every localized text with numbers in it takes: "Level {0}", "{0:D2}:{1:D2}",
// "+{0:0.##}", "{0:P0}". Our own formatter: it never throws, never depends on the process's locale, and never reads
// an argument as a pattern.
//
// Placeholders are "{index[,alignment][:format]}". The index is decimal digits and picks an argument; blanks may
// follow it and surround the alignment. The alignment pads the text with blanks to that many characters (UTF-8
// code points), on the left when positive (",5" right-aligns), on the right when negative (",-5"); at most 1000.
// The format runs to the next '}' and may not hold '{'. "{{" and "}}" write one brace. An unmatched brace, an index
// that is not digits, an index with no argument, a bad alignment and a format that is malformed or does not apply
// to its argument are errors: the result keeps the pattern as it is and names the fault and its offset (in bytes of
// the UTF-8 pattern). The error is valid UTF-8 whatever the pattern: a byte at the fault that is not printable
// ASCII is named by its value ("byte 0xC3 at offset 3"), and a quoted format shows a byte that is no part of a
// UTF-8 character as U+FFFD.
//
// Arguments: none (also a null text) writes nothing; a bool writes "True" or "False" and a text writes itself,
// whatever the format. Pointers other than text are no arguments: they do not compile.
// Numbers take these formats (the letter in either case; n is 0 to 99):
// - "" and "G": an integer in decimal; a float to at most 7 and a double to at most 15 significant digits, without
//   trailing zeros or group separators ((double)0.1f writes "0.100000001490116", 0.1 + 0.2 writes "0.3"), in
//   scientific form ("1.5E+08", "1E-05") when the exponent is at least 7 (15 for a double) or below -4.
// - "Gn": n significant digits, scientific when the exponent is at least n or below -4 ("g" writes "e"). Past 7 a
//   float has no more than the 9 digits that read back as the same float ("G12" of 0.1f writes "0.100000001");
//   past 15 a double shows the digits of its binary value.
// - "R": the shortest text that reads back as the same value, in scientific form only when the exponent is at
//   least 9 for a float, 17 for a double, or below -4: 16777216f writes "16777216".
// - "Dn" (integers only): at least n digits, the sign before them ("-05").
// - "Fn": n decimals (2 when n is left out); "Nn": the same with group separators; "Pn": the value times 100, n
//   decimals (default 2), group separators, written into the locale's percent pattern.
// - "En": one digit, n decimals (default 6) and a three-digit exponent: "1.234560E+003"; past 6 decimals a float
//   has no more than 9 significant digits, as for "Gn".
// - "Xn"/"xn" (integers only): hexadecimal in upper/lower case, at least n digits; a negative value shows its two's
//   complement in its own width (-1 as an int is FFFFFFFF).
// - Any other letter followed only by digits is an unknown format: an error.
// - Anything else is a custom pattern: '0' writes a digit or a zero; '#' a digit only when it is significant; the
//   first '.' is the decimal point, written only when a decimal digit follows it; ',' between integer placeholders
//   turns on group separators, and each ',' right after the last one divides by 1000; each '%' multiplies by 100
//   and writes the percent sign of the locale's pattern; text in '...' or "..." and a character after '\' are
//   literal, as is every other character ('E' too: patterns have no exponent). Integer digits the pattern has no room
//   for are all written at its first placeholder. Up to three sections split by ';': positive (and all values when
//   alone); negative, written without the minus sign (an empty one falls back to the first, with the sign); zero (an
//   empty one falls back to the first). An unclosed quote, a lone trailing '\' and a fourth section are errors.
//   "#.##" writes 0 as "" and 0.5 as ".5"; "0.##" writes 2 as "2"; "#0.0" writes 12 as "12.0"; "00000" writes 42
//   as "00042".
// Rounding: formats with a precision ("F", "N", "P", "E", custom patterns) first take a float to its 7 and a double
// to its 15 most significant decimal digits, then round that digit text to the format's precision, halves away
// from zero (2.675f to two decimals gives 2.68). Taking the binary value to those digits rounds halves away from
// zero too: 1.0078125f writes "1.007813", 4194304.5f as "N0" writes "4,194,305". A value that rounds to zero shows no
// minus sign, and a value that becomes zero picks the zero section. NaN writes "NaN", infinities "Infinity" and
// "-Infinity" in every format that applies to them ("D" and "X" do not).
//
// Logs nothing: the caller words the failure for its own log, with the context it knows.

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine
{

/// Number conventions of formatted text; the default is the invariant one the game uses.
struct NumberLocale
{
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::string negativeSign = "-";
    std::string percentPattern = "n%"; // "n" stands for the number: "n%", "n %", "%n"
};

/// The invariant conventions, made once: the default of every formatting call, which would otherwise build a locale
/// of four texts for each number it writes.
[[nodiscard]] const NumberLocale& InvariantNumberLocale();

namespace detail
{
// Characters are not numbers: 'a' formatted as 97 would be a wrong text, so they do not convert at all.
template <typename T>
concept FormatCharacter = std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
    std::same_as<T, char16_t> || std::same_as<T, char32_t>;
} // namespace detail

/// One argument: none, bool, signed or unsigned integer, float, double or text. Implicit from each, so that a list
/// of arguments reads as the values themselves.
class FormatArg final
{
public:
    using Value = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, float, double, std::string>;

    FormatArg() = default;
    // Only a bool itself: a pointer would otherwise convert to one and write "True".
    template <std::same_as<bool> B>
    FormatArg(B value)
        : m_Value(value)
    {
    }
    template <std::integral I>
    requires(!std::same_as<I, bool> && !detail::FormatCharacter<I>) FormatArg(I value)
        : m_IntegerBits(static_cast<int>(sizeof(I) * 8))
    {
        static_assert(sizeof(I) <= sizeof(std::uint64_t), "integers wider than 64 bits do not format");
        if constexpr (std::is_signed_v<I>)
            m_Value = static_cast<std::int64_t>(value);
        else
            m_Value = static_cast<std::uint64_t>(value);
    }
    FormatArg(float value)
        : m_Value(value)
    {
    }
    FormatArg(double value)
        : m_Value(value)
    {
    }
    FormatArg(std::string value);
    FormatArg(std::string_view value);
    // A null pointer is no text at all: the argument is none.
    FormatArg(const char* value);

    [[nodiscard]] const Value& GetValue() const { return m_Value; }
    // The width of the integer it was made from, in bits (8 to 64); 0 for other values.
    [[nodiscard]] int IntegerBits() const { return m_IntegerBits; }

private:
    Value m_Value;
    int m_IntegerBits = 0;
};

struct CompositeFormatResult
{
    std::string text; // the formatted text; the pattern unchanged when error is set
    std::string error; // what is wrong and where (byte offset in the pattern), empty on success
    [[nodiscard]] bool Succeeded() const { return error.empty(); }
};

/// "{index[,alignment][:format]}" placeholders, "{{" and "}}" for braces. Never throws, never reads an argument
/// as a pattern.
[[nodiscard]] CompositeFormatResult TryFormatComposite(std::string_view pattern, std::span<const FormatArg> args,
                                                       const NumberLocale& locale = InvariantNumberLocale());
/// One value in one format, as inside a placeholder ("D2", "#.##", "N1", "P0", "" for the general form); none for a
/// format that is malformed or does not apply.
[[nodiscard]] std::optional<std::string> TryFormatValue(const FormatArg& value, std::string_view format,
                                                        const NumberLocale& locale = InvariantNumberLocale());

} // namespace engine
