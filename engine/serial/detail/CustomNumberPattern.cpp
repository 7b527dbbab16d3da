/*
 * Turns a custom number pattern into text for a decimal digit string. Parsing splits the pattern
 * at each ';' and condenses every section into a token list plus the counts that steer it:
 * placeholders, forced digits, decimals, scaling and grouping. Formatting picks a section by the
 * value's sign, scales and rounds the digits for it, and picks again if rounding leaves zero. The
 * chosen section's tokens are then walked from left to right, each writing its digits, separator,
 * sign or literal. Scaling and rounding must come before that walk, which expects digits that
 * already fit the section.
 */
#include "engine/serial/detail/CustomNumberPattern.h"

#include "engine/serial/CompositeFormat.h"

#include <utility>

namespace engine::detail
{

namespace
{

constexpr std::size_t MaxSections = 3;

// Blanks can be mixed on either side, so passes repeat until one strips nothing. Whole UTF-8
// sequences are matched, so a multi-byte character is never cut. The result points into the
// caller's text.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text)
{
    // Percent patterns of some languages put a no-break space (U+00A0) or a narrow one (U+202F) before the sign.
    constexpr std::string_view Blanks[] = {" ", "\xC2\xA0", "\xE2\x80\xAF"};
    bool trimmed = true;
    while (trimmed)
    {
        trimmed = false;
        for (const std::string_view blank : Blanks)
        {
            if (text.starts_with(blank))
            {
                text.remove_prefix(blank.size());
                trimmed = true;
            }
            if (text.ends_with(blank))
            {
                text.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// The sign a '%' writes: the locale's percent pattern without the number and the blanks around it.
[[nodiscard]] std::string PercentSymbol(const NumberLocale& locale)
{
    std::string pattern = locale.percentPattern;
    if (const auto number = pattern.find('n'); number != std::string::npos)
        pattern.erase(number, 1);
    // This view points into the local copy, so the return below must build a new string from it.
    const std::string_view symbol = TrimBlanks(pattern);
    return symbol.empty() ? std::string("%") : std::string(symbol);
}

} // namespace

CustomNumberPatternParse CustomNumberPattern::Parse(std::string_view pattern)
{
    CustomNumberPattern parsed;
    std::vector<RawToken> tokens;
    bool sectionAuthored = false;
    for (std::size_t at = 0; at < pattern.size(); ++at)
    {
        const char c = pattern[at];
        if (c == ';')
        {
            // The section being ended is not stored yet, hence the + 1. A third ';' is refused
            // even when nothing follows it, as in "0;0;0;".
            if (parsed.m_Sections.size() + 1 == MaxSections)
                return {std::nullopt, "has more than three sections"};
            parsed.m_Sections.push_back(Analyse(tokens, sectionAuthored));
            tokens.clear();
            sectionAuthored = false;
            continue;
        }
        // Set before quotes are handled, so a section of just '' counts as authored: "0;;''"
        // writes zero as empty text.
        sectionAuthored = true;
        if (c == '\'' || c == '"')
        {
            // Only the same quote character closes the literal; the other quote, ';' and '\' are
            // plain text inside it.
            const auto close = pattern.find(c, at + 1);
            if (close == std::string_view::npos)
                return {std::nullopt, "has a quote that is not closed"};
            AppendLiteral(tokens, pattern.substr(at + 1, close - at - 1));
            at = close;
        }
        else if (c == '\\')
        {
            if (at + 1 == pattern.size())
                return {std::nullopt, "ends in a lone '\\'"};
            ++at;
            AppendLiteral(tokens, pattern.substr(at, 1));
        }
        else if (c == '0' || c == '#' || c == '.' || c == ',' || c == '%')
        {
            tokens.push_back({c, {}});
        }
        else
        {
            // Literals are taken byte by byte. The bytes of a multi-byte UTF-8 character never
            // equal an ASCII symbol, and AppendLiteral joins them again.
            AppendLiteral(tokens, pattern.substr(at, 1));
        }
    }
    // No ';' ends the last section, so it is stored here. Even an empty pattern therefore has one
    // section, which Format relies on for index 0.
    parsed.m_Sections.push_back(Analyse(tokens, sectionAuthored));
    return {std::move(parsed), {}};
}

void CustomNumberPattern::AppendLiteral(std::vector<RawToken>& tokens, std::string_view text)
{
    if (!tokens.empty() && tokens.back().symbol == 0)
        tokens.back().text += text;
    else
        tokens.push_back({0, std::string(text)});
}

// Commas are only recorded during the pass, because their meaning depends on the final placeholder
// count. "#,##0.0#" gives four integer placeholders, one forced integer digit, one to two
// decimals, and grouping.
CustomNumberPattern::Section CustomNumberPattern::Analyse(const std::vector<RawToken>& rawTokens, bool authored)
{
    Section section;
    section.authored = authored;
    bool afterPoint = false;
    std::int64_t firstZero = -1;
    std::vector<std::int64_t> placeholdersBeforeComma;
    for (const RawToken& raw : rawTokens)
    {
        Token token;
        switch (raw.symbol)
        {
        case '0':
        case '#':
            if (afterPoint)
            {
                token.kind = TokenKind::FractionDigit;
                // A '0' forces every decimal up to itself, so "0.#0" has a minimum of two.
                ++section.maxDecimals;
                if (raw.symbol == '0')
                    section.minDecimals = section.maxDecimals;
            }
            else
            {
                token.kind = TokenKind::IntegerDigit;
                if (raw.symbol == '0' && firstZero < 0)
                    firstZero = section.integerPlaceholders;
                ++section.integerPlaceholders;
            }
            break;
        case '.':
            token.kind = afterPoint ? TokenKind::Silent : TokenKind::DecimalPoint;
            afterPoint = true;
            break;
        case ',':
            token.kind = TokenKind::Silent;
            if (!afterPoint)
                placeholdersBeforeComma.push_back(section.integerPlaceholders);
            break;
        case '%':
            token.kind = TokenKind::Percent;
            section.powerOfTen += 2;
            break;
        default:
            token.kind = TokenKind::Literal;
            token.text = raw.text;
            break;
        }
        section.tokens.push_back(std::move(token));
    }
    // A comma between integer placeholders groups; one after the last of them divides by a thousand, as in "0,,"
    // for millions; one before the first does nothing.
    for (const std::int64_t before : placeholdersBeforeComma)
    {
        // In "#,##0," the commas were recorded at 1 and 4 of 4 placeholders: the first groups, the
        // second divides by a thousand.
        if (before == 0)
            continue;
        if (before < section.integerPlaceholders)
            section.grouped = true;
        else
            section.powerOfTen -= 3;
    }
    // Every place from the first '0' on is forced, even a '#': "#0##" forces three digits.
    section.forcedIntegerDigits = firstZero < 0 ? 0 : section.integerPlaceholders - firstZero;
    return section;
}

std::size_t CustomNumberPattern::ZeroSection() const
{
    return m_Sections.size() == MaxSections && m_Sections[2].authored ? 2 : 0;
}

std::string CustomNumberPattern::Format(const DecimalNumber& value, const NumberLocale& locale) const
{
    std::size_t index = 0;
    if (value.IsZero())
        index = ZeroSection();
    else if (value.negative && m_Sections.size() >= 2 && m_Sections[1].authored)
        index = 1;

    DecimalNumber rounded = value;
    // Moving the point multiplies by the power of ten without touching the digits. It has to
    // precede rounding: 0.1256 under "0.0%" becomes 12.56, then 12.6.
    rounded.pointPosition += m_Sections[index].powerOfTen;
    RoundToDecimals(rounded, m_Sections[index].maxDecimals);
    // What shows as zero is written as zero: by the zero section, without a minus sign.
    if (rounded.IsZero())
        index = ZeroSection();
    // The negative section writes its own signs; the others get the locale's.
    const bool withSign = index == 0 && rounded.negative && !rounded.IsZero();
    // With "0;(0)", -0.4 starts in the negative section, rounds to zero and comes out as "0" from
    // the first.
    return FormatSection(m_Sections[index], rounded, withSign, locale);
}

std::string CustomNumberPattern::FormatSection(const Section& section, const DecimalNumber& rounded, bool withSign,
                                               const NumberLocale& locale)
{
    std::string integer = IntegerDigits(rounded);
    const auto integerLength = static_cast<std::int64_t>(integer.size());
    if (integerLength < section.forcedIntegerDigits)
        integer.insert(0, static_cast<std::size_t>(section.forcedIntegerDigits - integerLength), '0');
    std::string fraction = FractionDigits(rounded);
    // Rounding has trimmed trailing zeros, so forced decimals are put back here: 1.5 under "0.00"
    // gets "50".
    if (static_cast<std::int64_t>(fraction.size()) < section.minDecimals)
        fraction.append(static_cast<std::size_t>(section.minDecimals) - fraction.size(), '0');

    // The sign precedes the whole section, leading literals included.
    std::string text = withSign ? locale.negativeSign : std::string();
    const auto length = static_cast<std::int64_t>(integer.size());
    // position counts from the decimal point leftwards: 0 is the units digit.
    const auto writeDigit = [&](std::int64_t position) {
        text += integer[static_cast<std::size_t>(length - 1 - position)];
        if (section.grouped && position > 0 && position % 3 == 0)
            text += locale.groupSeparator;
    };
    // Writes nothing when highest is below lowest, which covers an empty integer part, where
    // highest is -1.
    const auto writeDigitsFrom = [&](std::int64_t highest, std::int64_t lowest) {
        for (std::int64_t position = highest; position >= lowest; --position)
            writeDigit(position);
    };

    std::int64_t integerPlaceholder = 0;
    std::size_t fractionDigit = 0;
    for (const Token& token : section.tokens)
    {
        switch (token.kind)
        {
        case TokenKind::IntegerDigit:
        {
            // With "0-0" and 123, the first placeholder stands at position 1 and writes "12", the
            // second writes "3", giving "12-3".
            const std::int64_t position = section.integerPlaceholders - 1 - integerPlaceholder;
            // The first placeholder takes every digit the pattern has no room for, so no digit is ever lost.
            if (integerPlaceholder == 0)
                writeDigitsFrom(length - 1, position);
            else if (position < length)
                writeDigit(position);
            ++integerPlaceholder;
            break;
        }
        case TokenKind::FractionDigit:
            if (fractionDigit < fraction.size())
                text += fraction[fractionDigit++];
            break;
        case TokenKind::DecimalPoint:
            // Without integer placeholders the point writes the whole integer part, so 12.5 under
            // ".00" gives "12.50".
            if (section.integerPlaceholders == 0)
                writeDigitsFrom(length - 1, 0);
            // The separator depends on the digits left, not on the pattern: 3 under "0.##" is "3".
            if (!fraction.empty())
                text += locale.decimalSeparator;
            break;
        case TokenKind::Percent:
            text += PercentSymbol(locale);
            break;
        case TokenKind::Literal:
            text += token.text;
            break;
        case TokenKind::Silent:
            break;
        }
    }
    return text;
}

} // namespace engine::detail
