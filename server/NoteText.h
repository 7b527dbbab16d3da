#pragma once

#include <string>
#include <string_view>

namespace zentu::server
{

// Client-sent text as it may appear in a log note: quoted, with control characters, quotes, backslashes and bytes
// outside ASCII escaped, and cut to a few dozen characters, so a request can neither forge log lines nor flood them.
[[nodiscard]] std::string Quoted(std::string_view clientText);

// Client-sent text as it may appear in a JSON reply: every byte sequence that is not UTF-8 becomes U+FFFD, because
// a reply must always serialise.
[[nodiscard]] std::string ValidUtf8(std::string_view clientText);

} // namespace zentu::server
