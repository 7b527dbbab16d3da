/*
 * Pins down the text that TryFormatComposite and TryFormatValue produce for patterns such as
 * "{0:N1}". Well-formed patterns stand in tables run through ExpectTexts; malformed ones are
 * checked for both the exact error and the untouched pattern text. Two tests go wide instead of by
 * hand: one builds every short pattern from an alphabet of awkward characters, the other compares
 * a large spread of floats with ExactE6, which works out the rounding independently of the
 * formatter.
 */
#include "engine/serial/CompositeFormat.h"

#include "engine/base/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace
{

using engine::FormatArg;
using engine::TryFormatComposite;

constexpr float FloatNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double DoubleInfinity = std::numeric_limits<double>::infinity();

struct FormatCase
{
    const char* name;
    std::string pattern;
    // The C++ type of each literal decides the result: 0.1f is shown from seven significant
    // digits, 0.1 from fifteen, and 42 keeps its integer digits.
    std::vector<FormatArg> args;
    std::string expected;
};

// Every case of the table, each named in the failure message.
void ExpectTexts(const std::vector<FormatCase>& cases)
{
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);

        const auto result = TryFormatComposite(c.pattern, c.args);

        // Success is checked apart from the text, because a failed format returns the pattern as
        // its text, which could equal the expected string in a row without placeholders.
        EXPECT_TRUE(result.Succeeded()) << c.pattern << ": " << result.error;
        EXPECT_EQ(result.text, c.expected) << c.pattern;
    }
}

// The numbers the screens show, in the patterns they use; float values are passed as floats, as the screens do.
TEST(CompositeFormat, ShowsTheScreensNumbersAsThePlayerReadsThem)
{
    // Two rules explain the less obvious rows. A value is first taken to the digits of its type
    // and then to the decimals asked for, with halves going away from zero: 2.675f is stored as
    // about 2.67499995, becomes 2.675 at seven digits and then 2.68. The sign is decided after
    // rounding, so -0.04f with N1 is "0.0" without a minus. In patterns, '#' writes a digit only
    // where there is one to show, so 0.5f gives ".5" and zero gives nothing, while '0' writes one
    // regardless.
    ExpectTexts({FormatCase{"IntegerInDecimal", "{0}", {42}, "42"},
                 FormatCase{"NegativeInteger", "{0}", {-7}, "-7"},
                 FormatCase{"FloatWithOneDecimal", "{0}", {2.5f}, "2.5"},
                 FormatCase{"WholeFloatHasNoSeparator", "{0}", {3.0f}, "3"},
                 FormatCase{"FloatTenthIsNotItsBinaryValue", "{0}", {0.1f}, "0.1"},
                 FormatCase{"FloatAtSevenDigits", "{0}", {1.0f / 3.0f}, "0.3333333"},
                 FormatCase{"FloatWithSevenIntegerDigits", "{0}", {1234567.0f}, "1234567"},
                 FormatCase{"LargeFloatIsScientific", "{0}", {1.5e8f}, "1.5E+08"},
                 FormatCase{"EightDigitFloatIsScientific", "{0}", {12345678.0f}, "1.234568E+07"},
                 FormatCase{"TwoDecimalsRounded", "{0:#.##}", {1.256f}, "1.26"},
                 FormatCase{"TwoDecimalsWithoutIntegerDigit", "{0:#.##}", {0.5f}, ".5"},
                 FormatCase{"TwoDecimalsOfWhole", "{0:#.##}", {2.0f}, "2"},
                 FormatCase{"TwoDecimalsOfZeroIsEmpty", "{0:#.##}", {0.0f}, ""},
                 FormatCase{"TwoDecimalsOfAlmostZeroIsEmpty", "{0:#.##}", {0.004f}, ""},
                 FormatCase{"TwoDecimalsOfNegativeAlmostZeroIsEmpty", "{0:#.##}", {-0.004f}, ""},
                 FormatCase{"SignedPositive", "+{0}", {5}, "+5"},
                 FormatCase{"SignedZero", "{0}", {0}, "0"},
                 FormatCase{"SignedNegative", "{0}", {-3}, "-3"},
                 FormatCase{"SignedFloat", "+{0}", {1.5f}, "+1.5"},
                 FormatCase{"SignedRoundedHalf", "+{0:0.##}", {0.5f}, "+0.5"},
                 FormatCase{"SignedRoundedWhole", "+{0:0.##}", {2.0f}, "+2"},
                 FormatCase{"SignedRoundedZero", "{0:0.##}", {0.0f}, "0"},
                 FormatCase{"SignedRoundedNegative", "{0:0.##}", {-1.256f}, "-1.26"},
                 FormatCase{"SignedRoundedTinyPositive", "+{0:0.##}", {0.001f}, "+0"},
                 FormatCase{"PercentOfTruncatedPerMille", "{0}%", {123 / 10.0f}, "12.3%"},
                 FormatCase{"PercentHalf", "{0}%", {500 / 10.0f}, "50%"},
                 FormatCase{"PercentWhole", "{0}%", {1000 / 10.0f}, "100%"},
                 FormatCase{"PercentNegative", "{0}%", {-56 / 10.0f}, "-5.6%"},
                 FormatCase{"PercentJustBelowWhole", "{0}%", {999 / 10.0f}, "99.9%"},
                 FormatCase{"LoadingProgress", "{0}%", {456 / 10.0f}, "45.6%"},
                 FormatCase{"PercentOfInteger", "{0}%", {15}, "15%"},
                 FormatCase{"SignedPercentOfInteger", "+{0}%", {15}, "+15%"},
                 FormatCase{"CountdownMinutesAndSeconds", "{0:D2}:{1:D2}", {1, 15}, "01:15"},
                 FormatCase{"CountdownSeconds", "{0:D2}:{1:D2}", {0, 5}, "00:05"},
                 FormatCase{"CountdownZero", "{0:D2}:{1:D2}", {0, 0}, "00:00"},
                 FormatCase{"CountdownHour", "{0:D2}:{1:D2}", {60, 0}, "60:00"},
                 FormatCase{"CountdownPastNinetyNineMinutes", "{0:D2}:{1:D2}", {100, 0}, "100:00"},
                 FormatCase{"GroupedOneDecimal", "{0:N1}", {1234.56f}, "1,234.6"},
                 FormatCase{"GroupedOneDecimalOfSmall", "{0:N1}", {0.04f}, "0.0"},
                 FormatCase{"GroupedOneDecimalOfSmallNegative", "{0:N1}", {-0.04f}, "0.0"},
                 FormatCase{"OneDecimalAtLeastOneDigit", "{0:#0.0}", {3.14159f}, "3.1"},
                 FormatCase{"OneDecimalOfWhole", "{0:#0.0}", {12.0f}, "12.0"},
                 FormatCase{"OneDecimalOfFraction", "{0:#0.0}", {0.25f}, "0.3"},
                 FormatCase{"WholePercentOfFraction", "{0:P0}", {0.5f}, "50%"},
                 FormatCase{"WholePercentHalfGoesAwayFromZero", "{0:P0}", {0.125f}, "13%"},
                 FormatCase{"WholePercentWithGroups", "{0:P0}", {12.345f}, "1,235%"},
                 FormatCase{"TwoDecimalsOfSevenDigitForm", "{0:F2}", {2.675f}, "2.68"},
                 FormatCase{"PatternTwoDecimalsOfSevenDigitForm", "{0:0.00}", {2.675f}, "2.68"},
                 FormatCase{"FiveDigitNumber", "Mission {0:00000}", {42}, "Mission 00042"},
                 FormatCase{"SixDigitNumber", "{0:000000}", {123}, "000123"},
                 FormatCase{"SixDigitNumberOfLargerValue", "{0:000000}", {12345678}, "12345678"},
                 FormatCase{"LeveledTwoArguments", "Level {0} of {1}", {3, 10}, "Level 3 of 10"}});
}

