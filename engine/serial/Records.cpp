/*
 * Turns text into a JSON object and JSON back into text. Parsing runs through three checks, each
 * logging its own error, and nesting must be checked before the parser runs.
 */
#include "engine/serial/Records.h"

#include "engine/base/Log.h"
#include "engine/serial/detail/FieldTraits.h"

namespace engine
{

std::optional<Json> ParseJsonObject(std::string_view text, std::string_view label)
{
    if (!JsonNestingWithin(text))
    {
        ENGINE_LOG_ERROR(label, ": the text is not valid JSON (", text.size(),
                         " bytes, with lists or objects nested deeper than ", MaxJsonNesting, ")");
        return std::nullopt;
    }
    // With exceptions turned off by the last argument, bad text comes back as a discarded value
    // instead of a throw.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
    {
        ENGINE_LOG_ERROR(label, ": the text is not valid JSON (", text.size(), " bytes)");
        return std::nullopt;
    }
    if (!parsed.is_object())
    {
        ENGINE_LOG_ERROR(label, ": ", detail::ExpectedButFound("a JSON object", parsed));
        return std::nullopt;
    }
    return parsed;
}

std::string ToCompactText(const Json& value)
{
    // An indent of -1 gives a single line; the false leaves non-ASCII characters unescaped.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ToIndentedText(const Json& value)
{
    return value.dump(4, ' ', false, Json::error_handler_t::replace);
}

} // namespace engine
