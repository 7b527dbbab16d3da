/*
 * Checks the markup parser and the line layout as a pair, because the parser's styled characters
 * are what the layout breaks into lines. The tag tests parse short strings with fixed defaults,
 * turn the resulting code points back into UTF-8 and compare them with the expected text, then
 * probe single characters for size, colour, weight and offset. The layout tests feed parsed
 * characters to the layout with metrics that need no font, so widths and heights can be worked out
 * by hand. Both groups are tables, where a new case is a new row with its own name.
 */
#include "engine/ui/RichText.h"

#include "engine/base/Text.h"

#include "engine/ui/TextLayout.h"
#include "engine/ui/TextMetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::Color;
using engine::StyledCharacter;

// The characters as UTF-8, for comparing what a label shows.
std::string Shown(const std::vector<StyledCharacter>& characters)
{
    std::string text;
    for (const StyledCharacter& character : characters)
        engine::AppendUtf8(text, character.codePoint);
    return text;
}

// The defaults are picked so that a style is easy to recognise: size 36 differs from the sizes the
// cases set, and an alpha of 0.5 shows whether a tag's colour is multiplied by the label's own
// alpha or replaces it.
std::vector<StyledCharacter> Parse(std::string_view text, bool richText = true, bool upperCase = false)
{
    std::vector<StyledCharacter> out;
    engine::RichTextDefaults defaults;
    defaults.size = 36.0f;
    defaults.color = Color{1.0f, 1.0f, 1.0f, 0.5f};
    defaults.upperCase = upperCase;
    engine::ParseRichText(text, defaults, richText, out);
    return out;
}

// What #FF0000 must become under Parse's defaults: the tag's alpha of 1 times the label's 0.5. A
// change to the default alpha in Parse has to be made here and in Base as well.
const Color Red{1.0f, 0.0f, 0.0f, 0.5f};

// What one character of the result must be: its index, and the style it carries.
struct CharacterCheck
{
    // Counts characters of the shown text, not bytes of the source: in
    // "a<color=#FF0000>b</color>c" the b is at 1.
    std::size_t index;
    float size;
    Color color;
    bool bold;
    // In the same units as size, not in em.
    float verticalOffset;
};

struct TagCase
{
    const char* name;
    const char* text;
    bool richText;
    const char* shown;
    // May be empty, and then the case compares just the shown text. That suits the cases where a
    // rejected tag stays visible and the text alone proves it.
    std::vector<CharacterCheck> checks;
};

class RichTextTagTest : public ::testing::TestWithParam<TagCase>
{
};

TEST_P(RichTextTagTest, TagsStyleTheTextAndAnythingElseShowsAsWritten)
{
    const TagCase& c = GetParam();
    const auto characters = Parse(c.text, c.richText);
    EXPECT_EQ(Shown(characters), c.shown);
    for (const CharacterCheck& check : c.checks)
    {
        SCOPED_TRACE(testing::Message() << "character " << check.index);
        // An ASSERT rather than an EXPECT, since the next line indexes the vector and a parse that
        // came out too short would read past its end.
        ASSERT_LT(check.index, characters.size());
        const StyledCharacter& character = characters[check.index];
        EXPECT_FLOAT_EQ(character.size, check.size);
        EXPECT_EQ(character.color, check.color);
        EXPECT_EQ(character.bold, check.bold);
        // Compared with a tolerance because the offset is a product of two floats, such as 0.7
        // times 18.
        EXPECT_NEAR(character.verticalOffset, check.verticalOffset, 1e-4f);
    }
}

// The style of a character that no tag touched, equal to the default colour in Parse.
const Color Base{1.0f, 1.0f, 1.0f, 0.5f};

INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextTagTest,
    ::testing::Values(
        TagCase{"Plain", "Hello", true, "Hello", {{0, 36, Base, false, 0}, {4, 36, Base, false, 0}}},
        TagCase{"ColourForItsSpanTimesTheLabelsAlpha",
                "a<color=#FF0000>b</color>c",
                true,
                "abc",
                {{0, 36, Base, false, 0}, {1, 36, Red, false, 0}, {2, 36, Base, false, 0}}},
        TagCase{"ColourWithAlpha", "<color=#00FF0080>x", true, "x",
                {{0, 36, Color{0.0f, 1.0f, 0.0f, 128.0f / 255.0f * 0.5f}, false, 0}}},
        TagCase{"BoldAndSize", "<b>B</b><size=18>s</size>t", true, "Bst",
                {{0, 36, Base, true, 0}, {1, 18, Base, false, 0}, {2, 36, Base, false, 0}}},
        TagCase{"TheAmmoCounterFormat",
                "12 <size=18><voffset=0.7em>/ 30</voffset></size>",
                true,
                "12 / 30",
                {{0, 36, Base, false, 0}, {3, 18, Base, false, 12.6f}, {6, 18, Base, false, 12.6f}}},
        TagCase{"UnclosedTagsRunToTheEnd", "<b><color=#FF0000>to the end", true, "to the end",
                {{0, 36, Red, true, 0}, {9, 36, Red, true, 0}}},
        TagCase{"NamesInAnyCaseAndQuotedValues", "<COLOR=\"#ff0000\">z</Color>", true, "z", {{0, 36, Red, false, 0}}},
        TagCase{"UnknownTagIsText", "<i>x</i>", true, "<i>x</i>", {{3, 36, Base, false, 0}}},
        TagCase{"BadColourIsText", "<color=#12>x", true, "<color=#12>x", {}},
        TagCase{"BadSizeIsText", "<size=big>x<size=0>y<size=-3>", true, "<size=big>x<size=0>y<size=-3>", {}},
        TagCase{"BracketWithoutItsEndIsText", "a < b <b", true, "a < b <b", {{4, 36, Base, false, 0}}},
        TagCase{"TagStartInsideATagIsText", "<<b>x", true, "<x", {{1, 36, Base, true, 0}}},
        TagCase{"ClosingWithNothingOpenShowsNothing", "x</b>y</size>", true, "xy", {{1, 36, Base, false, 0}}},
        TagCase{"NoParseShowsTagsAsText", "<noparse><b>x</b></noparse>y", true, "<b>x</b>y",
                {{3, 36, Base, false, 0}}},
        TagCase{"UnclosedNoParseRunsToTheEnd", "<noparse><b>x", true, "<b>x", {}},
        TagCase{"RichTextOffShowsEverything", "<b>x</b>", false, "<b>x</b>", {{3, 36, Base, false, 0}}},
        TagCase{"BrokenBytesShowAsReplacements", "a\xFF" "b", true, "a\xEF\xBF\xBD" "b", {}}),
    [](const ::testing::TestParamInfo<TagCase>& testInfo) { return std::string(testInfo.param.name); });

// The sign ÷ (U+00F7) lies 0x20 above × (U+00D7), the same distance as é above É, so raising by a
// plain offset over that range would turn it into another sign.
TEST(RichText, UpperCaseStyleRaisesTheLettersButNotTheTags)
{
    const auto characters = Parse("<color=#FF0000>abc</color> \xC3\xA9t\xC3\xB7", true, true);
    EXPECT_EQ(Shown(characters), "ABC \xC3\x89T\xC3\xB7") << "é is raised, ÷ is no letter";
    EXPECT_EQ(characters[0].color, Red) << "the tag was read before the letters were raised";
}