TEST(CompositeFormat, PlaceholdersPickPadAndEscape)
{
    // A positive alignment pads on the left and a negative one on the right: 42 in width 5 gets
    // three blanks before it. Width is counted in characters, so the accented word of five bytes
    // but three letters gets one blank in width 4. Text longer than the width is not cut. Argument
    // text is inserted as it stands, so braces inside it are not read again as placeholders.
    ExpectTexts(
        {FormatCase{"NoPlaceholders", "Loading...", {}, "Loading..."}, FormatCase{"EmptyPattern", "", {1}, ""},
         FormatCase{"ArgumentsInAnyOrderAndRepeated", "{1}{0}{1}", {"a", "b"}, "bab"},
         FormatCase{"DoubledBracesAreLiteral", "{{{0}}} }}{{", {7}, "{7} }{"},
         FormatCase{"AlignedRightAndLeft", "[{0,5}|{1,-5}]", {42, "ab"}, "[   42|ab   ]"},
         FormatCase{"AlignmentCountsCharactersNotBytes", "[{0,4}]", {"\xC3\xA9t\xC3\xA9"}, "[ \xC3\xA9t\xC3\xA9]"},
         FormatCase{"AlignmentShorterThanText", "[{0,2}]", {12345}, "[12345]"},
         FormatCase{"BlanksAroundAlignment", "[{0 , -4 :D3}]", {7}, "[007 ]"},
         FormatCase{"AlignedFormattedFloat", "[{0,6:0.0}]", {2.5f}, "[   2.5]"},
         FormatCase{"EmptyFormatIsGeneral", "{0:}", {2.5f}, "2.5"},
         FormatCase{"BoolsAsWords", "{0} {1}", {true, false}, "True False"},
         FormatCase{"BoolIgnoresFormat", "{0:D2}", {true}, "True"},
         FormatCase{"TextIgnoresFormat", "{0:#.##}", {"x"}, "x"},
         FormatCase{"NoneIsEmpty", "[{0}]", {FormatArg{}}, "[]"},
         FormatCase{"NullTextIsEmpty", "[{0}]", {static_cast<const char*>(nullptr)}, "[]"},
         FormatCase{"NullPointerIsEmpty", "[{0}]", {nullptr}, "[]"},
         FormatCase{"TextFromString", "{0}", {std::string("hero")}, "hero"},
         FormatCase{"ArgumentIsNeverAPattern", "{0}", {"{1}{{:D2}"}, "{1}{{:D2}"},
         FormatCase{"TextFromStringView", "{0}", {std::string_view("view")}, "view"}});
}

