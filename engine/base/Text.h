#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine
{

// True when the text is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off
// sequence. Text bound for a JSON writer is checked with it, since the writer throws on anything else.
[[nodiscard]] bool IsValidUtf8(std::string_view text);

// One character read from UTF-8 text.
struct Utf8Character
{
    char32_t codePoint = 0; // U+FFFD when the bytes are no character
    std::size_t length = 0; // bytes taken, at least 1 while any are left
    bool valid = false;
};

// The character that starts at text[at] (at < text.size()). Bytes that are no character (see IsValidUtf8) read as
// one U+FFFD that takes the longest start of a sequence they could have been, and at least one byte, as decoders
// that replace errors do: "\xE2\x82(" is U+FFFD then '('.
[[nodiscard]] Utf8Character DecodeUtf8(std::string_view text, std::size_t at);

// Calls unit(char16_t) with every UTF-16 code unit of the text in order: characters above U+FFFF give a surrogate
// pair, and bytes that are no character give U+FFFD as DecodeUtf8 reads them. Allocates nothing.
template <typename Visit>
void ForEachUtf16Unit(std::string_view text, Visit&& unit)
{
    std::size_t at = 0;
    while (at < text.size())
    {
        if (static_cast<unsigned char>(text[at]) < 0x80)
        {
            unit(static_cast<char16_t>(text[at++]));
            continue;
        }
        const Utf8Character character = DecodeUtf8(text, at);
        at += character.length;
        if (character.codePoint < 0x10000)
        {
            unit(static_cast<char16_t>(character.codePoint));
            continue;
        }
        const char32_t offset = character.codePoint - 0x10000;
        unit(static_cast<char16_t>(0xD800 + (offset >> 10)));
        unit(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
}

// The capital of a letter of ASCII or Latin-1 (ÿ's, U+0178, included); any other character as it is.
[[nodiscard]] char32_t UpperCaseOf(char32_t codePoint);
// The text with every letter UpperCaseOf raises raised; bytes that are no character are kept as they are.
[[nodiscard]] std::string ToUpperCase(std::string_view text);
// Appends the UTF-8 bytes of the code point (U+FFFD for one that has none: a surrogate, or above U+10FFFF).
void AppendUtf8(std::string& text, char32_t codePoint);

// The value of one hexadecimal digit ('0'-'9', 'a'-'f', 'A'-'F'), or -1 for any other character.
[[nodiscard]] constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace engine
