/*
 * Builds replies and turns them into the bytes to send. The two JSON makers differ only in the
 * json type they take, and so in member order; both fill in status and body and keep the default
 * content type. Serialize() then writes the head from those fields and derives Content-Length and
 * Connection itself, so these two must not also be put in headers.
 */
#include "server/HttpResponse.h"

namespace zentu::server
{

HttpResponse HttpResponse::Json(int status, const nlohmann::json& body)
{
    HttpResponse response;
    response.status = status;
    // -1 asks for compact output without line breaks; replace puts U+FFFD for invalid UTF-8, where
    // the default handler would throw.
    response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

HttpResponse HttpResponse::JsonInOrder(int status, const nlohmann::ordered_json& body)
{
    HttpResponse response;
    response.status = status;
    response.body = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return response;
}

std::string_view HttpResponse::ReasonPhrase(int status)
{
    switch (status)
    {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // Falls back on the status class: 202 gives "OK", 302 "Redirect", 418 "Client Error" and
        // 507 "Server Error".
        return status < 300 ? "OK" : status < 400 ? "Redirect" : status < 500 ? "Client Error" : "Server Error";
    }
}

std::string HttpResponse::Serialize(bool keepAlive, bool withBody) const
{
    std::string bytes;
    bytes.reserve(body.size() + 160);
    bytes += "HTTP/1.1 ";
    bytes += std::to_string(status);
    bytes += ' ';
    bytes += ReasonPhrase(status);
    bytes += "\r\n";
    if (!contentType.empty())
    {
        bytes += "Content-Type: ";
        bytes += contentType;
        bytes += "\r\n";
    }
    for (const auto& [name, value] : headers)
    {
        bytes += name;
        bytes += ": ";
        bytes += value;
        bytes += "\r\n";
    }
    bytes += "Content-Length: ";
    bytes += std::to_string(body.size());
    // The empty line after Connection ends the head, so no header may be added after this.
    bytes += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
    if (withBody)
        bytes += body;
    return bytes;
}

} // namespace zentu::server