// A precision above the digits of the type reaches further into the stored value, but a float
// stops at nine digits: 0.1f with G12 is "0.100000001", and with E10 the places after those nine
// are filled with zeros. G8 rounds the nine again, which gives "0.1". Hex shows a negative integer
// in the width of its own type, so -1 as an int has eight digits and a std::int16_t of -2 has
// four.
TEST(CompositeFormat, StandardFormatsWriteTheDocumentedText)
{
    // The general form turns scientific when the exponent reaches the digit count of the type, 7
    // for float and 15 for double, or falls below -4: 123456789012345.0 stays plain and 1e15
    // becomes "1E+15". The 'R' format moves the upper limit to 9 and 17. These exponents have at
    // least two digits, while those of 'E' have at least three.
    ExpectTexts(
        {FormatCase{"DecimalWithSignBeforeZeros", "{0:D3}", {-5}, "-005"},
         FormatCase{"GroupsWithDefaultDecimals", "{0:N}", {1234567}, "1,234,567.00"},
         FormatCase{"GroupsWithoutDecimals", "{0:n0}", {-1234}, "-1,234"},
         FormatCase{"FixedWithDefaultDecimals", "{0:F}", {3}, "3.00"},
         FormatCase{"FixedHalfAwayFromZero", "{0:F1}", {2.25f}, "2.3"},
         FormatCase{"FixedNegativeHalfAwayFromZero", "{0:F1}", {-2.25f}, "-2.3"},
         FormatCase{"FixedRoundsUpIntoNewDigit", "{0:F1}", {9.96f}, "10.0"},
         FormatCase{"PercentWithDefaultDecimals", "{0:P}", {0.12345}, "12.35%"},
         FormatCase{"PercentOfInteger", "{0:P1}", {15}, "1,500.0%"},
         FormatCase{"HexUpper", "{0:X}", {255}, "FF"},
         FormatCase{"HexLowerPadded", "{0:x4}", {255}, "00ff"},
         FormatCase{"HexOfNegativeIntInItsWidth", "{0:X}", {-1}, "FFFFFFFF"},
         FormatCase{"HexOfNegativeShort", "{0:X}", {std::int16_t{-2}}, "FFFE"},
         FormatCase{"Scientific", "{0:E2}", {12345}, "1.23E+004"},
         FormatCase{"ScientificLowerDefaultDecimals", "{0:e}", {1.5f}, "1.500000e+000"},
         FormatCase{"ScientificOfSmall", "{0:E1}", {-0.00012f}, "-1.2E-004"},
         FormatCase{"SignificantDigitsOfInteger", "{0:G3}", {12345}, "1.23E+04"},
         FormatCase{"SignificantDigitsThatFit", "{0:G3}", {12}, "12"},
         FormatCase{"SignificantDigitsOfFloat", "{0:G2}", {2.25f}, "2.3"},
         FormatCase{"GeneralLowerCase", "{0:g}", {1.5e8f}, "1.5e+08"},
         FormatCase{"DoubleTenth", "{0}", {0.1}, "0.1"},
         FormatCase{"DoubleSumOfTenthsAtFifteenDigits", "{0}", {0.1 + 0.2}, "0.3"},
         FormatCase{"DoubleOfFloatTenthShowsFifteenDigits", "{0}", {static_cast<double>(0.1f)}, "0.100000001490116"},
         FormatCase{"DoubleThird", "{0}", {1.0 / 3.0}, "0.333333333333333"},
         FormatCase{"DoubleFifteenIntegerDigits", "{0}", {123456789012345.0}, "123456789012345"},
         FormatCase{"DoubleSixteenIntegerDigitsIsScientific", "{0}", {1e15}, "1E+15"},
         FormatCase{"DoubleTenThousandthIsFixed", "{0}", {0.0001}, "0.0001"},
         FormatCase{"DoubleHundredThousandthIsScientific", "{0}", {0.00001}, "1E-05"},
         FormatCase{"DoubleFixedFromFifteenDigits", "{0:F2}", {2.675}, "2.68"},
         FormatCase{"FloatPastSevenDigitsStopsAtNine", "{0:G12}", {0.1f}, "0.100000001"},
         FormatCase{"FloatEightDigitsRoundTheNine", "{0:G8}", {0.1f}, "0.1"},
         FormatCase{"FloatScientificPastSixDecimalsStopsAtNineDigits", "{0:E10}", {0.1f}, "1.0000000100E-001"},
         FormatCase{"DoublePastFifteenDigitsShowsTheBinaryValue", "{0:G17}", {0.1}, "0.10000000000000001"},
         FormatCase{"RoundTripFloat", "{0:R}", {1.0f / 3.0f}, "0.33333334"},
         FormatCase{"RoundTripFloatTenth", "{0:R}", {0.1f}, "0.1"},
         FormatCase{"RoundTripFloatNeedsEightDigits", "{0:R}", {16777216.0f}, "16777216"},
         FormatCase{"RoundTripFloatFixedBelowExponentNine", "{0:R}", {1e8f}, "100000000"},
         FormatCase{"RoundTripFloatScientificFromExponentNine", "{0:R}", {1e9f}, "1E+09"},
         FormatCase{"RoundTripDouble", "{0:R}", {0.1 + 0.2}, "0.30000000000000004"},
         FormatCase{"RoundTripDoubleFixedBelowExponentSeventeen", "{0:R}", {1e16}, "10000000000000000"},
         FormatCase{"RoundTripDoubleScientificFromExponentSeventeen", "{0:R}", {1e17}, "1E+17"},
         FormatCase{"RoundTripTenThousandthIsFixed", "{0:R}", {0.0001f}, "0.0001"},
         FormatCase{"RoundTripHundredThousandthIsScientific", "{0:r}", {0.00001}, "1e-05"},
         FormatCase{"RoundTripInteger", "{0:R}", {-12}, "-12"},
         FormatCase{"NegativeZeroFloat", "{0}", {-0.0f}, "0"},
         FormatCase{"NaN", "{0} {0:F2} {0:#.##}", {FloatNaN}, "NaN NaN NaN"},
         FormatCase{"Infinities", "{0} {1:N1}", {-DoubleInfinity, DoubleInfinity}, "-Infinity Infinity"}});
}

