#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine
{

// What the server sent back, whatever its status.
struct HttpReply
{
    long status = 0; // the HTTP status as received; a 500 is a reply like a 200
    std::string body; // the reply's bytes as received, not decoded
};

/// How one transfer ended: with a reply of any status, or with the reason there is none. A transfer that delivered
/// a reply never carries an error. Connection failures (refused, unresolved, unreachable, timed out with no reply,
/// TLS or pin refused, plain http refused) have an error that contains "Unknown Error".
struct HttpResult
{
    std::optional<HttpReply> reply;
    std::string error; // empty exactly when there is a reply
    bool cancelled = false; // ended by Cancel, CancelAll or the client's destruction; nothing more will come

    [[nodiscard]] static HttpResult Delivered(long status, std::string body)
    {
        return HttpResult{HttpReply{status, std::move(body)}, {}, false};
    }
    [[nodiscard]] static HttpResult Failed(std::string why) { return HttpResult{std::nullopt, std::move(why), false}; }
    [[nodiscard]] static HttpResult Cancelled() { return HttpResult{std::nullopt, "Cancelled", true}; }

    [[nodiscard]] bool HasReply() const { return reply.has_value(); }
};

} // namespace engine
