#pragma once

#include <string>
#include <string_view>

namespace engine
{

// Server replies, records and request bodies as they may be shown: the values of the secret members "token",
// "password" and "hashedId" (names matched exactly) are blanked, everything else is kept. Text that is JSON as a
// whole has each such member's value, at any depth, replaced by "" and is written back compact with its members in
// their order (or returned as it is when it holds no secret). Any other text (an error message quoting a reply, a
// truncated reply, a form body) has the values of "name": members and of name= form fields blanked in place, byte
// for byte around them; a string value runs to its closing quote, an object or list to its closing bracket, any
// other value to the next ',' '}' or ']', and a form value to the next '&' or blank; a value cut off by the end of
// the text is blanked to the end. Never throws for any text, invalid UTF-8 included.
[[nodiscard]] std::string RedactSecrets(std::string_view text);

} // namespace engine
