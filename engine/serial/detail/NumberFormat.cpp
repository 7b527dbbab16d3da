#include "engine/serial/detail/NumberFormat.h"

#include "engine/base/Log.h"
#include "engine/serial/CompositeFormat.h"
#include "engine/serial/detail/CustomNumberPattern.h"
#include "engine/serial/detail/DecimalNumber.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace engine::detail
{

namespace
{

// The decimal digits a float and a double hold. Rounding starts from that many rather than from the binary value,
// so a number rounds as it was written: 2.675f is 2.67499995 in binary, yet reads and rounds as 2.675.
constexpr int FloatSignificantDigits = 7;
constexpr int DoubleSignificantDigits = 15;
// Digits that always read back as the same float and double. "R" writes fixed form below 10^9 and 10^17, where its
// digits need no exponent; a float asked for more than its 7 digits ("G12", "E10") gets these 9 and no more, since
// further digits only spell out the binary error.
constexpr int FloatRoundTripDigits = 9;
constexpr int DoubleRoundTripDigits = 17;
constexpr int MaxPrecision = 99;
// The general form goes scientific for numbers below 0.0001, as in 1E-05.
constexpr std::int64_t LowestFixedExponent = -4;
constexpr int GeneralExponentDigits = 2; // 1.5E+08
constexpr int ScientificExponentDigits = 3; // "E" format: 1.500000E+008
constexpr int DefaultDecimals = 2; // "F", "N" and "P" without a precision
constexpr int DefaultScientificDecimals = 6;

struct StandardFormat
{
    char letter = 0;
    std::optional<int> precision;
};

[[nodiscard]] bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

[[nodiscard]] char ToUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A letter with nothing but digits after it is a standard format; anything else is a pattern ("0", "#.##", "N1x").
[[nodiscard]] bool IsStandardFormat(std::string_view format)
{
    if (format.empty() || !IsAsciiLetter(format.front()))
        return false;
    return format.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

[[nodiscard]] std::optional<StandardFormat> ParseStandardFormat(std::string_view format)
{
    StandardFormat parsed{format.front(), std::nullopt};
    const std::string_view digits = format.substr(1);
    if (digits.empty())
        return parsed;
    int precision = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), precision);
    if (result.ec != std::errc{} || precision > MaxPrecision)
        return std::nullopt;
    parsed.precision = precision;
    return parsed;
}

[[nodiscard]] std::string_view TypeName(NumberValue::Type type)
{
    switch (type)
    {
    case NumberValue::Type::Integer:
        return "an integer";
    case NumberValue::Type::Float:
        return "a float";
    case NumberValue::Type::Double:
        return "a double";
    }
    return "a number";
}

[[nodiscard]] bool IsInteger(const NumberValue& value)
{
    return value.type == NumberValue::Type::Integer;
}

[[nodiscard]] std::int64_t RoundTripScientificFrom(const NumberValue& value)
{
    return value.type == NumberValue::Type::Float ? FloatRoundTripDigits : DoubleRoundTripDigits;
}

// What the precision formats round: an integer's exact digits, a float's or double's own significant digits.
[[nodiscard]] DecimalNumber SourceDigits(const NumberValue& value)
{
    switch (value.type)
    {
    case NumberValue::Type::Integer:
        return DecimalFromInteger(value.magnitude, value.negative);
    case NumberValue::Type::Float:
        return DecimalFromFloat(static_cast<float>(value.floating), FloatSignificantDigits);
    case NumberValue::Type::Double:
        return DecimalFromDouble(value.floating, DoubleSignificantDigits);
    }
    return {};
}

[[nodiscard]] DecimalNumber ShortestDigits(const NumberValue& value)
{
    if (value.type == NumberValue::Type::Float)
        return ShortestDecimal(static_cast<float>(value.floating));
    if (value.type == NumberValue::Type::Double)
        return ShortestDecimal(value.floating);
    return DecimalFromInteger(value.magnitude, value.negative);
}

[[nodiscard]] std::string WithSign(const DecimalNumber& number, std::string text, const NumberLocale& locale)
{
    if (number.negative && !number.IsZero())
        return locale.negativeSign + text;
    return text;
}

[[nodiscard]] std::string Grouped(std::string_view digits, const NumberLocale& locale)
{
    std::string text;
    for (std::size_t at = 0; at < digits.size(); ++at)
    {
        text += digits[at];
        const std::size_t left = digits.size() - 1 - at;
        if (left > 0 && left % 3 == 0)
            text += locale.groupSeparator;
    }
    return text;
}

// Exactly `decimals` decimals of a number already rounded to them, no sign.
[[nodiscard]] std::string FixedText(const DecimalNumber& number, int decimals, bool grouped, const NumberLocale& locale)
{
    std::string integer = IntegerDigits(number);
    if (integer.empty())
        integer = "0";
    std::string text = grouped ? Grouped(integer, locale) : integer;
    if (decimals > 0)
    {
        std::string fraction = FractionDigits(number);
        if (fraction.size() < static_cast<std::size_t>(decimals))
            fraction.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += locale.decimalSeparator;
        text += fraction;
    }
    return text;
}

[[nodiscard]] std::string ExponentText(std::int64_t exponent, char exponentLetter, int minDigits,
                                       const NumberLocale& locale)
{
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    std::string text(1, exponentLetter);
    text += exponent < 0 ? locale.negativeSign : std::string("+");
    return text + digits;
}

// d.ddd E+xx with `decimals` decimals, or as many as the digits have when decimals is none; no sign.
[[nodiscard]] std::string ScientificText(const DecimalNumber& number, std::optional<int> decimals, char exponentLetter,
                                         int minExponentDigits, const NumberLocale& locale)
{
    std::string text(1, number.IsZero() ? '0' : number.digits.front());
    std::string fraction = number.IsZero() ? std::string() : number.digits.substr(1);
    if (decimals && fraction.size() < static_cast<std::size_t>(*decimals))
        fraction.append(static_cast<std::size_t>(*decimals) - fraction.size(), '0');
    if (!fraction.empty())
        text += locale.decimalSeparator + fraction;
    return text + ExponentText(number.IsZero() ? 0 : number.Exponent(), exponentLetter, minExponentDigits, locale);
}

// The general form: no trailing zeros, no group separators, scientific from 10^scientificFrom and below 0.0001.
[[nodiscard]] std::string GeneralText(const DecimalNumber& number, std::int64_t scientificFrom, char exponentLetter,
                                      const NumberLocale& locale)
{
    if (number.IsZero())
        return "0";
    const std::int64_t exponent = number.Exponent();
    if (exponent >= scientificFrom || exponent < LowestFixedExponent)
        return WithSign(number, ScientificText(number, std::nullopt, exponentLetter, GeneralExponentDigits, locale),
                        locale);
    std::string integer = IntegerDigits(number);
    std::string text = integer.empty() ? std::string("0") : integer;
    if (const std::string fraction = FractionDigits(number); !fraction.empty())
        text += locale.decimalSeparator + fraction;
    return WithSign(number, text, locale);
}

[[nodiscard]] std::string IntegerText(const NumberValue& value, int minDigits, const NumberLocale& locale)
{
    std::string digits = std::to_string(value.magnitude);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return value.negative ? locale.negativeSign + digits : digits;
}

// What "" and "G" write: an integer whole, a float to 7 and a double to 15 significant digits.
[[nodiscard]] std::string GeneralForm(const NumberValue& value, char exponentLetter, const NumberLocale& locale)
{
    switch (value.type)
    {
    case NumberValue::Type::Integer:
        return IntegerText(value, 0, locale);
    case NumberValue::Type::Float:
        return GeneralText(SourceDigits(value), FloatSignificantDigits, exponentLetter, locale);
    case NumberValue::Type::Double:
        return GeneralText(SourceDigits(value), DoubleSignificantDigits, exponentLetter, locale);
    }
    return {};
}

[[nodiscard]] std::string HexText(const NumberValue& value, bool upperCase, int minDigits)
{
    // Negative values show their two's complement in their own width, so -1 as a 16-bit value is FFFF.
    const std::uint64_t mask =
        value.integerBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << value.integerBits) - 1;
    const std::uint64_t bits = (value.negative ? ~value.magnitude + 1 : value.magnitude) & mask;
    char buffer[20] = {};
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), bits, 16);
    std::string text(buffer, result.ptr);
    if (upperCase)
    {
        for (char& c : text)
            c = ToUpperAscii(c);
    }
    if (static_cast<int>(text.size()) < minDigits)
        text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), '0');
    return text;
}

