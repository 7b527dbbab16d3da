#pragma once

#include "engine/serial/detail/DecimalNumber.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
struct NumberLocale;
}

namespace engine::detail
{

struct CustomNumberPatternParse;

// A number pattern made of digit placeholders and literal text ("#.##", "00000", "#,##0.0 'km'", "0;(0);'-'"),
// parsed once and then applied to values. The rules are those listed in CompositeFormat.h.
class CustomNumberPattern final
{
public:
    [[nodiscard]] static CustomNumberPatternParse Parse(std::string_view pattern);

    // value is what gets rounded: an integer's exact digits, or a float's 7 and a double's 15 significant digits.
    [[nodiscard]] std::string Format(const DecimalNumber& value, const NumberLocale& locale) const;

private:
    enum class TokenKind
    {
        IntegerDigit, // '0' or '#' before the decimal point
        FractionDigit, // '0' or '#' after it
        DecimalPoint, // the first '.'
        Percent,
        Literal,
        Silent, // ',' and every '.' after the first: they shape the number but write nothing
    };

    struct Token
    {
        TokenKind kind = TokenKind::Literal;
        std::string text; // Literal only
    };

    struct Section
    {
        std::vector<Token> tokens;
        bool authored = false; // false for a section left empty ("0;;0"): another one stands in
        std::int64_t integerPlaceholders = 0; // '0' and '#' before the decimal point
        std::int64_t forcedIntegerDigits = 0; // from the first '0' to the decimal point
        std::int64_t maxDecimals = 0; // placeholders after the decimal point
        std::int64_t minDecimals = 0; // up to the last '0' after it
        std::int64_t powerOfTen = 0; // +2 per '%', -3 per ',' that scales
        bool grouped = false; // a ',' between two integer placeholders
    };

    struct RawToken
    {
        char symbol = 0; // '0', '#', '.', ',', '%', or 0 for literal text
        std::string text;
    };

    static void AppendLiteral(std::vector<RawToken>& tokens, std::string_view text);
    [[nodiscard]] static Section Analyse(const std::vector<RawToken>& rawTokens, bool authored);
    [[nodiscard]] std::size_t ZeroSection() const;
    [[nodiscard]] static std::string FormatSection(const Section& section, const DecimalNumber& rounded, bool withSign,
                                                   const NumberLocale& locale);

    std::vector<Section> m_Sections; // one to three: positive (and all), negative, zero
};

struct CustomNumberPatternParse
{
    std::optional<CustomNumberPattern> pattern;
    std::string problem; // why the pattern is malformed, worded to follow the pattern's text; empty on success
};

} // namespace engine::detail
