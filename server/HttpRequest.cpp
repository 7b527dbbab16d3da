/*
 * Looks a header up by scanning the list in the order sent, comparing names without case and with
 * their lengths, and returns a pointer into headers that must not outlive the request.
 */
#include "server/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace zentu::server
{

const std::string* HttpRequest::FindHeader(std::string_view name) const
{
    const auto sameName = [name](const std::pair<std::string, std::string>& header) {
        return std::equal(header.first.begin(), header.first.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    const auto found = std::find_if(headers.begin(), headers.end(), sameName);
    return found == headers.end() ? nullptr : &found->second;
}

} // namespace zentu::server