// Sections separated by ';' are for positive, negative and zero values. The choice follows the
// rounded value: -0.04f in "0.0" rounds to zero and takes the zero section, or the first without a
// sign where there is none. A negative section supplies its own sign, such as the brackets in
// "(5)"; an empty one falls back to the first section with a minus.
TEST(CompositeFormat, CustomPatternsWriteTheDocumentedText)
{
    // Commas after the last digit placeholder each divide by 1000, so 1234567890 with "0,," is
    // 1234.56789 and shows as 1235. A '%' in the pattern multiplies by 100. Quoted or escaped text
    // is copied and may stand between digits: 12 in "0';'0" gives "1;2".
    ExpectTexts({FormatCase{"GroupsAndFixedDecimals", "{0:#,##0.00}", {1234567.891}, "1,234,567.89"},
                 FormatCase{"TrailingCommasDivideByThousands", "{0:0,,}M", {1234567890}, "1235M"},
                 FormatCase{"PercentSignMultiplies", "{0:0.0%}", {0.256f}, "25.6%"},
                 FormatCase{"QuotedAndEscapedLiterals", "{0:'#'0 \"km\" \\#}", {5}, "#5 km #"},
                 FormatCase{"OtherCharactersAreLiteral", "{0:x0y}", {5}, "x5y"},
                 FormatCase{"OptionalSecondDecimal", "{0:#0.0#} {1:#0.0#}", {1.5f, 1.234f}, "1.5 1.23"},
                 FormatCase{"IntegerDigitsWithoutIntegerPlaceholder", "{0:.##}", {12.345f}, "12.35"},
                 FormatCase{"ForcedDigitsWithSign", "{0:00.00}", {-1.5f}, "-01.50"},
                 FormatCase{"DigitsBeyondThePattern", "{0:#}", {123456}, "123456"},
                 FormatCase{"GroupedZeroIsEmpty", "[{0:#,#}]", {0}, "[]"},
                 FormatCase{"ThreeSectionsPositive", "{0:0;(0);'zero'}", {5}, "5"},
                 FormatCase{"ThreeSectionsNegativeWritesItsOwnSign", "{0:0;(0);'zero'}", {-5}, "(5)"},
                 FormatCase{"ThreeSectionsZero", "{0:0;(0);'zero'}", {0}, "zero"},
                 FormatCase{"RoundedToZeroTakesTheZeroSection", "{0:0.0;(0.0);'zero'}", {-0.04f}, "zero"},
                 FormatCase{"RoundedToZeroWithoutZeroSectionHasNoSign", "{0:0.0;(0.0)}", {-0.04f}, "0.0"},
                 FormatCase{"EmptyNegativeSectionFallsBackWithSign", "{0:0;;'zero'}", {-5}, "-5"},
                 FormatCase{"EmptyZeroSectionFallsBackToTheFirst", "{0:0;(0);}", {0}, "0"},
                 FormatCase{"QuotedSemicolonIsNoSection", "{0:0';'0}", {12}, "1;2"}});
}

