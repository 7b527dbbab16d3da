#pragma once

#include "engine/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// One character of a label's text as the rich-text tags left it.
struct StyledCharacter
{
    char32_t codePoint = 0; // '\n' breaks the line
    float size = 0.0f; // interface units
    Color color;
    bool bold = false;
    float verticalOffset = 0.0f; // interface units, upward
};

/// What a character is when no tag says otherwise: the label's own settings.
struct RichTextDefaults
{
    float size = 36.0f;
    Color color;
    bool bold = false;
    bool upperCase = false; // letters shown in upper case (ASCII and Latin-1)
};

/// Reads a label's text into characters. With richText, the tags
///     <color=#RRGGBB> <color=#RRGGBBAA> </color>   the colour (its alpha times the label's)
///     <b> </b>                                   bold
///     <size=N> </size>                           the size, N interface units (a decimal number above 0)
///     <voffset=Xem> </voffset>                   raised by X times the size (X in units without "em")
///     <noparse> </noparse>                       everything between is text, tags included
/// are applied (names in any letter case, values optionally in double quotes); a tag stays open to the end of the
/// text when it is not closed, and a closing tag with nothing open is dropped. Anything else that looks like a tag
/// (an unknown name, a bad value, a '<' without its '>') is text, shown as written. Never fails: bytes that are no
/// UTF-8 read as U+FFFD.
void ParseRichText(std::string_view text, const RichTextDefaults& defaults, bool richText,
                   std::vector<StyledCharacter>& out);

/// Text from outside (a server's message, a log line, a player's name) made safe for a rich-text label: it shows
/// exactly as written, whatever tags it holds.
[[nodiscard]] std::string EscapeRichText(std::string_view text);

} // namespace engine
