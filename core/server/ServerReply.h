#pragma once

#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/Json.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zentu
{

// A reply the client cannot accept: unreadable, refused by the server, or failing where it was applied. The server
// module answers it with the player's retry. Its message may reach the log and the screen, so reply text in it is
// always redacted.
class ServerReplyError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace detail
{

// The reply as a JSON object; null for an empty text or the text "null". Throws ServerReplyError naming the route
// for anything else that is not an object.
[[nodiscard]] engine::Json ParseServerReply(std::string_view text, std::string_view route);
[[nodiscard]] std::string ReplyLabel(std::string_view route);
// Throws ServerReplyError: some members of the reply to route had values of the wrong kind.
[[noreturn]] void ThrowUnfitReply(std::string_view route, std::size_t problems);

// The reply read into a new T by member name: members T does not have are ignored, members the reply lacks keep
// T's defaults. Null for an empty or "null" reply. A text that is not a JSON object, or a member whose value is of
// the wrong kind, throws ServerReplyError.
template <typename T>
[[nodiscard]] std::shared_ptr<T> ReadServerReply(std::string_view text, std::string_view route)
{
    const engine::Json object = ParseServerReply(text, route);
    if (object.is_null())
        return nullptr;
    auto reply = std::make_shared<T>();
    engine::FieldReadContext context(ReplyLabel(route), engine::FieldReadMode::Tolerant);
    engine::FieldsOf<T>().Read(*reply, object, context);
    if (context.ProblemCount() > 0)
        ThrowUnfitReply(route, context.ProblemCount());
    return reply;
}

} // namespace detail

} // namespace zentu