// A round trip: whatever text goes through EscapeRichText must come out of the parser unchanged
// and in the default style. The samples include a closing noparse tag, an opening one and a lone
// bracket, which would break an escape that merely wrapped the text in noparse.
TEST(RichText, EscapedOutsideTextShowsExactlyAsWritten)
{
    for (const std::string outside :
         {"<color=#FF0000>boss</color>", "<size=500>huge", "a</noparse><b>b", "<noparse>", "plain", "x<"})
    {
        SCOPED_TRACE(outside);
        const auto characters = Parse(engine::EscapeRichText(outside));
        EXPECT_EQ(Shown(characters), outside);
        // The text alone would not reveal a tag that took effect, so size and weight are checked
        // on each character too.
        for (const StyledCharacter& character : characters)
        {
            EXPECT_FLOAT_EQ(character.size, 36.0f);
            EXPECT_FALSE(character.bold);
        }
    }
}

struct LayoutCase
{
    const char* name;
    const char* text;
    float wrapWidth; // 0: no wrap
    std::vector<std::string> lines;
    float width;
    float height;
};

class TextLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

// Headless metrics at size 20: every character 10 wide, lines 24 high.
TEST_P(TextLayoutTest, LinesBreakAtLineBreaksAndWrapAtSpacesOrInsideLongWords)
{
    const LayoutCase& c = GetParam();
    std::vector<StyledCharacter> characters;
    engine::RichTextDefaults defaults;
    defaults.size = 20.0f;
    engine::ParseRichText(c.text, defaults, true, characters);
    engine::TextLayout layout;
    const engine::HeadlessTextMetrics metrics;
    // The fourth argument turns wrapping on and the fifth is its width, so a case with width 0 is
    // laid out unwrapped instead of in a column of no width.
    layout.Build(characters, metrics, 20.0f, c.wrapWidth > 0.0f, c.wrapWidth);

    std::vector<std::string> lines;
    for (const engine::TextLine& line : layout.lines)
    {
        std::vector<StyledCharacter> onLine;
        // A line is a range into the layout's own characters. A space or line break that ended a
        // line is outside that range, so it does not appear in the expected strings.
        for (std::size_t i = line.first; i < line.first + line.count; ++i)
            onLine.push_back(layout.characters[i].character);
        lines.push_back(Shown(onLine));
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_FLOAT_EQ(layout.width, c.width);
    EXPECT_FLOAT_EQ(layout.height, c.height);
}

// Sizes follow from 10 by 24 per character at size 20. "Hello world" is 11 * 10 = 110 wide
// unwrapped; wrapped at 60 it is 50 wide, since the space at the break is not counted, and 2 * 24
// = 48 high. With a size 40 A, the first line is 20 + 10 = 30 wide and 48 high, and the second
// adds 24 for 72.
INSTANTIATE_TEST_SUITE_P(
    Layout, TextLayoutTest,
    ::testing::Values(LayoutCase{"OneLineWithoutWrap", "Hello world", 0, {"Hello world"}, 110, 24},
                      LayoutCase{"WrapsAtTheSpace", "Hello world", 60, {"Hello", "world"}, 50, 48},
                      LayoutCase{"ExactFitStaysOnOneLine", "abc", 30, {"abc"}, 30, 24},
                      LayoutCase{"ALongWordBreaksInside", "Hello", 30, {"Hel", "lo"}, 30, 48},
                      LayoutCase{"AWordMovedDownBreaksAgain", "a bcdefgh", 40, {"a", "bcde", "fgh"}, 40, 72},
                      LayoutCase{"TheOverflowingSpaceGoes", "abcd efg", 40, {"abcd", "efg"}, 40, 48},
                      LayoutCase{"LineBreaksMakeLinesEmptyOnesToo", "a\n\nb\n", 0, {"a", "", "b", ""}, 10, 96},
                      LayoutCase{"ALineIsAsHighAsItsLargestCharacter", "<size=40>A</size>b\nc", 0, {"Ab", "c"}, 30,
                                 72},
                      LayoutCase{"EmptyTextIsOneEmptyLine", "", 100, {""}, 0, 24}),
    [](const ::testing::TestParamInfo<LayoutCase>& testInfo) { return std::string(testInfo.param.name); });

} // namespace
