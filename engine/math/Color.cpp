/*
 * Converts colours between float channels, bytes and hex texts. The byte form is the hub:
 * ParseHexColor parses to a Color32 and widens it with ToColor, and ToHexRGBA appends alpha to
 * what ToHexRGB wrote. Parsing is all or nothing, so one bad digit rejects the whole text.
 */
#include "engine/math/Color.h"

#include "engine/base/Text.h"

#include <array>
#include <cmath>

namespace engine
{

namespace
{

constexpr float ByteMax = 255.0f;

std::uint8_t ToByte(float channel)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (!(channel > 0.0f))
        return 0;
    // Caught before rounding, so infinity and huge values never reach the cast.
    if (channel >= 1.0f)
        return 255;
    // 0.5 gives 127.5, which lround takes away from zero to 128.
    return static_cast<std::uint8_t>(std::lround(channel * ByteMax));
}

std::optional<std::uint8_t> ParseHexByte(char high, char low)
{
    const int h = HexDigitValue(high);
    const int l = HexDigitValue(low);
    if (h < 0 || l < 0)
        return std::nullopt;
    // "8F" gives 8 * 16 + 15 = 143.
    return static_cast<std::uint8_t>(h * 16 + l);
}

void AppendHexByte(std::string& text, std::uint8_t value)
{
    static constexpr std::array<char, 16> Digits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    text += Digits[value >> 4];
    text += Digits[value & 0x0F];
}

} // namespace

Color32 ToColor32(const Color& color)
{
    return Color32{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

Color ToColor(const Color32& color)
{
    return Color{color.r / ByteMax, color.g / ByteMax, color.b / ByteMax, color.a / ByteMax};
}

std::optional<Color32> ParseHexColor32(std::string_view text)
{
    // The length is tested first, so an empty text never has its first character read.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    // Alpha keeps this 255 when the text has only three pairs.
    std::array<std::uint8_t, 4> channels = {255, 255, 255, 255};
    // 7 characters give 3 pairs, 9 give 4.
    const std::size_t count = (text.size() - 1) / 2;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto value = ParseHexByte(text[1 + 2 * i], text[2 + 2 * i]);
        if (!value)
            return std::nullopt;
        channels[i] = *value;
    }
    return Color32{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Color> ParseHexColor(std::string_view text)
{
    const auto parsed = ParseHexColor32(text);
    if (!parsed)
        return std::nullopt;
    return ToColor(*parsed);
}

std::string ToHexRGB(const Color32& color)
{
    std::string text = "#";
    AppendHexByte(text, color.r);
    AppendHexByte(text, color.g);
    AppendHexByte(text, color.b);
    return text;
}

std::string ToHexRGBA(const Color32& color)
{
    std::string text = ToHexRGB(color);
    AppendHexByte(text, color.a);
    return text;
}

} // namespace engine
