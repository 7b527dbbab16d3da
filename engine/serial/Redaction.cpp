#include "engine/serial/Redaction.h"

#include "engine/base/Text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine
{

namespace
{

constexpr std::array<std::string_view, 3> SecretNames{"token", "password", "hashedId"};

// The longest a secret name can be written: "hashedId" with every letter as a \u escape.
constexpr std::size_t MaxWrittenNameSize = 6 * 8;

// A stretch of the text that held a secret value, and what stands in its place.
struct Blank
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string replacement;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Characters that continue a form field's name, so "mytoken=" is not "token=".
bool IsNameCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '%' || c == '+';
}

std::size_t SkipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

struct StringSpan
{
    std::size_t end = 0; // just past the closing quote, else where the string stops
    bool closed = false;
};

// The string that opens at text[start] (a '"'). JSON never holds a raw line break inside a string, so one ends the
// string unclosed: a stray quote in a message then cannot hide the reply quoted on its next lines.
StringSpan ReadString(std::string_view text, std::size_t start)
{
    for (std::size_t at = start + 1; at < text.size(); ++at)
    {
        if (text[at] == '"')
            return {at + 1, true};
        if (IsLineBreak(text[at]))
            return {at, false};
        if (text[at] == '\\' && at + 1 < text.size() && !IsLineBreak(text[at + 1]))
            ++at;
    }
    return {text.size(), false};
}

// Where the object or list that opens at text[start] ends: just past its closing bracket, or the end of the text.
std::size_t StructureEnd(std::string_view text, std::size_t start)
{
    std::size_t open = 0;
    for (std::size_t at = start; at < text.size();)
    {
        const char c = text[at];
        if (c == '"')
        {
            at = ReadString(text, at).end;
            continue;
        }
        if (c == '{' || c == '[')
            ++open;
        else if ((c == '}' || c == ']') && --open == 0)
            return at + 1;
        ++at;
    }
    return text.size();
}

// The end of a member's value that starts at text[start]. A bare value (number, literal, or whatever a damaged text
// holds) ends before the blanks that precede its delimiter.
std::size_t JsonValueEnd(std::string_view text, std::size_t start)
{
    if (start >= text.size())
        return start;
    if (text[start] == '"')
        return ReadString(text, start).end;
    if (text[start] == '{' || text[start] == '[')
        return StructureEnd(text, start);
    std::size_t end = start;
    while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' && !IsLineBreak(text[end]))
        ++end;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return end;
}

std::size_t FormValueEnd(std::string_view text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size() && text[end] != '&' && text[end] != '"' && !IsBlank(text[end]))
        ++end;
    return end;
}

// A name= form field whose name is a secret starting at text[at]: where its value starts.
std::optional<std::size_t> SecretFieldValue(std::string_view text, std::size_t at)
{
    if (at > 0 && IsNameCharacter(text[at - 1]))
        return std::nullopt;
    for (const std::string_view name : SecretNames)
    {
        if (text[at] == name.front() && text.compare(at, name.size(), name) == 0 && at + name.size() < text.size() &&
            text[at + name.size()] == '=')
            return at + name.size() + 1;
    }
    return std::nullopt;
}

// A string's content with its escapes read. origin[i] is where the escape that gave byte i starts in the content,
// origin.back() the content's size. Only ASCII matters to the search, so a \u escape of any other character is
// written as its UTF-8 bytes, and each half of a surrogate pair alone as U+FFFD (as many bytes).
struct ReadContent
{
    std::string text;
    std::vector<std::size_t> origin;
};

