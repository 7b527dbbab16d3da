/*
 * Pins down the exact texts NumberFormatting produces for plain, signed, rounded, percent,
 * countdown and grouped numbers. Most of it is a table whose rows pair one call with its expected
 * text, run by a single test body. The rows pass no locale, so they also fix the default
 * conventions, a point for decimals and a comma for groups. Two separate tests cover a locale
 * passed in and values such as NaN, infinity and a huge fraction.
 */
#include "gui/NumberFormatting.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace
{

using zentu::NumberFormatting;

struct NumberCase
{
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    // A callback, because the rows call different functions and overloads. The literal's type
    // matters: FormatPercent takes the integer 15 as a finished percentage, "15%", but the float
    // 1.0f as a fraction, "100%".
    std::function<std::string()> format;
    // Compared as a whole, so a missing leading zero or an empty text is part of the contract:
    // FormatRoundTwoDecimals gives ".5" for 0.5 and nothing for 0.004, while FormatSignedRounded
    // gives "+0.5" and keeps the zero.
    std::string text;
};

// Signs follow different rules. FormatSignedRounded takes the sign from the value before rounding,
// so 0.001 becomes "+0"; FormatSignedPercent takes it from the shortened result, so 0.0004, which
// is 0.04 percent, becomes "0%". Precision matters as well: 0.29f is stored slightly below 0.29,
// and only a product rounded to single precision reaches 29 before the cut; in double precision
// the text would be "28.9%".
class NumberTextTest : public ::testing::TestWithParam<NumberCase>
{
};

// Countdown texts are whole minutes and the remaining seconds, each padded to two digits, with
// division toward zero. So 75 gives "01:15", 6000 gives "100:00", and -75 gives -1 and -15,
// written "-01:-15". The lowest int gives -35791394 and -8; code that negated the value first
// would overflow there.
TEST_P(NumberTextTest, ShowsTheNumberAsThePlayerSeesIt)
{
    // The call is made here and not while the table is built, so an exception fails its own row
    // only.
    EXPECT_EQ(GetParam().format(), GetParam().text);
}

// The texts of the screens and the HUD, with the game's number conventions.
INSTANTIATE_TEST_SUITE_P(
    Operations, NumberTextTest,
    ::testing::Values(
        NumberCase{"IntegerInDecimal", [] { return NumberFormatting::Format(1234567); }, "1234567"},
        NumberCase{"NegativeInteger", [] { return NumberFormatting::Format(-42); }, "-42"},
        NumberCase{"FloatWithFraction", [] { return NumberFormatting::Format(2.5f); }, "2.5"},
        NumberCase{"WholeFloatHasNoSeparator", [] { return NumberFormatting::Format(3.0f); }, "3"},
        NumberCase{"FloatToSevenDigits", [] { return NumberFormatting::Format(0.1f); }, "0.1"},
        NumberCase{"LargeCountInGeneralForm", [] { return NumberFormatting::Format(1234567.0f); }, "1234567"},
        NumberCase{"TwoDecimalsRounded", [] { return NumberFormatting::FormatRoundTwoDecimals(1.256f); }, "1.26"},
        NumberCase{"TwoDecimalsNoLeadingZero", [] { return NumberFormatting::FormatRoundTwoDecimals(0.5f); }, ".5"},
        NumberCase{"TwoDecimalsWhole", [] { return NumberFormatting::FormatRoundTwoDecimals(2.0f); }, "2"},
        NumberCase{"TwoDecimalsOfZeroIsEmpty", [] { return NumberFormatting::FormatRoundTwoDecimals(0.0f); }, ""},
        NumberCase{"TwoDecimalsRoundingToZeroIsEmpty", [] { return NumberFormatting::FormatRoundTwoDecimals(0.004f); },
                   ""},
        NumberCase{"TwoDecimalsHalfAwayFromZero", [] { return NumberFormatting::FormatRoundTwoDecimals(2.675f); },
                   "2.68"},
        NumberCase{"TwoDecimalsNegative", [] { return NumberFormatting::FormatRoundTwoDecimals(-1.256f); }, "-1.26"},
        NumberCase{"SignedPositive", [] { return NumberFormatting::FormatSigned(5); }, "+5"},
        NumberCase{"SignedZeroHasNoSign", [] { return NumberFormatting::FormatSigned(0); }, "0"},
        NumberCase{"SignedNegative", [] { return NumberFormatting::FormatSigned(-3); }, "-3"},
        NumberCase{"SignedFloat", [] { return NumberFormatting::FormatSigned(2.5f); }, "+2.5"},
        NumberCase{"SignedFloatZero", [] { return NumberFormatting::FormatSigned(0.0f); }, "0"},
        NumberCase{"SignedRoundedFraction", [] { return NumberFormatting::FormatSignedRounded(0.5f); }, "+0.5"},
        NumberCase{"SignedRoundedWhole", [] { return NumberFormatting::FormatSignedRounded(2.0f); }, "+2"},
        NumberCase{"SignedRoundedZero", [] { return NumberFormatting::FormatSignedRounded(0.0f); }, "0"},
        NumberCase{"SignedRoundedNegative", [] { return NumberFormatting::FormatSignedRounded(-1.256f); }, "-1.26"},
        NumberCase{"SignedRoundedTinyPositiveIsPlusZero", [] { return NumberFormatting::FormatSignedRounded(0.001f); },
                   "+0"},
        NumberCase{"PercentTruncatesToOneDecimal", [] { return NumberFormatting::FormatPercent(0.1234f); }, "12.3%"},
        NumberCase{"PercentHalf", [] { return NumberFormatting::FormatPercent(0.5f); }, "50%"},
        NumberCase{"PercentWhole", [] { return NumberFormatting::FormatPercent(1.0f); }, "100%"},
        NumberCase{"PercentNegativeTruncatesTowardZero", [] { return NumberFormatting::FormatPercent(-0.0567f); },
                   "-5.6%"},
        NumberCase{"PercentNeverRoundsUp", [] { return NumberFormatting::FormatPercent(0.9999f); }, "99.9%"},
        NumberCase{"PercentInSinglePrecision", [] { return NumberFormatting::FormatPercent(0.29f); }, "29%"},
        NumberCase{"LoadingProgress", [] { return NumberFormatting::FormatPercent(0.456f); }, "45.6%"},
        NumberCase{"PercentOfTinyNegativeHasNoMinus", [] { return NumberFormatting::FormatPercent(-0.0004f); }, "0%"},
        NumberCase{"PercentOfAPercentage", [] { return NumberFormatting::FormatPercent(15); }, "15%"},
        NumberCase{"SignedPercentOfFraction", [] { return NumberFormatting::FormatSignedPercent(0.1234f); }, "+12.3%"},
        NumberCase{"SignedPercentBelowAPerMilleHasNoPlus",
                   [] { return NumberFormatting::FormatSignedPercent(0.0004f); }, "0%"},
        NumberCase{"SignedPercentNegativeFraction", [] { return NumberFormatting::FormatSignedPercent(-0.25f); },
                   "-25%"},
        NumberCase{"SignedPercentOfPercentage", [] { return NumberFormatting::FormatSignedPercent(15); }, "+15%"},
        NumberCase{"SignedPercentOfZero", [] { return NumberFormatting::FormatSignedPercent(0); }, "0%"},
        NumberCase{"CountdownMinutesAndSeconds", [] { return NumberFormatting::FormatCountdown(75); }, "01:15"},
        NumberCase{"CountdownSecondsOnly", [] { return NumberFormatting::FormatCountdown(5); }, "00:05"},
        NumberCase{"CountdownZero", [] { return NumberFormatting::FormatCountdown(0); }, "00:00"},
        NumberCase{"CountdownLastSecondOfAMinute", [] { return NumberFormatting::FormatCountdown(59); }, "00:59"},
        NumberCase{"CountdownOneMinute", [] { return NumberFormatting::FormatCountdown(60); }, "01:00"},
        NumberCase{"CountdownDoesNotWrapAtAnHour", [] { return NumberFormatting::FormatCountdown(3600); }, "60:00"},
        NumberCase{"CountdownTakesThreeDigitsPastNinetyNine", [] { return NumberFormatting::FormatCountdown(6000); },
                   "100:00"},
        NumberCase{"CountdownOfNegativeSecondsKeepsTheMinus", [] { return NumberFormatting::FormatCountdown(-5); },
                   "00:-05"},
        NumberCase{"CountdownOfNegativeMinutes", [] { return NumberFormatting::FormatCountdown(-75); }, "-01:-15"},
        NumberCase{"CountdownOfTheLowestInteger",
                   [] { return NumberFormatting::FormatCountdown(std::numeric_limits<int>::min()); }, "-35791394:-08"},
        NumberCase{"GroupsAndOneDecimal", [] { return NumberFormatting::FormatN1(1234.56f); }, "1,234.6"},
        NumberCase{"OneDecimalOfAlmostZero", [] { return NumberFormatting::FormatN1(0.04f); }, "0.0"},
        NumberCase{"GroupsOfALargeCount", [] { return NumberFormatting::FormatN1(1234567.0f); }, "1,234,567.0"},
        NumberCase{"GroupsOfANegativeValue", [] { return NumberFormatting::FormatN1(-9876.54f); }, "-9,876.5"},
        NumberCase{"OneDecimalRounded", [] { return NumberFormatting::Format00(3.14159f); }, "3.1"},
        NumberCase{"OneDecimalOfWhole", [] { return NumberFormatting::Format00(12.0f); }, "12.0"},
        NumberCase{"OneDecimalWithoutGroups", [] { return NumberFormatting::Format00(12345.0f); }, "12345.0"},
        NumberCase{"OneDecimalOfNegativeHalf", [] { return NumberFormatting::Format00(-0.25f); }, "-0.3"},
        NumberCase{"WholePercent", [] { return NumberFormatting::FormatP0(0.456f); }, "46%"},
        NumberCase{"WholePercentWithGroups", [] { return NumberFormatting::FormatP0(12.345f); }, "1,235%"},
        NumberCase{"WholePercentNegative", [] { return NumberFormatting::FormatP0(-0.125f); }, "-13%"}),
    [](const ::testing::TestParamInfo<NumberCase>& testCase) { return std::string(testCase.param.name); });

TEST(NumberFormatting, WritesWithTheConventionsItIsGiven)
{
    // In order: decimal separator, group separator, minus sign and percent pattern, where n stands
    // for the number. Only FormatP0 uses the pattern, hence "50 %" with a space beside "12,3%"
    // without one.
    const engine::NumberLocale german{",", ".", "-", "n %"};
    EXPECT_EQ(NumberFormatting::FormatN1(1234.56f, german), "1.234,6");
    EXPECT_EQ(NumberFormatting::FormatPercent(0.1234f, german), "12,3%") << "the percent sign here is literal";
    EXPECT_EQ(NumberFormatting::FormatP0(0.5f, german), "50 %");
    EXPECT_EQ(NumberFormatting::FormatSignedRounded(-1.256f, german), "-1,26");
}

TEST(NumberFormatting, NumbersThatAreNoNumbersDoNotBreakAText)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // NaN has no sign, whereas the infinities below keep theirs, including the plus of the signed
    // form.
    EXPECT_EQ(NumberFormatting::FormatPercent(nan), "NaN%");
    EXPECT_EQ(NumberFormatting::FormatSignedPercent(infinity), "+Infinity%");
    EXPECT_EQ(NumberFormatting::FormatPercent(-infinity), "-Infinity%");
    // 1e30 times 100 is 1e32, far outside the integer types, so cutting the decimals by a cast to
    // an integer would be undefined. The text changes to exponent form at this size.
    EXPECT_EQ(NumberFormatting::FormatPercent(1e30f), "1E+32%") << "a huge fraction is truncated, not wrapped";
}

} // namespace
