#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine
{

/// A colour with float channels, nominally 0..1 (values above 1 are allowed for tints that brighten). The default
/// is opaque white, the neutral tint: multiplying by it changes nothing. Content that wants another colour says so.
struct Color
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    [[nodiscard]] static constexpr Color White() { return Color{1.0f, 1.0f, 1.0f, 1.0f}; }
    [[nodiscard]] static constexpr Color Black() { return Color{0.0f, 0.0f, 0.0f, 1.0f}; }
    [[nodiscard]] static constexpr Color Clear() { return Color{0.0f, 0.0f, 0.0f, 0.0f}; }

    [[nodiscard]] bool operator==(const Color&) const = default;
};

/// A colour with one byte per channel, as textures and hex texts store it. The default is opaque white, as for Color.
struct Color32
{
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    [[nodiscard]] bool operator==(const Color32&) const = default;
};

// Each channel clamped to 0..1 and rounded to the nearest byte; NaN gives 0.
[[nodiscard]] Color32 ToColor32(const Color& color);
// Each channel divided by 255, so ToColor32(ToColor(c)) == c for every Color32.
[[nodiscard]] Color ToColor(const Color32& color);

// "#RRGGBB" (alpha 255) or "#RRGGBBAA", hex digits in either case; none for anything else.
[[nodiscard]] std::optional<Color32> ParseHexColor32(std::string_view text);
[[nodiscard]] std::optional<Color> ParseHexColor(std::string_view text);

// Upper-case "#RRGGBB", alpha left out.
[[nodiscard]] std::string ToHexRGB(const Color32& color);
// Upper-case "#RRGGBBAA".
[[nodiscard]] std::string ToHexRGBA(const Color32& color);

} // namespace engine
