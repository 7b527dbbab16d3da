#include "engine/serial/Redaction.h"

#include "engine/serial/Json.h"
#include "engine/serial/Records.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace engine
{

namespace
{

constexpr std::array<std::string_view, 3> SecretNames{"token", "password", "hashedId"};

// Writing JSON back recurses once per level; a document nested deeper than any reply or record is blanked in place
// instead, so hostile text cannot exhaust the stack.
constexpr std::size_t MaxRewrittenDepth = 256;

bool IsSecretName(std::string_view name)
{
    return std::find(SecretNames.begin(), SecretNames.end(), name) != SecretNames.end();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Characters that continue a form field's name, so "mytoken=" is not "token=".
bool IsNameCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '%' || c == '+';
}

struct JsonBlanking
{
    std::size_t blanked = 0;
    std::size_t depth = 0; // of the deepest object or list
};

// Iterative, so the walk itself has no depth limit.
JsonBlanking BlankJsonSecrets(Json& document)
{
    JsonBlanking blanking;
    std::vector<std::pair<Json*, std::size_t>> pending{{&document, 1}};
    while (!pending.empty())
    {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured())
            continue;
        blanking.depth = std::max(blanking.depth, depth);
        if (value->is_object())
        {
            for (auto& [name, member] : value->items())
            {
                if (IsSecretName(name))
                {
                    member = "";
                    ++blanking.blanked;
                }
                else
                    pending.emplace_back(&member, depth + 1);
            }
        }
        else
        {
            for (Json& element : *value)
                pending.emplace_back(&element, depth + 1);
        }
    }
    return blanking;
}

// Where the string that opens at text[start] (a '"') ends: just past its closing quote, or the end of the text.
std::size_t StringEnd(std::string_view text, std::size_t start)
{
    for (std::size_t at = start + 1; at < text.size(); ++at)
    {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return text.size();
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
            at = StringEnd(text, at);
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

// The end of the value of a JSON member that starts at text[start], blanks before it already passed. A bare value
// (number, literal, or whatever a damaged text holds) ends before the blanks that precede its delimiter.
std::size_t JsonValueEnd(std::string_view text, std::size_t start)
{
    if (start >= text.size())
        return start;
    if (text[start] == '"')
        return StringEnd(text, start);
    if (text[start] == '{' || text[start] == '[')
        return StructureEnd(text, start);
    std::size_t end = text.find_first_of(",}]", start);
    if (end == std::string_view::npos)
        end = text.size();
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return end;
}

// A "name": member whose name is a secret starting at text[at] (its opening quote): where its value starts.
std::optional<std::size_t> SecretMemberValue(std::string_view text, std::size_t at)
{
    for (const std::string_view name : SecretNames)
    {
        const std::size_t nameEnd = at + 1 + name.size();
        if (nameEnd >= text.size() || text.compare(at + 1, name.size(), name) != 0 || text[nameEnd] != '"')
            continue;
        std::size_t next = nameEnd + 1;
        while (next < text.size() && IsBlank(text[next]))
            ++next;
        if (next >= text.size() || text[next] != ':')
            return std::nullopt;
        ++next;
        while (next < text.size() && IsBlank(text[next]))
            ++next;
        return next;
    }
    return std::nullopt;
}

// A name= form field whose name is a secret starting at text[at]: where its value starts.
std::optional<std::size_t> SecretFieldValue(std::string_view text, std::size_t at)
{
    if (at > 0 && IsNameCharacter(text[at - 1]))
        return std::nullopt;
    for (const std::string_view name : SecretNames)
    {
        if (text.compare(at, name.size(), name) == 0 && at + name.size() < text.size() && text[at + name.size()] == '=')
            return at + name.size() + 1;
    }
    return std::nullopt;
}

std::string BlankInPlace(std::string_view text)
{
    std::string redacted;
    redacted.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();)
    {
        if (text[at] == '"')
        {
            if (const std::optional<std::size_t> value = SecretMemberValue(text, at))
            {
                redacted.append(text, copied, *value - copied);
                redacted += "\"\"";
                at = copied = JsonValueEnd(text, *value);
                continue;
            }
        }
        else if (const std::optional<std::size_t> value = SecretFieldValue(text, at))
        {
            redacted.append(text, copied, *value - copied);
            std::size_t end = *value;
            while (end < text.size() && text[end] != '&' && !IsBlank(text[end]))
                ++end;
            at = copied = end;
            continue;
        }
        ++at;
    }
    redacted.append(text, copied);
    return redacted;
}

} // namespace

std::string RedactSecrets(std::string_view text)
{
    Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_discarded())
    {
        const JsonBlanking blanking = BlankJsonSecrets(document);
        if (blanking.blanked == 0)
            return std::string(text);
        if (blanking.depth <= MaxRewrittenDepth)
            return ToCompactText(document);
    }
    return BlankInPlace(text);
}

} // namespace engine
