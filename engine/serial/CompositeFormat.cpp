/*
 * Expands patterns in one pass from left to right. TryFormatComposite copies literal text,
 * collapses doubled braces and hands any other '{' to FormatPlaceholder, which parses index,
 * alignment and format and appends the padded text to the same output. FormatArgument turns an
 * argument into text, sending numbers on to detail::FormatNumber; TryFormatValue enters there
 * directly. The parsing helpers share one cursor, at, passed by reference, which a successful
 * placeholder leaves past its '}'. Errors travel back as strings, and the first one ends the pass.
 */
#include "engine/serial/CompositeFormat.h"

#include "engine/base/Log.h"
#include "engine/base/Text.h"
#include "engine/serial/detail/NumberFormat.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace engine
{

namespace
{

// Wider padding is no layout any screen has, and a typo such as {0,100000000} must not allocate that much.
constexpr std::int64_t MaxAlignment = 1000;
// Saturation point while reading index and alignment digits, far above any real argument count or width.
constexpr std::int64_t DigitsCap = 1'000'000'000;

struct ArgumentText
{
    // None marks a failure; an empty string is a valid result, as for an argument that is none.
    std::optional<std::string> text;
    std::string problem; // worded to follow the format's text
};

// A plain comparison, because std::isdigit is undefined for negative values, which the bytes of
// UTF-8 text can be where char is signed.
[[nodiscard]] bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The byte at a fault as the error shows it: a printable ASCII character in quotes, anything else by its value, so
// that the error never carries half of a UTF-8 character or a control character.
[[nodiscard]] std::string DescribeByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F)
        return Concat("'", c, "'");
    // One digit for each half of the byte: a line feed (0x0A) gives "byte 0x0A".
    constexpr std::string_view HexDigits = "0123456789ABCDEF";
    return Concat("byte 0x", HexDigits[byte >> 4], HexDigits[byte & 0x0F]);
}

// The text with every byte that is no part of a UTF-8 character replaced by U+FFFD, for quoting in an error.
[[nodiscard]] std::string ValidUtf8(std::string_view text)
{
    constexpr std::string_view Replacement = "\xEF\xBF\xBD";
    if (IsValidUtf8(text))
        return std::string(text);
    std::string valid;
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The length the lead byte promises. A stray continuation byte (0x80 to 0xBF) gets 2 here
        // and then fails the validity check; substr shortens a character cut off by the end of the
        // text, which fails too.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = text.substr(at, length);
        if (IsValidUtf8(character))
        {
            valid += character;
            at += character.size();
        }
        else
        {
            valid += Replacement;
            // Advances a single byte, so valid text after the fault survives: the bytes 0xC3 '('
            // give U+FFFD and then "(".
            ++at;
        }
    }
    return valid;
}

[[nodiscard]] std::size_t CodePointCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
    {
        // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes 0xC3 0xA9
        // count as one character.
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u)
            ++count;
    }
    return count;
}

// None, bool and text return early without looking at format, so a format cannot fail for them.
// Numbers are reduced to a NumberValue first, and only FormatNumber judges the format.
[[nodiscard]] ArgumentText FormatArgument(const FormatArg& argument, std::string_view format,
                                          const NumberLocale& locale)
{
    const FormatArg::Value& value = argument.GetValue();
    detail::NumberValue number;
    // Hexadecimal needs the width of the original integer to show a negative value; values that
    // are not integers carry 0, which becomes 64 here.
    number.integerBits = argument.IntegerBits() > 0 ? argument.IntegerBits() : 64;
    if (std::holds_alternative<std::monostate>(value))
        return {std::string(), {}};
    if (const bool* flag = std::get_if<bool>(&value))
        return {std::string(*flag ? "True" : "False"), {}};
    if (const std::string* text = std::get_if<std::string>(&value))
        return {*text, {}};
    if (const std::int64_t* signedValue = std::get_if<std::int64_t>(&value))
    {
        number.negative = *signedValue < 0;
        // In unsigned arithmetic, so that the lowest int64 has a magnitude too.
        const auto bits = static_cast<std::uint64_t>(*signedValue);
        // Subtracting from zero modulo 2^64 undoes the sign: -5 is stored as 2^64 - 5 and gives 5,
        // and the lowest int64 gives 2^63.
        number.magnitude = number.negative ? std::uint64_t{0} - bits : bits;
    }
    else if (const std::uint64_t* unsignedValue = std::get_if<std::uint64_t>(&value))
    {
        number.magnitude = *unsignedValue;
    }
    else if (const float* single = std::get_if<float>(&value))
    {
        number.type = detail::NumberValue::Type::Float;
        number.floating = *single;
    }
    else if (const double* wide = std::get_if<double>(&value))
    {
        number.type = detail::NumberValue::Type::Double;
        number.floating = *wide;
    }
    detail::NumberFormatResult result = detail::FormatNumber(number, format, locale);
    return {std::move(result.text), std::move(result.problem)};
}

