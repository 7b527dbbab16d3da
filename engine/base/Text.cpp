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
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        codePoint = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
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
        if (at + k >= text.size())
            return {ReplacementCharacter, k, false};
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return {ReplacementCharacter, k, false};
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {codePoint, length, true};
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