[[nodiscard]] std::string PercentText(const std::string& number, const NumberLocale& locale)
{
    std::string text = locale.percentPattern;
    const auto slot = text.find('n');
    if (slot == std::string::npos)
        return number + text;
    return text.replace(slot, 1, number);
}

[[nodiscard]] std::string NonFiniteText(double value, const NumberLocale& locale)
{
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? locale.negativeSign + "Infinity" : std::string("Infinity");
}

[[nodiscard]] NumberFormatResult FormatStandard(const NumberValue& value, const StandardFormat& format,
                                                const NumberLocale& locale)
{
    const char letter = ToUpperAscii(format.letter);
    const bool lowerCase = letter != format.letter;
    const bool integer = IsInteger(value);
    const bool finite = integer || std::isfinite(value.floating);
    const auto doesNotApply = [&] {
        return NumberFormatResult{std::nullopt, Concat("does not apply to ", TypeName(value.type))};
    };

    if (letter == 'D' || letter == 'X')
    {
        if (!integer)
            return doesNotApply();
        if (letter == 'X')
            return {HexText(value, !lowerCase, format.precision.value_or(0)), {}};
        return {IntegerText(value, format.precision.value_or(0), locale), {}};
    }
    if (letter != 'G' && letter != 'R' && letter != 'F' && letter != 'N' && letter != 'P' && letter != 'E')
        return {std::nullopt, "is not a known format"};
    if (!finite)
        return {NonFiniteText(value.floating, locale), {}};

    const char exponentLetter = lowerCase ? 'e' : 'E';
    switch (letter)
    {
    case 'R':
        if (integer)
            return {IntegerText(value, 0, locale), {}};
        return {GeneralText(ShortestDigits(value), RoundTripScientificFrom(value), exponentLetter, locale), {}};
    case 'G':
    {
        const int digits = format.precision.value_or(0);
        if (digits == 0)
            return {GeneralForm(value, exponentLetter, locale), {}};
        // Past the digits the type holds, a float shows its round-trip digits and a double its binary value.
        DecimalNumber number;
        if (value.type == NumberValue::Type::Float && digits > FloatSignificantDigits)
            number = DecimalFromFloat(static_cast<float>(value.floating), FloatRoundTripDigits);
        else if (value.type == NumberValue::Type::Double && digits > DoubleSignificantDigits)
            number = DecimalFromDouble(value.floating, digits);
        else
            number = SourceDigits(value);
        RoundToSignificant(number, digits);
        return {GeneralText(number, digits, exponentLetter, locale), {}};
    }
    case 'E':
    {
        const int decimals = format.precision.value_or(DefaultScientificDecimals);
        const bool pastFloatDigits = value.type == NumberValue::Type::Float && decimals + 1 > FloatSignificantDigits;
        DecimalNumber number = pastFloatDigits
                                   ? DecimalFromFloat(static_cast<float>(value.floating), FloatRoundTripDigits)
                                   : SourceDigits(value);
        RoundToSignificant(number, decimals + 1);
        return {WithSign(number, ScientificText(number, decimals, exponentLetter, ScientificExponentDigits, locale),
                         locale),
                {}};
    }
    default:
        break;
    }

    const int decimals = format.precision.value_or(DefaultDecimals);
    DecimalNumber number = SourceDigits(value);
    if (letter == 'P')
        number.pointPosition += 2;
    RoundToDecimals(number, decimals);
    std::string text = FixedText(number, decimals, letter != 'F', locale);
    if (letter == 'P')
        text = PercentText(text, locale);
    return {WithSign(number, std::move(text), locale), {}};
}

