#include "core/server/ServerReply.h"

#include "engine/base/Log.h"
#include "engine/serial/Records.h"

#include <vector>

namespace zentu::detail
{

namespace
{

std::string_view KindOf(const engine::Json& value)
{
    switch (value.type())
    {
    case engine::Json::value_t::array:
        return "a list";
    case engine::Json::value_t::string:
        return "a text";
    case engine::Json::value_t::boolean:
        return "a boolean";
    case engine::Json::value_t::number_integer:
    case engine::Json::value_t::number_unsigned:
    case engine::Json::value_t::number_float:
        return "a number";
    default:
        return "not an object";
    }
}

// A member that is null reads as one the reply lacks: its field keeps its default. Nested objects too, inside lists
// as well. Without recursion, so no reply is deep enough to exhaust the stack.
void DropNullMembers(engine::Json& reply)
{
    std::vector<engine::Json*> pending{&reply};
    while (!pending.empty())
    {
        engine::Json& value = *pending.back();
        pending.pop_back();
        if (value.is_object())
        {
            for (auto member = value.begin(); member != value.end();)
            {
                if (member->is_null())
                    member = value.erase(member);
                else
                    pending.push_back(&*member++);
            }
        }
        else if (value.is_array())
        {
            for (engine::Json& element : value)
                pending.push_back(&element);
        }
    }
}

} // namespace

engine::Json ParseServerReply(std::string_view text, std::string_view route)
{
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return nullptr;
    if (!engine::JsonNestingWithin(text))
        throw ServerReplyError(engine::Concat("The reply to \"", route, "\" is not valid JSON (", text.size(),
                                              " bytes, with lists or objects nested deeper than ",
                                              engine::MaxJsonNesting, ")"));
    engine::Json parsed;
    try
    {
        parsed = engine::Json::parse(text.begin(), text.end());
    }
    catch (const engine::Json::parse_error& failure)
    {
        // Only the position: the parser's own words quote the text, and replies carry tokens.
        throw ServerReplyError(engine::Concat("The reply to \"", route, "\" is not valid JSON (", text.size(),
                                              " bytes, unreadable at byte ", failure.byte, ")"));
    }
    catch (const engine::Json::exception&)
    {
        // A number too large for a double ends the parse with an error of another kind, and no position.
        throw ServerReplyError(engine::Concat("The reply to \"", route, "\" is not valid JSON (", text.size(),
                                              " bytes, with a number beyond the range of a double)"));
    }
    if (parsed.is_null())
        return nullptr;
    if (!parsed.is_object())
        throw ServerReplyError(
            engine::Concat("The reply to \"", route, "\" is not a JSON object but ", KindOf(parsed)));
    DropNullMembers(parsed);
    return parsed;
}

std::string ReplyLabel(std::string_view route)
{
    return engine::Concat("reply to \"", route, "\"");
}

void ThrowUnfitReply(std::string_view route, std::size_t problems)
{
    throw ServerReplyError(engine::Concat("The reply to \"", route, "\" does not have the expected form: ", problems,
                                          problems == 1 ? " member" : " members",
                                          " could not be read (named in the log above)"));
}

} // namespace zentu::detail
