/*
 * Pins down the conversions between float colours, byte colours and hex text. Tables cover the
 * rounding, clamping and parsing rules, and round trips show that bytes survive both as floats and
 * as text. A printer for Color32 makes failures readable.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace
{

using engine::Color;
using engine::Color32;

} // namespace

// Failure messages show a colour as its hex text.
namespace engine
{
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// Color32; in the unnamed namespace of this file it would be passed over.
void PrintTo(const Color32& color, std::ostream* out)
{
    *out << ToHexRGBA(color);
}
} // namespace engine

namespace
{

TEST(Color, DefaultIsOpaqueWhiteTheNeutralTint)
{
    EXPECT_EQ(Color{}, Color::White());
    EXPECT_EQ(Color32{}, engine::ToColor32(Color::White()));
}

TEST(Color, ConvertingToBytesRoundsAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Color color;
        Color32 expected;
    };
    // A channel is scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so
    // 64. The last row sits on either side of 0.5 / 255, where 0 turns into 1.
    const Case cases[] = {
        {"Half rounds to nearest", {0.5f, 0.25f, 0.75f, 1.0f}, {128, 64, 191, 255}},
        {"Below zero clamps to 0", {-0.5f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}},
        {"Above one clamps to 255", {1.5f, 2.0f, 1.0f, 100.0f}, {255, 255, 255, 255}},
        {"NaN gives 0", {nan, 1.0f, nan, 1.0f}, {0, 255, 0, 255}},
        {"Just under one byte step", {0.5f / 255.0f - 1e-4f, 0.5f / 255.0f + 1e-4f, 0.0f, 1.0f}, {0, 1, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::ToColor32(c.color), c.expected);
    }
}

TEST(Color, EveryByteSurvivesTheTripThroughFloats)
{
    for (int value = 0; value <= 255; ++value)
    {
        const auto byte = static_cast<std::uint8_t>(value);
        const Color32 color{byte, byte, byte, byte};
        ASSERT_EQ(engine::ToColor32(engine::ToColor(color)), color) << value;
    }
}

TEST(Color, HexTextParsesBothLengthsInEitherCase)
{
    struct Case
    {
        const char* text;
        std::optional<Color32> expected;
    };
    // Valid text is '#' with exactly 6 or 8 hex digits, and 6 digits leave the alpha at 255. The
    // rows with 5, 7 and 9 digits hold that limit.
    const Case cases[] = {
        {"#FF8000", Color32{255, 128, 0, 255}},
        {"#ff800080", Color32{255, 128, 0, 128}},
        {"#00000000", Color32{0, 0, 0, 0}},
        {"FF8000", std::nullopt},
        {"#FF800", std::nullopt},
        {"#FF80000", std::nullopt},
        {"#FF8000801", std::nullopt},
        {"#GG8000", std::nullopt},
        {"#FF 000", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::ParseHexColor32(c.text), c.expected);
    }
    EXPECT_EQ(engine::ParseHexColor("#FF000080"), (Color{1.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
}

TEST(Color, HexTextIsWrittenUpperCaseAndReadsBack)
{
    const Color32 color{10, 171, 255, 7};

    EXPECT_EQ(engine::ToHexRGB(color), "#0AABFF");
    EXPECT_EQ(engine::ToHexRGBA(color), "#0AABFF07");
    EXPECT_EQ(engine::ParseHexColor32(engine::ToHexRGBA(color)), color);
    // ToHexRGB drops the alpha, so 7 comes back as 255.
    EXPECT_EQ(engine::ParseHexColor32(engine::ToHexRGB(color)), (Color32{10, 171, 255, 255}));
}

} // namespace
