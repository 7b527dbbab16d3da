/*
 * Runs tables of short byte strings through the UTF-8 check, the UTF-16 conversion and the
 * upper-casing, and compares each result with the one written beside it. The tables put
 * well-formed text next to damaged text, because the check rejects broken bytes, the conversion
 * replaces them and the upper-casing passes them through.
 */
#include "engine/base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{

TEST(Utf8Check, AcceptsWellFormedTextOnly)
{
    struct Case
    {
        const char* name;
        std::string_view text;
        bool valid;
    };
    const Case cases[] = {
        {"Empty", "", true},
        {"Ascii", "Guest 42", true},
        {"TwoThreeAndFourBytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE", true},
        {"LastCodePoint", "\xF4\x8F\xBF\xBF", true},
        {"OverlongTwoBytes", "\xC0\x80", false},
        {"OverlongThreeBytes", "\xE0\x80\x80", false},
        {"Surrogate", "\xED\xA0\x80", false},
        {"AboveLastCodePoint", "\xF4\x90\x80\x80", false},
        {"CutOff", "ok \xE2\x82", false},
        {"StrayContinuation", "\x80", false},
        {"AsciiWhereAContinuationMustBe", "\xC3(", false},
    };
    for (const Case& c : cases)
    {
        // The rows share one EXPECT line, so the trace tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::IsValidUtf8(c.text), c.valid);
    }
}

TEST(Utf16Units, CharactersBecomeTheirUnitsAndBrokenBytesOneReplacementEach)
{
    struct Case
    {
        const char* name;
        std::string_view text;
        std::u16string units;
    };
    // U+1F3AE less 0x10000 is 0xF3AE: its upper ten bits, 0x3C, give D83C and its lower ten,
    // 0x3AE, give DFAE. E2 82 is a proper start that was cut short, so both bytes become one
    // replacement. C0 can start nothing and A0 may not follow ED, so there each byte gets its own.
    const Case cases[] = {
        {"Empty", "", u""},
        {"Ascii", "Hero", u"Hero"},
        {"TwoAndThreeBytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"AboveTheBasicPlaneIsASurrogatePair", "a\xF0\x9F\x8E\xAE", u"a\xD83C\xDFAE"},
        {"LastCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"CutOffSequenceIsOneReplacement", "ok\xE2\x82", u"ok\xFFFD"},
        {"CutOffBeforeAnotherCharacter", "\xE2\x82(", u"\xFFFD("},
        {"StrayContinuations", "\x80\x80", u"\xFFFD\xFFFD"},
        {"Overlong", "\xC0\x80", u"\xFFFD\xFFFD"},
        {"Surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::u16string units;
        engine::ForEachUtf16Unit(c.text, [&units](char16_t unit) { units += unit; });
        EXPECT_EQ(units, c.units);
    }
}

TEST(UpperCase, LettersOfAsciiAndLatinOneAreRaisedAndEverythingElseKept)
{
    struct Case
    {
        const char* name;
        std::string_view text;
        std::string_view upper;
    };
    // The division sign lies among the lower-case letters of Latin-1, so a plain range test would
    // change it. The literal with FF is split because the b after it would otherwise be read as a
    // further hex digit.
    const Case cases[] = {
        {"Ascii", "playButton 7_x", "PLAYBUTTON 7_X"},
        {"LatinOneLetters", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
        {"DivisionSignIsNoLetter", "\xC3\xB7", "\xC3\xB7"},
        {"YWithDiaeresisLeavesLatinOne", "\xC3\xBF", "\xC5\xB8"},
        {"OtherScriptsAreKept", "\xD0\xB4", "\xD0\xB4"},
        {"BrokenBytesAreKeptAsTheyAre", "a\xFF" "b\xE2\x82", "A\xFF" "B\xE2\x82"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::ToUpperCase(c.text), c.upper);
    }
}

} // namespace
