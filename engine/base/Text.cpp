/*
 * Decodes, checks, capitalises and encodes UTF-8. The loops over a text advance by the length
 * DecodeUtf8 reports, which is at least 1 even for malformed bytes, so they end on any input.
 */
#include "engine/base/Text.h"

namespace engine
{

namespace
{

constexpr char32_t ReplacementCharacter = 0xFFFD;

} // namespace

Utf8Character DecodeUtf8(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1, true};

    // The range each lead byte allows for the byte after it rules out overlong forms, surrogates and code points
    // above U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t codePoint = 0;
    // C0 and C1 are left out: they could only start two-byte forms of code points below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        codePoint = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        // After E0 a byte below A0 would give a code point under U+0800, which two bytes can hold;
        // after ED a byte above 9F would give a surrogate, from U+D800 on.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
        codePoint = lead & 0x0Fu;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
        codePoint = lead & 0x07u;
    }
    else
        return {ReplacementCharacter, 1, false};

    for (std::size_t k = 1; k < length; ++k)
    {
        // k counts the bytes accepted so far, so a cut-off or wrong byte is not taken and the next
        // call starts at it.
        if (at + k >= text.size())
            return {ReplacementCharacter, k, false};
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return {ReplacementCharacter, k, false};
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {codePoint, length, true};
}

char32_t UpperCaseOf(char32_t codePoint)
{
    if (codePoint >= U'a' && codePoint <= U'z')
        return codePoint - U'a' + U'A';
    // Latin-1's small letters à..þ lie 32 above their capitals, but ÷ is no letter; ÿ's capital is outside Latin-1.
    if (codePoint >= 0xE0 && codePoint <= 0xFE && codePoint != 0xF7)
        return codePoint - 0x20;
    if (codePoint == 0xFF)
        return 0x178;
    return codePoint;
}

void AppendUtf8(std::string& text, char32_t codePoint)
{
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        codePoint = ReplacementCharacter;
    if (codePoint < 0x80)
    {
        text += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        // U+00E9 becomes C3 A9: its top five bits go in the lead byte, its low six in the next.
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        // U+20AC becomes E2 82 AC.
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string ToUpperCase(std::string_view text)
{
    std::string upper;
    // Enough for the whole result: each capital takes as many bytes as its small letter, ÿ (two
    // bytes) to U+0178 (two bytes) included.
    upper.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        const Utf8Character character = DecodeUtf8(text, at);
        // Invalid bytes are copied from the source, since appending their code point would write
        // U+FFFD in their place.
        if (character.valid)
            AppendUtf8(upper, UpperCaseOf(character.codePoint));
        else
            upper.append(text.substr(at, character.length));
        at += character.length;
    }
    return upper;
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size())
    {
        const Utf8Character character = DecodeUtf8(text, at);
        if (!character.valid)
            return false;
        at += character.length;
    }
    return true;
}

} // namespace engine