// The custom patterns met last on this thread, parsed: the screens format the same few patterns over and over, and
// parsing one costs as much as writing the number. Valid until the next call on the same thread.
[[nodiscard]] const CustomNumberPatternParse& ParsedPattern(std::string_view format)
{
    struct Cached
    {
        std::string format;
        CustomNumberPatternParse parsed;
    };
    constexpr std::size_t CachedPatterns = 8;
    thread_local std::array<std::optional<Cached>, CachedPatterns> cache;
    thread_local std::size_t nextSlot = 0;
    for (const std::optional<Cached>& cached : cache)
    {
        if (cached && cached->format == format)
            return cached->parsed;
    }
    std::optional<Cached>& slot = cache[nextSlot];
    nextSlot = (nextSlot + 1) % CachedPatterns;
    slot = Cached{std::string(format), CustomNumberPattern::Parse(format)};
    return slot->parsed;
}

} // namespace

NumberFormatResult FormatNumber(const NumberValue& value, std::string_view format, const NumberLocale& locale)
{
    // No format is the general one.
    if (format.empty())
        format = "G";
    if (IsStandardFormat(format))
    {
        const auto standard = ParseStandardFormat(format);
        if (!standard)
            return {std::nullopt, Concat("has a precision above ", MaxPrecision)};
        return FormatStandard(value, *standard, locale);
    }
    const CustomNumberPatternParse& parsed = ParsedPattern(format);
    if (!parsed.pattern)
        return {std::nullopt, parsed.problem};
    if (!IsInteger(value) && !std::isfinite(value.floating))
        return {NonFiniteText(value.floating, locale), {}};
    return {parsed.pattern->Format(SourceDigits(value), locale), {}};
}

} // namespace engine::detail
