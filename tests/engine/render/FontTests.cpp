/*
 * Checks engine::Font with real typefaces, then the text layout built on it. The Font tests
 * compare measures across sizes and faces, and watch the atlas revision to see when a picture is
 * really rendered. The layout test hands font metrics to a UI scene and expects a label's width,
 * character positions and mesh to agree with the font's own numbers. The typefaces must be
 * installed on the machine, so each test asserts a non-null result before it uses the font.
 */
#include "engine/render/Font.h"
#include "engine/ui/FontTextMetrics.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextLayout.h"

#include "tests/engine/ui/UiTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{

// The caller owns the font. Null comes back when the regular face cannot be loaded, while a
// missing bold face still gives a font.
std::unique_ptr<engine::Font> DejaVu()
{
    return engine::Font::Load(engine::FontTextMetrics::DejaVuSans, engine::FontTextMetrics::DejaVuSansBold);
}

TEST(Font, MeasuresScaleWithTheSizeAndTheBoldFaceIsWider)
{
    const auto font = DejaVu();
    ASSERT_NE(font, nullptr) << "DejaVu Sans comes with fonts-dejavu-core";
    const float small = font->Advance(U'W', 10.0f, false);
    EXPECT_GT(small, 0.0f);
    EXPECT_FLOAT_EQ(font->Advance(U'W', 40.0f, false), small * 4.0f) << "unhinted measures are linear";
    EXPECT_GT(font->Advance(U'W', 10.0f, true), small) << "bold is the bold face";
    EXPECT_LT(font->Advance(U'i', 10.0f, false), small) << "a proportional face";
    EXPECT_GT(font->LineHeight(10.0f), font->Ascent(10.0f));
    EXPECT_GT(font->Ascent(10.0f), 5.0f);
}

TEST(Font, KerningPairsBringTheirLettersCloser)
{
    const auto font = DejaVu();
    ASSERT_NE(font, nullptr);
    // Asserted first, so a typeface without kerning is reported as that and not as a wrong pair
    // value below.
    ASSERT_TRUE(font->HasKerning());
    EXPECT_LT(font->Kerning(U'A', U'V', 36.0f, false), 0.0f);
    EXPECT_FLOAT_EQ(font->Kerning(U'A', U'V', 72.0f, false), 2.0f * font->Kerning(U'A', U'V', 36.0f, false));
}

TEST(Font, PicturesAreRenderedOnceIntoTheAtlasAndSpacesHaveNone)
{
    const auto font = DejaVu();
    ASSERT_NE(font, nullptr);
    const std::uint64_t before = font->Atlas().Revision();
    const engine::Font::Glyph* a = font->Picture(U'A', 32, false);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->size.x, 10.0f);
    EXPECT_GT(a->size.y, 15.0f);
    EXPECT_GT(font->Atlas().Revision(), before);
    const std::uint64_t once = font->Atlas().Revision();
    // A second request must hand back the same address and leave the revision alone. The pointer
    // is read again further down, so a glyph has to stay where it is while other pictures are
    // added.
    EXPECT_EQ(font->Picture(U'A', 32, false), a) << "the same picture is kept";
    EXPECT_EQ(font->Atlas().Revision(), once);
    EXPECT_NE(font->Picture(U'A', 33, false), a) << "another pixel size is another picture";
    // A space is a known glyph with an empty picture, so it is not null but has no width.
    const engine::Font::Glyph* space = font->Picture(U' ', 32, false);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->size.x, 0.0f);

    // The picture's coverage is in the atlas where its texture points say.
    const engine::GlyphAtlas& atlas = font->Atlas();
    int ink = 0;
    // Texture points run from 0 to 1: in an atlas 512 wide, a uv.x of 0.25 is column 128.
    const int x0 = static_cast<int>(a->uv.x * static_cast<float>(atlas.Width()));
    const int y0 = static_cast<int>(a->uv.y * static_cast<float>(atlas.Height()));
    for (int y = y0; y < y0 + static_cast<int>(a->size.y); ++y)
    {
        // Coverage is stored row by row, one value per texel; only texels more than half covered
        // count as ink.
        for (int x = x0; x < x0 + static_cast<int>(a->size.x); ++x)
            ink += atlas.Coverage()[static_cast<std::size_t>(y * atlas.Width() + x)] > 128 ? 1 : 0;
    }
    EXPECT_GT(ink, 50);
}

TEST(Font, AMissingTypefaceIsLoggedByItsPathAndAMissingBoldFaceFallsBack)
{
    tests::CapturedLog log;
    EXPECT_EQ(engine::Font::Load("/nowhere/Missing.ttf", engine::FontTextMetrics::DejaVuSansBold), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/nowhere/Missing.ttf"));

    const auto font = engine::Font::Load(engine::FontTextMetrics::DejaVuSans, "/nowhere/Bold.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(log.ContainsWarning("/nowhere/Bold.ttf"));
    EXPECT_FLOAT_EQ(font->Advance(U'W', 10.0f, true), font->Advance(U'W', 10.0f, false));
}

TEST(FontLayout, LabelsLayOutByTheFontsAdvancesAndKerning)
{
    tests::UiTestScene ui;
    auto metrics = engine::FontTextMetrics::LoadDejaVuSans();
    ASSERT_NE(metrics, nullptr);
    // Taken before the move below, which gives the metrics to the UI and leaves the local pointer
    // unusable.
    const engine::Font& font = metrics->GetFont();
    ui.Ui().SetTextMetrics(std::move(metrics));
    engine::GameObject& root = ui.MakeCanvas().Owner();
    auto& label = tests::UiTestScene::MakeRect(root, "Label", {0, 0}, {1000, 100}).Owner().AddComponent<engine::Label>();
    label.fontSize = 36.0f;
    label.SetText("AVA");

    const float a = font.Advance(U'A', 36.0f, false);
    const float v = font.Advance(U'V', 36.0f, false);
    // "AVA" has two pairs, AV and VA, and each adds its own kerning to the width.
    const float kerning = font.Kerning(U'A', U'V', 36.0f, false) + font.Kerning(U'V', U'A', 36.0f, false);
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 2.0f * a + v + kerning);
    EXPECT_LT(label.PreferredWidth(), 2.0f * a + v) << "kerning was not applied";
    const engine::TextLayout& layout = label.Layout();
    ASSERT_EQ(layout.characters.size(), 3u);
    EXPECT_FLOAT_EQ(layout.characters[1].x, a + font.Kerning(U'A', U'V', 36.0f, false));
    EXPECT_FLOAT_EQ(layout.lines[0].height, font.LineHeight(36.0f));

    // The mesh is the glyphs' pictures, not the cells: narrower than the advance for a letter with side bearings.
    const engine::VertexHelper& mesh = label.Mesh();
    // Three letters at four vertices each.
    ASSERT_EQ(mesh.VertexCount(), 12u);
    EXPECT_GT(mesh.Vertex(0).uv.x + mesh.Vertex(2).uv.x, 0.0f) << "texture points into the glyph atlas";
    EXPECT_TRUE(label.MainTexture().glyphs != nullptr);
}

} // namespace
