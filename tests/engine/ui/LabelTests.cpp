/*
 * Checks how a label measures, lays out and meshes rich text, using fixed headless metrics so that
 * sizes can be worked out by hand. Each test makes a label on a fresh canvas, changes its text or
 * public fields, and reads the results again. No explicit refresh is called: a read after a change
 * has to reflect it.
 */
#include "engine/ui/Label.h"

#include "tests/engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using engine::Vector2;

// Headless metrics: at size 20 every character is 10 wide and a line 24 high.
class LabelTest : public ::testing::Test
{
protected:
    // The label belongs to the canvas's objects in m_Ui, so the returned reference is good for as
    // long as the fixture lives.
    engine::Label& MakeLabel(Vector2 size, std::string text)
    {
        engine::Canvas& canvas = m_Ui.MakeCanvas();
        engine::RectTransform& rect = tests::UiTestScene::MakeRect(canvas.Owner(), "Label", {0, 0}, size);
        auto& label = rect.Owner().AddComponent<engine::Label>();
        label.fontSize = 20.0f;
        label.SetText(std::move(text));
        return label;
    }

    tests::UiTestScene m_Ui;
};

TEST_F(LabelTest, PreferredSizesMeasureTheTextUnwrappedAndWrappedAtAWidth)
{
    engine::Label& label = MakeLabel({60, 100}, "Hello world");
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 110.0f) << "on one line";
    // "Hello" and "world" are 50 wide each but 110 together with the space, so the text breaks
    // once: 2 x 24.
    EXPECT_FLOAT_EQ(label.PreferredHeight(), 48.0f) << "wrapped at its own 60 units: two lines";
    EXPECT_FLOAT_EQ(label.PreferredHeightAt("Hello world", 1000.0f), 24.0f);
    // Even "one two" needs 70, so each word gets its own line: 3 x 24.
    EXPECT_FLOAT_EQ(label.PreferredHeightAt("one two three", 50.0f), 72.0f);
    // Only the five letters of "Title" count, each 20 wide at size 40.
    EXPECT_FLOAT_EQ(label.PreferredWidth("<size=40>Title</size>"), 100.0f) << "tags count by what they show";

    label.wordWrap = false;
    EXPECT_FLOAT_EQ(label.PreferredHeight(), 24.0f) << "without wrap the text stays on its line";
    label.fontSize = 40.0f;
    // Eleven characters at 20 each; no call is made between the change and the read.
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 220.0f) << "a changed font size is seen at the next read";
}

TEST_F(LabelTest, TheLayoutFollowsTheAlignmentAndTheStyle)
{
    engine::Label& label = MakeLabel({200, 100}, "ab");
    label.alignment = engine::TextAlignment::Center;
    // A line's origin is its upper-left corner. Centred, x is (200 - 20) / 2 = 90 and y is (100 +
    // 24) / 2 = 62.
    const engine::TextLayout& layout = label.Layout();
    ASSERT_EQ(layout.lines.size(), 1u);
    // The rect's own space runs 0..200 by 0..100 (its pivot at the lower-left); the line is 20 wide and 24 high.
    EXPECT_EQ(label.LineOrigin(layout.lines[0]), Vector2(90.0f, 62.0f));

    label.alignment = engine::TextAlignment::BottomRight;
    // The line ends at the right edge, 200 - 20, and stands on the floor, so its top is at 24.
    EXPECT_EQ(label.LineOrigin(label.Layout().lines[0]), Vector2(180.0f, 24.0f));

    label.fontStyle = engine::FontStyle::UpperCase | engine::FontStyle::Bold;
    const engine::TextLayout& upper = label.Layout();
    // Upper case is applied in the layout; the text itself was set as "ab".
    EXPECT_EQ(upper.characters[0].character.codePoint, U'A');
    EXPECT_TRUE(upper.characters[1].character.bold);

    label.SetText("a b");
    // Two visible letters at four vertices each.
    EXPECT_EQ(label.Mesh().VertexCount(), 8u) << "a quad per visible character, none for the space";
}

TEST_F(LabelTest, AMalformedTagShowsAsTextAndOutsideTextIsShownAsWritten)
{
    engine::Label& label = MakeLabel({1000, 100}, "<color=#GG0000>x");
    // G is no hexadecimal digit, so the 15 characters of the tag are shown along with the x, at 10
    // each.
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 160.0f) << "all 16 characters show";

    label.SetText("Error: " + engine::EscapeRichText("<b>boss</b>"));
    // Seven characters of "Error: " and the eleven of the escaped text, tags included.
    EXPECT_EQ(label.Layout().characters.size(), 18u);
    for (const engine::PlacedCharacter& placed : label.Layout().characters)
        EXPECT_FALSE(placed.character.bold);
}

} // namespace