// The lowest 64-bit integer needs care in any change: its magnitude, 9223372036854775808, does not
// fit in the same signed type, so it cannot simply be negated.
TEST(CompositeFormat, ExtremeValuesKeepEveryDigit)
{
    // D21 counts digits without the sign, so 19 digits get two leading zeros. Percent multiplies
    // by 100 beyond the range of 64 bits, and the largest float keeps its seven digits 3402823 and
    // fills the other 32 places with zeros.
    ExpectTexts(
        {FormatCase{"LowestInt64", "{0}", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
         FormatCase{"LowestInt64Grouped",
                    "{0:#,##0}",
                    {std::numeric_limits<std::int64_t>::min()},
                    "-9,223,372,036,854,775,808"},
         FormatCase{
             "LowestInt64Padded", "{0:D21}", {std::numeric_limits<std::int64_t>::min()}, "-009223372036854775808"},
         FormatCase{"LowestInt64Hex", "{0:X}", {std::numeric_limits<std::int64_t>::min()}, "8000000000000000"},
         FormatCase{"LowestInt32", "{0:N0}", {std::numeric_limits<std::int32_t>::min()}, "-2,147,483,648"},
         FormatCase{
             "HighestUint64", "{0:N0}", {std::numeric_limits<std::uint64_t>::max()}, "18,446,744,073,709,551,615"},
         FormatCase{"HighestInt64AsPercent",
                    "{0:P0}",
                    {std::numeric_limits<std::int64_t>::max()},
                    "922,337,203,685,477,580,700%"},
         FormatCase{"HighestFloat", "{0}", {std::numeric_limits<float>::max()}, "3.402823E+38"},
         FormatCase{"HighestFloatFixed",
                    "{0:F0}",
                    {std::numeric_limits<float>::max()},
                    "340282300000000000000000000000000000000"},
         FormatCase{"HighestDouble", "{0}", {std::numeric_limits<double>::max()}, "1.79769313486232E+308"},
         FormatCase{"HighestDoubleRoundTrip", "{0:R}", {std::numeric_limits<double>::max()}, "1.7976931348623157E+308"},
         FormatCase{"LargeDoubleGrouped", "{0:N0}", {1e20}, "100,000,000,000,000,000,000"},
         FormatCase{"SmallestFloat", "{0}", {std::numeric_limits<float>::denorm_min()}, "1.401298E-45"},
         FormatCase{"SmallestNegativeFloatFixed", "{0:F2}", {-std::numeric_limits<float>::denorm_min()}, "0.00"},
         FormatCase{"SmallestDouble", "{0}", {std::numeric_limits<double>::denorm_min()}, "4.94065645841247E-324"},
         FormatCase{"SmallestDoubleRoundTrip", "{0:R}", {std::numeric_limits<double>::denorm_min()}, "5E-324"},
         FormatCase{"HugeFixedDouble", "{0:F2}", {1e308}, "1" + std::string(308, '0') + ".00"}});
}

// These values are exact halves at their 7th (float) or 15th (double) significant digit, so taking them to those
// digits is itself the rounding of a half, and it goes away from zero like every other.
TEST(CompositeFormat, ExactHalvesAtTheTypesLastDigitRoundAwayFromZero)
{
    // Rounding halves to the even digit would end these differently: 1.0078125f would become
    // 1.007812 and 4194304.5f would become 4,194,304.
    ExpectTexts({FormatCase{"FloatGeneralForm", "{0}", {1.0078125f}, "1.007813"},
                 FormatCase{"NegativeFloatGeneralForm", "{0}", {-1.0078125f}, "-1.007813"},
                 FormatCase{"FloatFixedDecimals", "{0:F4}", {100.03125f}, "100.0313"},
                 FormatCase{"FloatPatternDecimals", "{0:#.####}", {100.03125f}, "100.0313"},
                 FormatCase{"FloatGroupedWhole", "{0:N0}", {4194304.5f}, "4,194,305"},
                 FormatCase{"DoubleGeneralForm", "{0}", {100000000000000.5}, "100000000000001"},
                 FormatCase{"NegativeDoubleGeneralForm", "{0}", {-100000000000000.5}, "-100000000000001"},
                 FormatCase{"DoubleFixedWhole", "{0:F0}", {100000000000000.5}, "100000000000001"}});
}

struct Hero
{
    std::string name;
};

// A pointer handed over by mistake (the address of a name instead of the name) must not compile into "True".
TEST(CompositeFormat, PointersOtherThanTextAreNoArguments)
{
    // C++ converts any object pointer to bool by itself, and bool is an accepted argument, so
    // these conversions have to be ruled out on purpose. The extra brackets keep the comma in the
    // template arguments from splitting the macro argument.
    EXPECT_FALSE((std::is_convertible_v<const std::string*, FormatArg>));
    EXPECT_FALSE((std::is_convertible_v<const Hero*, FormatArg>));
    EXPECT_FALSE((std::is_convertible_v<const char8_t*, FormatArg>));
    EXPECT_TRUE((std::is_convertible_v<const char*, FormatArg>));
    EXPECT_TRUE((std::is_convertible_v<char*, FormatArg>));
    EXPECT_TRUE((std::is_convertible_v<std::nullptr_t, FormatArg>));
    EXPECT_TRUE((std::is_convertible_v<bool, FormatArg>));
}

// Like FormatCase, but the pattern must fail, and error is the whole message expected.
struct MalformedCase
{
    const char* name;
    std::string pattern;
    std::vector<FormatArg> args;
    std::string error;
};

TEST(CompositeFormat, MalformedPatternsKeepTheirTextAndNameTheFault)
{
    // Offsets count bytes from 0 at the start of the pattern: in "{0} and {1:D2}" the faulty
    // placeholder begins at 8. The index of 20 digits is beyond 64 bits and is still quoted as
    // written. Formats are refused by the type of the argument, so 'D' fails on a float even when
    // its value is NaN. An unexpected byte that is not printable ASCII is reported as a number,
    // and a broken letter inside a quoted format is replaced by U+FFFD.
    const std::vector<MalformedCase> cases{
        MalformedCase{"UnclosedPlaceholder", "Level {0", {1}, "unmatched '{' at offset 6"},
        MalformedCase{"LoneOpeningBraceAtEnd", "ok {0} then {", {1}, "unmatched '{' at offset 12"},
        MalformedCase{"UnclosedFormat", "{0:D2", {1}, "unmatched '{' at offset 0"},
        MalformedCase{"LoneClosingBrace", "a } b", {}, "unmatched '}' at offset 2"},
        MalformedCase{"ClosingBraceAfterPlaceholder", "{0}}", {1}, "unmatched '}' at offset 3"},
        MalformedCase{"EmptyIndex", "{}", {1}, "the index of the placeholder at offset 0 is not a number"},
        MalformedCase{"NamedIndex", "x{name}", {1}, "the index of the placeholder at offset 1 is not a number"},
        MalformedCase{"NegativeIndex", "{-1}", {1}, "the index of the placeholder at offset 0 is not a number"},
        MalformedCase{"IndexWithLetters", "{0x}", {1}, "the index of the placeholder at offset 0 is not a number"},
        MalformedCase{"TooFewArguments", "{0} {1}", {1}, "the placeholder at offset 4 has no argument 1 (1 given)"},
        MalformedCase{"NoArguments", "{0}", {}, "the placeholder at offset 0 has no argument 0 (0 given)"},
        MalformedCase{"HugeIndex",
                      "{99999999999999999999}",
                      {1},
                      "the placeholder at offset 0 has no argument 99999999999999999999 (1 given)"},
        MalformedCase{"EmptyAlignment", "{0,}", {1}, "the alignment of the placeholder at offset 0 is not a number"},
        MalformedCase{"LetterAlignment", "{0,x}", {1}, "the alignment of the placeholder at offset 0 is not a number"},
        MalformedCase{
            "HugeAlignment", "{0,100000000000}", {1}, "the alignment of the placeholder at offset 0 is over 1000"},
        MalformedCase{"JunkAfterIndex", "{0 x}", {1}, "unexpected 'x' at offset 3 in the placeholder at offset 0"},
        MalformedCase{"LetterOfTwoBytesAfterIndex",
                      "{0 \xC3\xA9}",
                      {1},
                      "unexpected byte 0xC3 at offset 3 in the placeholder at offset 0"},
        MalformedCase{"ControlCharacterAfterAlignment",
                      "{0,2\t}",
                      {1},
                      "unexpected byte 0x09 at offset 4 in the placeholder at offset 0"},
        MalformedCase{
            "BraceInsideFormat", "{0:a{b}", {1}, "'{' inside the format at offset 4 in the placeholder at offset 0"},
        MalformedCase{"DecimalDigitsOfFloat",
                      "{0:D2}",
                      {2.5f},
                      "the format \"D2\" of the placeholder at offset 0 does not apply to a float"},
        MalformedCase{"HexOfDouble",
                      "{0:X}",
                      {2.5},
                      "the format \"X\" of the placeholder at offset 0 does not apply to a double"},
        MalformedCase{"DecimalDigitsOfNaN",
                      "{0:D}",
                      {FloatNaN},
                      "the format \"D\" of the placeholder at offset 0 does not apply to a float"},
        MalformedCase{
            "UnknownLetter", "{0:Q}", {1}, "the format \"Q\" of the placeholder at offset 0 is not a known format"},
        MalformedCase{"CurrencyIsUnknown",
                      "{0:C2}",
                      {1},
                      "the format \"C2\" of the placeholder at offset 0 is not a known format"},
        MalformedCase{"PrecisionTooHigh",
                      "{0:N100}",
                      {1},
                      "the format \"N100\" of the placeholder at offset 0 has a precision above 99"},
        MalformedCase{"FourSections",
                      "{0:0;0;0;0}",
                      {1},
                      "the format \"0;0;0;0\" of the placeholder at offset 0 has more than three sections"},
        MalformedCase{"UnclosedQuote",
                      "{0:0 'km}",
                      {1},
                      "the format \"0 'km\" of the placeholder at offset 0 has a quote that is not closed"},
        MalformedCase{
            "LoneBackslash", "{0:0\\}", {1}, "the format \"0\\\" of the placeholder at offset 0 ends in a lone '\\'"},
        MalformedCase{"LetterOfTwoBytesInFormat",
                      "{0:\xC3\xA9'}",
                      {1},
                      "the format \"\xC3\xA9'\" of the placeholder at offset 0 has a quote that is not closed"},
        MalformedCase{"BrokenLetterInFormat",
                      "{0:\xC3'}",
                      {1},
                      "the format \"\xEF\xBF\xBD'\" of the placeholder at offset 0 has a quote that is not closed"},
        MalformedCase{"ErrorAfterGoodPlaceholders",
                      "{0} and {1:D2}",
                      {1, 1.5f},
                      "the format \"D2\" of the placeholder at offset 8 does not apply to a float"}};

    for (const MalformedCase& c : cases)
    {
        SCOPED_TRACE(c.name);

        const auto result = TryFormatComposite(c.pattern, c.args);

        EXPECT_FALSE(result.Succeeded()) << c.pattern;
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(engine::IsValidUtf8(result.error)) << "the log would carry half a character";
        EXPECT_EQ(result.text, c.pattern) << "the player should see the text as authored, not half of it";
    }
}

TEST(CompositeFormat, SingleValuesFormatAsInsideAPlaceholder)
{
    // 75 / 60 is integer division, so an int of 1 reaches the formatter and 'D2' pads it to "01".
    EXPECT_EQ(engine::TryFormatValue(75 / 60, "D2"), "01");
    EXPECT_EQ(engine::TryFormatValue(0.5f, "#.##"), ".5");
    EXPECT_EQ(engine::TryFormatValue(2.5f, ""), "2.5");
    EXPECT_EQ(engine::TryFormatValue("text", "N1"), "text");
    // Failure is an empty optional here, with no message and no fallback text.
    EXPECT_EQ(engine::TryFormatValue(2.5f, "D2"), std::nullopt);
    EXPECT_EQ(engine::TryFormatValue(1, "0 'open"), std::nullopt);
}

TEST(CompositeFormat, FollowsTheLocaleGiven)
{
    engine::NumberLocale locale;
    locale.decimalSeparator = ",";
    locale.groupSeparator = ".";
    locale.negativeSign = "\xE2\x88\x92"; // U+2212 MINUS SIGN
    locale.percentPattern = "n %";
    const std::vector<FormatArg> args{1234.56f, 0.5f, -1.256f, 2.5f, 12.345f, 1.5e8f};

    // One pattern takes in all four settings. The percent pattern applies to the standard 'P'
    // format, where 0.5f gives "50 %", but a '%' written in a custom pattern stays where it stands
    // and gives "50%". In the scientific form only the separator changes, and the exponent keeps
    // its plain '+'.
    const auto result = TryFormatComposite("{0:N1}|{1:P0}|{2:0.##}|{3}|{4:P1}|{1:0%}|{5}", args, locale);

    ASSERT_TRUE(result.Succeeded()) << result.error;
    // The literal is split after \x92 because a hex escape takes in every hex digit that follows,
    // and the 1 of "1,26" would become part of it.
    EXPECT_EQ(result.text, "1.234,6|50 %|\xE2\x88\x92"
                           "1,26|2,5|1.234,5 %|50%|1,5E+08");
}

TEST(CompositeFormat, OddPatternsNeverThrowAndFailWhole)
{
    // Every pattern of up to three of these characters, then every format of up to three of them on each kind of
    // argument: a malformed text must never take a screen down.
    const std::string alphabet = "{}0#.,;:-'\\%ND1x\xC3\t";
    const std::vector<FormatArg> args{-12, 2.5f, -0.0, FloatNaN, "t", true, FormatArg{}};
    std::vector<std::string> fragments{""};
    for (int length = 1; length <= 3; ++length)
    {
        // The copy is needed because push_back can reallocate fragments while the loop is still
        // walking it.
        const std::vector<std::string> shorter = fragments;
        for (const std::string& prefix : shorter)
        {
            // Only the fragments made in the previous round are extended; taking the shorter ones
            // again would add duplicates. With 18 characters this gives 1 + 18 + 324 + 5832 = 6175
            // fragments.
            if (prefix.size() + 1 != static_cast<std::size_t>(length))
                continue;
            for (const char c : alphabet)
                fragments.push_back(prefix + c);
        }
    }

    int failures = 0;
    for (const std::string& fragment : fragments)
    {
        // Each fragment is tried alone as a whole pattern and once as the format of every
        // argument, eight patterns in all, so 49,400 are run. The text around the placeholder
        // shows whether a failure returns the pattern whole.
        std::vector<std::string> patterns{fragment};
        for (std::size_t index = 0; index < args.size(); ++index)
            patterns.push_back("<{" + std::to_string(index) + ":" + fragment + "}>");
        for (const std::string& pattern : patterns)
        {
            // Declared outside the macro, which runs its statement in a block of its own, so the
            // result is still there for the checks.
            engine::CompositeFormatResult result;
            ASSERT_NO_THROW(result = TryFormatComposite(pattern, args)) << pattern;
            if (!result.Succeeded())
            {
                // A failure must hand back the pattern byte for byte and say where the fault lies.
                // The message must be valid UTF-8 even for patterns holding the lone byte 0xC3,
                // though the returned text need not be.
                ++failures;
                ASSERT_EQ(result.text, pattern);
                ASSERT_NE(result.error.find("offset"), std::string::npos) << result.error;
                ASSERT_TRUE(engine::IsValidUtf8(result.error)) << pattern;
            }
        }
    }
    EXPECT_GT(failures, 0) << "the alphabet should reach malformed patterns";
}

// A float in the "E6" form from its exact binary value, worked out here from the full expansion: seven significant
// digits, the eighth deciding, halves away from zero.
std::string ExactE6(float value)
{
    std::array<char, 200> buffer;
    // A float never needs more than 112 significant digits to be written exactly, one before the
    // point and 111 after it, so to_chars does no rounding here and the eighth digit is a true
    // one.
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 111);
    std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t e = text.find('e');
    // The point is dropped so that digits[0] to digits[6] are the seven to keep and digits[7]
    // decides the rounding.
    std::string digits;
    for (const char c : text.substr(0, e))
    {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a leading '-' but not a '+', so the plus has to go first.
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    std::string kept = digits.substr(0, 7);
    // The digits are exact, so a 5 here means half or more and the magnitude goes up. For
    // 1.0078125 the digits are 1007812 and then 5, which gives 1007813.
    if (digits[7] >= '5')
    {
        std::size_t at = kept.size();
        // Carries through trailing nines: 1299999 followed by a 7 turns into 1200000 with the
        // position just after the 2, which then becomes 3 for 1300000.
        while (at > 0 && kept[at - 1] == '9')
            kept[--at] = '0';
        // All seven digits were nines and are now zeros. Putting a 1 in front and dropping the
        // last zero gives 1000000, one power of ten higher, so the exponent grows by one.
        if (at == 0)
        {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++exponent;
        }
        else
            ++kept[at - 1];
    }
    std::string exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
    // The magnitude of a float's exponent is at most 45, so there are one or two digits and the
    // count of zeros cannot go below zero: 5 becomes "005".
    exponentDigits.insert(0, 3 - exponentDigits.size(), '0');
    return std::string(negative ? "-" : "") + kept.substr(0, 1) + "." + kept.substr(1) + "E" +
           (exponent < 0 ? "-" : "+") + exponentDigits;
}

// E6 asks for seven significant digits, the number a float is first taken to in any case, so there
// is only one rounding to compare and ExactE6 can predict it directly.
TEST(CompositeFormat, FloatsRoundFromTheirExactBinaryValueAcrossTheirWholeRange)
{
    // Chosen by hand: exact halves such as 1.0078125f, values at or near a power of ten, and the
    // ends of the float range.
    std::vector<float> values = {1.0078125f,
                                 4194304.5f,
                                 2.675f,
                                 0.1f,
                                 16777216.0f,
                                 9.9999995f,
                                 0.999999970198f,
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::epsilon()};
    // Around where the exponent leaves 64 and 128 bits of room: 2^64 and 2^-21.
    for (const float around : {18446744073709551616.0f, 4.76837158203125e-07f})
    {
        float below = around;
        float above = around;
        for (int i = 0; i < 100; ++i)
        {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, std::numeric_limits<float>::infinity());
            values.push_back(below);
            values.push_back(above);
        }
    }
    // A spread over every exponent, both signs.
    for (std::uint64_t bits = 1; bits < 0xFF800000ull; bits += 40961)
    {
        // The step is odd, so the lowest mantissa bit changes from one value to the next, and it
        // lands about 204 times in each exponent. The loop stops before 0xFF800000, the pattern of
        // negative infinity, so it takes in the finite negative numbers too.
        const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // The patterns of positive infinity and NaN lie between the positive and the negative
        // numbers; to_chars writes those as words without an exponent, which ExactE6 cannot take
        // apart.
        if (std::isfinite(value) && value != 0.0f)
            values.push_back(value);
    }
    int mismatches = 0;
    for (const float value : values)
    {
        const std::string expected = ExactE6(value);
        const std::optional<std::string> written = engine::TryFormatValue(value, "E6");
        // A refused format comes back as an empty optional, which differs from every string and so
        // counts too. Only the first ten mismatches are printed, while the count goes on for the
        // total below.
        if (written != expected && ++mismatches <= 10)
            ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(value) << ": wrote "
                          << written.value_or("none") << ", exact " << expected;
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size() << " floats";
}

} // namespace
