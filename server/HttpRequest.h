#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu::server
{

// One complete HTTP/1.x request as the parser read it off a connection.
struct HttpRequest
{
    std::string method; // "POST"
    std::string target; // "/0-1-0/getplayerdata?x=1", as sent
    std::string path; // the target up to '?'
    std::string query; // the target after '?', without it
    std::vector<std::pair<std::string, std::string>> headers; // in the order sent
    std::string body;
    bool keepAlive = true; // false when the client asked to close after the reply

    // The first header of that name, compared without case; null when absent.
    [[nodiscard]] const std::string* FindHeader(std::string_view name) const;
};

} // namespace zentu::server