// Reads decimal digits from `at`, saturating instead of overflowing.
[[nodiscard]] std::int64_t ReadDigits(std::string_view pattern, std::size_t& at)
{
    std::int64_t value = 0;
    // Since value is capped after each digit, the next step is at most 10,000,000,009, which fits
    // an int64. All digits are still consumed, so the cursor ends behind the number.
    for (; at < pattern.size() && IsDigit(pattern[at]); ++at)
        value = std::min(value * 10 + (pattern[at] - '0'), DigitsCap);
    return value;
}

void SkipBlanks(std::string_view pattern, std::size_t& at)
{
    while (at < pattern.size() && pattern[at] == ' ')
        ++at;
}

// Formats the placeholder that starts at `start` (its '{') into `out`; returns the error, or empty with `at` past
// its '}'.
[[nodiscard]] std::string FormatPlaceholder(std::string_view pattern, std::size_t start, std::size_t& at,
                                            std::span<const FormatArg> args, const NumberLocale& locale,
                                            std::string& out)
{
    const auto unmatched = [&] { return Concat("unmatched '{' at offset ", start); };
    const auto inPlaceholder = [&](std::string_view what, std::size_t offset) {
        return Concat(what, " at offset ", offset, " in the placeholder at offset ", start);
    };

    at = start + 1;
    if (at >= pattern.size())
        return unmatched();
    if (!IsDigit(pattern[at]))
        return Concat("the index of the placeholder at offset ", start, " is not a number");
    const std::size_t indexStart = at;
    const std::int64_t index = ReadDigits(pattern, at);
    const std::string_view indexText = pattern.substr(indexStart, at - indexStart);
    // Catches "{1x}" as a bad index. "{1 x}" passes, as a blank may follow the index, and is
    // reported below as an unexpected 'x'. The end of the pattern passes too and becomes an
    // unmatched brace.
    if (at < pattern.size() && pattern[at] != ' ' && pattern[at] != ',' && pattern[at] != ':' && pattern[at] != '}')
        return Concat("the index of the placeholder at offset ", start, " is not a number");
    SkipBlanks(pattern, at);

    std::int64_t alignment = 0;
    if (at < pattern.size() && pattern[at] == ',')
    {
        ++at;
        SkipBlanks(pattern, at);
        const bool left = at < pattern.size() && pattern[at] == '-';
        if (left)
            ++at;
        if (at >= pattern.size() || !IsDigit(pattern[at]))
            return Concat("the alignment of the placeholder at offset ", start, " is not a number");
        alignment = ReadDigits(pattern, at);
        // Saturated digits land here as well, since the cap is far above the limit.
        if (alignment > MaxAlignment)
            return Concat("the alignment of the placeholder at offset ", start, " is over ", MaxAlignment);
        if (left)
            alignment = -alignment;
        SkipBlanks(pattern, at);
    }

    std::string_view format;
    if (at < pattern.size() && pattern[at] == ':')
    {
        const std::size_t formatStart = at + 1;
        // Looks for either brace, so that a '{' ahead of the closing one is reported and not
        // swallowed into the format. In "{0:D2}" formatStart is 3 and close is 5, which leaves
        // "D2".
        const std::size_t close = pattern.find_first_of("{}", formatStart);
        if (close == std::string_view::npos)
            return unmatched();
        if (pattern[close] == '{')
            return inPlaceholder("'{' inside the format", close);
        format = pattern.substr(formatStart, close - formatStart);
        // Stays on the '}', so the checks below serve placeholders with and without a format.
        at = close;
    }
    if (at >= pattern.size())
        return unmatched();
    if (pattern[at] != '}')
        return inPlaceholder(Concat("unexpected ", DescribeByte(pattern[at])), at);
    ++at;

    // Checked after the syntax, so a malformed placeholder is reported as such even when its index
    // is too high. The message quotes indexText because index may be saturated: 99999999999 would
    // read as 1000000000.
    if (index >= static_cast<std::int64_t>(args.size()))
        return Concat("the placeholder at offset ", start, " has no argument ", indexText, " (", args.size(),
                      " given)");
    ArgumentText text = FormatArgument(args[static_cast<std::size_t>(index)], format, locale);
    if (!text.text)
        return Concat("the format \"", ValidUtf8(format), "\" of the placeholder at offset ", start, " ", text.problem);

    // Text longer than the width is written whole. "{0,-5}" with 42 has width 5 and length 2, so
    // three blanks follow the digits.
    const auto width = static_cast<std::size_t>(std::abs(alignment));
    const std::size_t length = CodePointCount(*text.text);
    const std::size_t padding = width > length ? width - length : 0;
    if (alignment > 0)
        out.append(padding, ' ');
    out += *text.text;
    if (alignment < 0)
        out.append(padding, ' ');
    return {};
}

} // namespace

