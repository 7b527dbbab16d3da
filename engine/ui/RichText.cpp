/*
 * Turns a label's text into styled characters in one pass from left to right. ParseRichText looks
 * for '<', hands the plain run before a tag to Parser::Text, and only then lets Parser::Tag change
 * the style, so a run keeps the style it was written under. The parser holds one stack per kind of
 * tag, and Emit reads all of them for each character. Text that turns out to be no tag goes out
 * through the same Text path. EscapeRichText works the other way, wrapping each '<' so that this
 * scan shows it as written.
 */
#include "engine/ui/RichText.h"

#include "engine/base/Text.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace engine
{

namespace
{

// A tag longer than this is no tag: its '<' is shown, so a stray '<' in prose costs a short look ahead.
constexpr std::size_t MaxTagLength = 64;

constexpr std::string_view NoParseOpen = "<noparse>";
constexpr std::string_view NoParseClose = "</noparse>";

[[nodiscard]] char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

// The position must not lie past the end of the text: the sizes are unsigned, so the subtraction
// would wrap round to a huge number and the length test would pass.
[[nodiscard]] bool StartsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.size() - at >= prefix.size() && EqualsIgnoringCase(text.substr(at, prefix.size()), prefix);
}

[[nodiscard]] std::string_view Unquoted(std::string_view value)
{
    // The size test keeps a value that is a single quote mark from counting as both the opening
    // and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// A finite decimal number and nothing else.
[[nodiscard]] std::optional<float> ParseNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up, so "12px" is refused although it starts with a number.
    // from_chars also reads "inf" and "nan", which the last test turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Each kind of tag has its own stack, so tags may overlap instead of nesting: in
// "<b><size=20>x</b>y" the closing tag ends the bold, and y still has size 20. Both constructor
// arguments are kept by reference and must outlive the parser.
class Parser
{
public:
    Parser(const RichTextDefaults& defaults, std::vector<StyledCharacter>& out)
        : m_Defaults(defaults)
        , m_Out(out)
    {
    }

    void Text(std::string_view text, std::size_t from, std::size_t to)
    {
        std::size_t at = from;
        while (at < to)
        {
            // The text is cut at the end of the run, so a broken sequence there cannot draw in
            // bytes of the tag that follows.
            const Utf8Character character = DecodeUtf8(text.substr(0, to), at);
            at += character.length;
            Emit(character.codePoint);
        }
    }

    // Applies the tag between the brackets; false when it is none of ours (then it is text).
    bool Tag(std::string_view body)
    {
        const bool closing = !body.empty() && body.front() == '/';
        if (closing)
            body.remove_prefix(1);
        const std::size_t equals = body.find('=');
        // Without an '=' the search gives npos, and substr then takes the whole body as the name.
        const std::string_view name = body.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : Unquoted(body.substr(equals + 1));
        const bool hasValue = equals != std::string_view::npos;

        // A value makes this tag text: "<b=1>" and "</b=1>" are both shown as written. Only the
        // depth of the bold stack counts, not the number pushed.
        if (EqualsIgnoringCase(name, "b"))
            return closing ? !hasValue && Pop(m_Bold) : !hasValue && Push(m_Bold, 1.0f);
        if (EqualsIgnoringCase(name, "color"))
        {
            if (closing)
                return !hasValue && Pop(m_Colors);
            const auto color = ParseHexColor(value);
            if (!color)
                return false;
            m_Colors.push_back(*color);
            return true;
        }
        if (EqualsIgnoringCase(name, "size"))
        {
            if (closing)
                return !hasValue && Pop(m_Sizes);
            const auto size = ParseNumber(value);
            if (!size || *size <= 0.0f)
                return false;
            m_Sizes.push_back(*size);
            return true;
        }
        if (EqualsIgnoringCase(name, "voffset"))
        {
            if (closing)
                return !hasValue && Pop(m_Offsets);
            std::string_view number = value;
            const bool em = number.size() > 2 && EqualsIgnoringCase(number.substr(number.size() - 2), "em");
            if (em)
                number.remove_suffix(2);
            const auto offset = ParseNumber(number);
            if (!offset)
                return false;
            // An em offset is fixed when the tag opens: "0.5em" at size 36 pushes 18, and a size
            // tag inside it does not change that.
            m_Offsets.push_back(em ? *offset * CurrentSize() : *offset);
            return true;
        }
        return false;
    }

private:
    template <typename T>
    static bool Push(std::vector<T>& stack, const T& value)
    {
        stack.push_back(value);
        return true;
    }
    // A closing tag with nothing open is well-formed and shows nothing.
    template <typename T>
    static bool Pop(std::vector<T>& stack)
    {
        if (!stack.empty())
            stack.pop_back();
        return true;
    }

    [[nodiscard]] float CurrentSize() const { return m_Sizes.empty() ? m_Defaults.size : m_Sizes.back(); }

    void Emit(char32_t codePoint)
    {
        StyledCharacter character;
        character.codePoint = m_Defaults.upperCase ? UpperCaseOf(codePoint) : codePoint;
        character.size = CurrentSize();
        character.color = m_Defaults.color;
        if (!m_Colors.empty())
        {
            character.color = m_Colors.back();
            // The innermost colour replaces the outer ones, but its alpha is scaled by the
            // label's: 0.5 in a label of alpha 0.5 gives 0.25, so fading the label fades coloured
            // text too.
            character.color.a *= m_Defaults.color.a;
        }
        character.bold = m_Defaults.bold || !m_Bold.empty();
        // Open offsets add up, unlike sizes and colours, where the innermost one wins.
        for (const float offset : m_Offsets)
            character.verticalOffset += offset;
        m_Out.push_back(character);
    }

    const RichTextDefaults& m_Defaults;
    std::vector<StyledCharacter>& m_Out;
    std::vector<float> m_Bold;
    std::vector<Color> m_Colors;
    std::vector<float> m_Sizes;
    std::vector<float> m_Offsets;
};

} // namespace

void ParseRichText(std::string_view text, const RichTextDefaults& defaults, bool richText,
                   std::vector<StyledCharacter>& out)
{
    out.clear();
    Parser parser(defaults, out);
    if (!richText)
    {
        parser.Text(text, 0, text.size());
        return;
    }
    std::size_t at = 0;
    std::size_t plainFrom = 0;
    while (at < text.size())
    {
        // Looking at single bytes is enough, as no byte of a longer UTF-8 sequence equals '<'.
        if (text[at] != '<')
        {
            ++at;
            continue;
        }
        // This comes before the ordinary tags because what it encloses must never reach
        // Parser::Tag.
        if (StartsWithIgnoringCase(text, at, NoParseOpen))
        {
            parser.Text(text, plainFrom, at);
            const std::size_t from = at + NoParseOpen.size();
            std::size_t close = from;
            // Without a closing tag the search stops at the end of the text, and everything after
            // the opening one is shown literally.
            while (close < text.size() && !StartsWithIgnoringCase(text, close, NoParseClose))
                ++close;
            parser.Text(text, from, close);
            at = close < text.size() ? close + NoParseClose.size() : close;
            plainFrom = at;
            continue;
        }
        // The limit counts the '<' itself, so the '>' must be among the 63 bytes after it. Another
        // '<' also ends the search: in "a < b <b>c" the first one is text and the tag still works.
        const std::size_t limit = std::min(text.size(), at + MaxTagLength);
        std::size_t end = at + 1;
        while (end < limit && text[end] != '>' && text[end] != '<')
            ++end;
        if (end >= limit || text[end] != '>')
        {
            // plainFrom stays where it is, so this '<' goes out later with the run around it.
            ++at;
            continue;
        }
        const std::string_view body = text.substr(at + 1, end - at - 1);
        // The text before the tag takes the style it had; the tag changes what follows.
        parser.Text(text, plainFrom, at);
        // A closing noparse met here has no opening one, so it is dropped without showing
        // anything.
        if (EqualsIgnoringCase(body, "/noparse") || parser.Tag(body))
        {
            at = end + 1;
            plainFrom = at;
            continue;
        }
        // Not a tag: its '<' is text, and what follows is read on as it comes.
        plainFrom = at;
        ++at;
    }
    parser.Text(text, plainFrom, text.size());
}

std::string EscapeRichText(std::string_view text)
{
    // Each '<' stands alone inside noparse: "<noparse><</noparse>" shows one '<', and nothing after it can make it
    // the start of a tag.
    std::string escaped;
    // This is only a lower bound, since each '<' grows to 20 characters.
    escaped.reserve(text.size());
    for (const char c : text)
    {
        if (c == '<')
            escaped += "<noparse><</noparse>";
        else
            escaped += c;
    }
    return escaped;
}

} // namespace engine
