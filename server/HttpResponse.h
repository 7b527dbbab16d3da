#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu::server
{

// One reply to send on a connection.
struct HttpResponse
{
    static constexpr const char* JsonContentType = "application/json; charset=utf-8";

    int status = 200;
    std::string contentType = JsonContentType; // empty: no Content-Type header
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // besides Content-Type, Content-Length and Connection

    // A JSON reply. Text that is not UTF-8 is replaced rather than thrown on, so no outside value can break a reply.
    [[nodiscard]] static HttpResponse Json(int status, const nlohmann::json& body);
    // Keeps the members in the order they were written.
    [[nodiscard]] static HttpResponse JsonInOrder(int status, const nlohmann::ordered_json& body);
    [[nodiscard]] static std::string_view ReasonPhrase(int status);

    // The bytes on the wire; keepAlive chooses the Connection header. Without the body (the reply to HEAD), the
    // head still gives the body's length.
    [[nodiscard]] std::string Serialize(bool keepAlive, bool withBody = true) const;
};

} // namespace zentu::server
