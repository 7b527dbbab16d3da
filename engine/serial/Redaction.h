#pragma once

#include <string>
#include <string_view>

namespace engine
{

// Server replies, records, request bodies and messages quoting them, as they may be logged or shown: the values of
// the secret members "token", "password" and "hashedId" (names matched exactly once their escapes are read, so
// "to\u006ben" is "token") are blanked and every other byte stays as it is. A secret "name": member's value becomes
// "": a string up to its closing quote, an object or list up to its closing bracket, any other value up to the next
// ',' '}' ']' or line break; a value cut off by the end of the text is blanked to the end. A secret name= form
// field loses its value up to the next '&', '"' or blank. Every other string is searched the same way for the text
// it holds once its escapes are read (a reply or a form body quoted in a reply), and what is blanked there is
// written back in that string's escapes. A quote that meets a line break before its closing quote is an ordinary
// character (JSON strings hold none), so a stray quote cannot hide the lines after it. The time is linear in the
// text's size per level of text quoted in a string, whatever the nesting of objects and lists. Never throws for
// any text, invalid UTF-8 included.
[[nodiscard]] std::string RedactSecrets(std::string_view text);

} // namespace engine
