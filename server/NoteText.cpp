/*
 * Makes text sent by a client fit for two outputs, working byte by byte for log notes and sequence
 * by sequence for JSON replies. Both build a new string and leave the input as it was.
 */
#include "server/NoteText.h"

#include <cstdint>
#include <cstdio>

namespace zentu::server
{

std::string Quoted(std::string_view clientText)
{
    constexpr std::size_t MaxShown = 48;
    std::string quoted = "\"";
    // The limit counts input bytes, not output: 48 line feeds become 192 characters.
    for (std::size_t i = 0; i < clientText.size() && i < MaxShown; ++i)
    {
        const auto c = static_cast<unsigned char>(clientText[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        }
        else
            quoted += static_cast<char>(c);
    }
    if (clientText.size() > MaxShown)
        quoted += "...";
    return quoted + "\"";
}

std::string ValidUtf8(std::string_view clientText)
{
    std::string text;
    text.reserve(clientText.size());
    std::size_t i = 0;
    while (i < clientText.size())
    {
        const auto lead = static_cast<unsigned char>(clientText[i]);
        std::size_t length = 0;
        // Length 0 marks a byte that cannot start a sequence: a continuation byte, 0xC0, 0xC1 or
        // anything above 0xF4.
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        static constexpr unsigned char LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        std::uint32_t codePoint = lead & LeadBits[length];
        // For C3 A9 the lead gives 3 and the next byte 0x29, so the code point is 0xE9. The length
        // check keeps the loop inside the text.
        bool valid = length > 0 && i + length <= clientText.size();
        for (std::size_t k = 1; valid && k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(clientText[i + k]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are not UTF-8 either.
        valid = valid && !(length == 3 && codePoint < 0x800) && !(length == 4 && codePoint < 0x10000) &&
                !(codePoint >= 0xD800 && codePoint <= 0xDFFF) && codePoint <= 0x10FFFF;
        if (valid)
        {
            text.append(clientText.substr(i, length));
            i += length;
        }
        else
        {
            text += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken sequence is
            // kept.
            ++i;
        }
    }
    return text;
}

} // namespace zentu::server