const NumberLocale& InvariantNumberLocale()
{
    // A function-local static is initialised once, even with several threads calling, and the
    // reference stays valid until the program's static objects are destroyed.
    static const NumberLocale invariant;
    return invariant;
}

FormatArg::FormatArg(std::string value)
    : m_Value(std::move(value))
{
}

FormatArg::FormatArg(std::string_view value)
    : m_Value(std::string(value))
{
}

FormatArg::FormatArg(const char* value)
{
    // A std::string cannot be built from null, so m_Value keeps its default, std::monostate.
    if (value != nullptr)
        m_Value = std::string(value);
}

CompositeFormatResult TryFormatComposite(std::string_view pattern, std::span<const FormatArg> args,
                                         const NumberLocale& locale)
{
    std::string out;
    out.reserve(pattern.size());
    std::size_t at = 0;
    while (at < pattern.size())
    {
        const std::size_t brace = pattern.find_first_of("{}", at);
        if (brace == std::string_view::npos)
        {
            out += pattern.substr(at);
            break;
        }
        out += pattern.substr(at, brace - at);
        // Pairs are taken from the left: "{{{0}}}" with 7 writes a brace, then the placeholder's
        // 7, then a brace, giving "{7}".
        const bool doubled = brace + 1 < pattern.size() && pattern[brace + 1] == pattern[brace];
        if (doubled)
        {
            out += pattern[brace];
            at = brace + 2;
            continue;
        }
        // FormatPlaceholder consumes the '}' that closes a placeholder, so a single one met here
        // has no opener.
        if (pattern[brace] == '}')
            return {std::string(pattern), Concat("unmatched '}' at offset ", brace)};
        // On an error the text already gathered in out is dropped and the whole pattern is
        // returned.
        if (std::string error = FormatPlaceholder(pattern, brace, at, args, locale, out); !error.empty())
            return {std::string(pattern), std::move(error)};
    }
    return {std::move(out), {}};
}

// Drops the description of the problem; a caller that needs the reason gets it from
// TryFormatComposite.
std::optional<std::string> TryFormatValue(const FormatArg& value, std::string_view format, const NumberLocale& locale)
{
    return FormatArgument(value, format, locale).text;
}

} // namespace engine