std::optional<unsigned> HexQuad(std::string_view text, std::size_t at)
{
    if (text.size() - at < 4)
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
    {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

char SimpleEscape(char c)
{
    switch (c)
    {
    case '"':
    case '\\':
    case '/':
        return c;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return '\0';
    }
}

ReadContent ReadEscapes(std::string_view content)
{
    ReadContent read;
    read.text.reserve(content.size());
    read.origin.reserve(content.size() + 1);
    for (std::size_t at = 0; at < content.size();)
    {
        const std::size_t from = at;
        const char next = at + 1 < content.size() ? content[at + 1] : '\0';
        const std::optional<unsigned> codePoint =
            content[at] == '\\' && next == 'u' ? HexQuad(content, at + 2) : std::nullopt;
        if (content[at] == '\\' && SimpleEscape(next) != '\0')
        {
            read.text += SimpleEscape(next);
            at += 2;
        }
        else if (codePoint)
        {
            AppendUtf8(read.text, *codePoint);
            at += 6;
        }
        else
        {
            // Plain bytes, and escapes JSON does not know, stay as they are written.
            read.text += content[at];
            ++at;
        }
        read.origin.resize(read.text.size(), from);
    }
    read.origin.push_back(content.size());
    return read;
}

bool IsSecretName(std::string_view written)
{
    if (written.size() > MaxWrittenNameSize)
        return false;
    const auto isSecret = [](std::string_view name) {
        return std::find(SecretNames.begin(), SecretNames.end(), name) != SecretNames.end();
    };
    return written.find('\\') == std::string_view::npos ? isSecret(written) : isSecret(ReadEscapes(written).text);
}

std::string Escaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void FindSecrets(std::string_view text, std::vector<Blank>& blanks);

// A string may hold a whole text of its own (a reply quoted in a reply, a form body): it is searched as it reads,
// and what is blanked there is put back in the string's own escapes, every other byte as written. Each level of
// quoting doubles the backslashes before a quote, so this recursion is at most log2 of the text's size deep.
void FindSecretsInString(std::string_view text, std::size_t begin, std::size_t end, std::vector<Blank>& blanks)
{
    const std::string_view content = text.substr(begin, end - begin);
    const bool escaped = content.find('\\') != std::string_view::npos;
    const ReadContent read = escaped ? ReadEscapes(content) : ReadContent{};
    std::vector<Blank> inner;
    FindSecrets(escaped ? std::string_view(read.text) : content, inner);
    const auto written = [&](std::size_t at) { return begin + (escaped ? read.origin[at] : at); };
    for (const Blank& blank : inner)
        blanks.push_back({written(blank.begin), written(blank.end), Escaped(blank.replacement)});
}

// One pass, appending the blanks in the order of the text. Nesting costs nothing: brackets are only counted.
void FindSecrets(std::string_view text, std::vector<Blank>& blanks)
{
    for (std::size_t at = 0; at < text.size();)
    {
        if (text[at] == '"')
        {
            const StringSpan string = ReadString(text, at);
            if (!string.closed && string.end < text.size())
            {
                // A stray quote: the rest of its line is plain text.
                ++at;
                continue;
            }
            const std::size_t contentEnd = string.closed ? string.end - 1 : string.end;
            const std::size_t colon = SkipBlanks(text, string.end);
            if (!string.closed || colon >= text.size() || text[colon] != ':')
                FindSecretsInString(text, at + 1, contentEnd, blanks);
            else if (IsSecretName(text.substr(at + 1, contentEnd - at - 1)))
            {
                const std::size_t value = SkipBlanks(text, colon + 1);
                const std::size_t valueEnd = JsonValueEnd(text, value);
                blanks.push_back({value, valueEnd, "\"\""});
                at = valueEnd;
                continue;
            }
            at = string.end;
            continue;
        }
        if (const std::optional<std::size_t> value = SecretFieldValue(text, at))
        {
            const std::size_t valueEnd = FormValueEnd(text, *value);
            if (valueEnd > *value)
                blanks.push_back({*value, valueEnd, ""});
            at = valueEnd;
            continue;
        }
        ++at;
    }
}

// Every blank starts at a secret name as written, or as escapes spell it: text with neither keeps all it holds. Most
// lines of a log are such text, and this is all they cost.
bool MayHoldSecrets(std::string_view text)
{
    if (text.find('\\') != std::string_view::npos)
        return true;
    return std::any_of(SecretNames.begin(), SecretNames.end(),
                       [text](std::string_view name) { return text.find(name) != std::string_view::npos; });
}

} // namespace

std::string RedactSecrets(std::string_view text)
{
    if (!MayHoldSecrets(text))
        return std::string(text);
    std::vector<Blank> blanks;
    FindSecrets(text, blanks);
    std::string redacted;
    redacted.reserve(text.size());
    std::size_t copied = 0;
    for (const Blank& blank : blanks)
    {
        redacted.append(text, copied, blank.begin - copied);
        redacted += blank.replacement;
        copied = blank.end;
    }
    redacted.append(text, copied);
    return redacted;
}

} // namespace engine
