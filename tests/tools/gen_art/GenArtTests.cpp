/*
 * Checks the atlas painter from both ends: the atlases stored in the content folder, and small
 * recipes written inline. Recipe text goes through ReadAtlasRecipe with the colour presets, then
 * BuildAtlas turns the recipe into a JSON document and a texture. The stored atlases are loaded as
 * the game loads them and compared with their recipes, and one is rebuilt and compared byte for
 * byte. The last suite feeds in faulty recipes and checks that the error says where the fault is.
 * The content atlases must have been built before these tests run.
 */
#include "engine/content/Resources.h"
#include "engine/content/SpriteAtlas.h"
#include "engine/content/Texture.h"
#include "engine/render/Font.h"
#include "engine/render/RenderRegistration.h"
#include "tools/gen_art/ArtRecipe.h"

#include <nlohmann/json.hpp>

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::filesystem::path Content = std::filesystem::path(ZENTU_SOURCE_DIR) / "content";

// Opened in binary mode because the same helper reads PNG files, whose bytes must arrive unchanged
// for the comparison with a fresh encoding.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, engine::Color32> Presets()
{
    return tools::ReadColorPresets(ReadText(Content / "Definitions/Presets/Colors.json"));
}

// One face serves as both arguments of Load. Text layers are drawn from it, so the byte comparison
// below holds only with the same font file the build painted with.
std::unique_ptr<engine::Font> SpriteFont()
{
    constexpr const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return engine::Font::Load(bold, bold);
}

TEST(GenArt, EveryRecipedSpriteIsInTheAtlasTheBuildMadeAndTheGameReadsIt)
{
    // Created before the resources, so warnings and errors from registration and loading are
    // captured too and can be ruled out at the end.
    tests::CapturedLog log;
    engine::Resources resources(Content.string());
    engine::RegisterRenderAssets(resources);
    const auto presets = Presets();
    for (const char* name : {"Hud", "Menu"})
    {
        SCOPED_TRACE(name);
        const tools::RecipeRead read = tools::ReadAtlasRecipe(ReadText(Content / "Art/Recipes" / (std::string(name) + ".json")), presets);
        ASSERT_TRUE(read.recipe) << read.error;
        const auto atlas = resources.Load<engine::SpriteAtlas>(std::string("Art/Atlases/") + name);
        ASSERT_NE(atlas, nullptr) << "the build paints the atlases";
        ASSERT_NE(atlas->GetTexture(), nullptr);
        // Equal counts together with the lookup of each recipe sprite below rule out leftovers: a
        // sprite since removed from the recipe would make the atlas one larger.
        EXPECT_EQ(atlas->Sprites().size(), read.recipe->sprites.size());
        for (const tools::ArtSprite& sprite : read.recipe->sprites)
        {
            const engine::Sprite* found = atlas->Find(sprite.name);
            ASSERT_NE(found, nullptr) << sprite.name;
            EXPECT_EQ(found->NativeSize(), engine::Vector2(sprite.width, sprite.height)) << sprite.name;
            EXPECT_EQ(found->border, sprite.border) << sprite.name;
        }
    }
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty());
}

TEST(GenArt, TheSameRecipeGivesTheSameBytesAsTheBuildsRun)
{
    const auto presets = Presets();
    const tools::RecipeRead read = tools::ReadAtlasRecipe(ReadText(Content / "Art/Recipes/Hud.json"), presets);
    ASSERT_TRUE(read.recipe) << read.error;
    auto font = SpriteFont();
    ASSERT_NE(font, nullptr);
    const tools::BuiltAtlas built = tools::BuildAtlas(*read.recipe, font.get());
    // The document holds the sprites' places as well, so a change in packing order fails here even
    // when each picture is painted the same.
    EXPECT_EQ(built.document, ReadText(Content / "Art/Atlases/Hud.json"));
    // The comparison is made on encoded bytes, so a change in the PNG encoder's output fails it
    // just as a changed pixel does.
    const std::vector<std::uint8_t> png = engine::EncodePng(built.texture);
    const std::string shipped = ReadText(Content / "Art/Atlases/HudTexture.png");
    EXPECT_EQ(std::string(png.begin(), png.end()), shipped) << "the picture differs from the build's, byte for byte";
}

TEST(GenArt, LayersPaintOverEachOtherAndAnEraseCutsThrough)
{
    // The ring is a 40 by 40 red square. The circle, inset by 5, has radius 15 about (20, 20) and
    // cuts a hole there, and the blue band then covers the top 4 rows. The letter sprite has no
    // border and only a text layer.
    const std::string recipe = R"({"name": "Test", "texture": "Art/Atlases/TestTexture", "sprites": [
        {"name": "ring", "size": [40, 40], "border": 10, "layers": [
            {"shape": "rect", "color": "red"},
            {"shape": "circle", "erase": true, "inset": 5},
            {"shape": "rect", "box": [0, 0, 40, 4], "color": [0, 0, 255, 128]}]},
        {"name": "letter", "size": [32, 32], "layers": [{"shape": "text", "text": "I", "color": "white", "size": 28}]}]})";
    const tools::RecipeRead read = tools::ReadAtlasRecipe(recipe, Presets());
    ASSERT_TRUE(read.recipe) << read.error;
    auto font = SpriteFont();
    const tools::BuiltAtlas built = tools::BuildAtlas(*read.recipe, font.get());
    const auto atlas = nlohmann::json::parse(built.document);
    // Finds a sprite's corner in the atlas by name, since the document's order need not be the
    // recipe's and the packer chooses the places.
    const auto at = [&](const char* name) {
        for (const auto& sprite : atlas["sprites"])
        {
            if (sprite["name"] == name)
                return engine::Vector2(sprite["x"].get<float>(), sprite["y"].get<float>());
        }
        return engine::Vector2(-1.0f);
    };
    const engine::Vector2 ring = at("ring");
    // Takes coordinates within one sprite and adds its corner in the atlas, so the checks below
    // don't depend on where the packer put it.
    const auto pixel = [&](engine::Vector2 origin, int x, int y) {
        return built.texture.Pixel(static_cast<std::uint32_t>(origin.x) + x, static_cast<std::uint32_t>(origin.y) + y);
    };
    // Pixel (38, 38) is about 26 from the centre, well outside the erased radius of 15, and below
    // the blue band, so the plain red survives.
    EXPECT_EQ(pixel(ring, 38, 38), (engine::Color32{208, 39, 50, 255})) << "the preset red in the corner";
    EXPECT_EQ(pixel(ring, 20, 20).a, 0) << "the erased middle";
    // Row 1 lies inside the band and outside the circle, so blue at alpha 128 mixes with opaque
    // red: blue is 255 * 0.502 + 50 * 0.498, about 153, and red is 208 * 0.498, about 104. The
    // alpha stays 255. The tolerance of 2 leaves room for rounding.
    const engine::Color32 band = pixel(ring, 38, 1);
    EXPECT_EQ(band.a, 255);
    EXPECT_NEAR(band.b, 153, 2) << "the half-transparent blue over the red";
    EXPECT_NEAR(band.r, 104, 2);
    // Index 1 is the ring, though the recipe lists it first. Its single border number 10 is
    // written out for all four sides.
    EXPECT_EQ(atlas["sprites"][1]["border"], nlohmann::json::array({10.0, 10.0, 10.0, 10.0}));
    const engine::Vector2 letter = at("letter");
    EXPECT_EQ(pixel(letter, 16, 16), (engine::Color32{255, 255, 255, 255})) << "the letter's stem in the middle";
    // An "I" is narrow, so near the left edge of its 32 pixel sprite nothing is painted.
    EXPECT_EQ(pixel(letter, 2, 16).a, 0);
}

struct BadRecipe
{
    const char* name;
    const char* sprites;
    const char* expected; // in the message
};

// Each case supplies just the sprites array; the test wraps it in a valid atlas header, so the
// fault can only come from that array.
class GenArtBadRecipe : public ::testing::TestWithParam<BadRecipe>
{
};

TEST_P(GenArtBadRecipe, IsRefusedNamingTheSpriteAndTheMember)
{
    const std::string recipe =
        std::string(R"({"name": "Test", "texture": "Art/Atlases/TestTexture", "sprites": )") + GetParam().sprites + "}";
    const tools::RecipeRead read = tools::ReadAtlasRecipe(recipe, Presets());
    EXPECT_FALSE(read.recipe);
    EXPECT_NE(read.error.find(GetParam().expected), std::string::npos) << read.error;
}

// Sprite faults are named by a path such as Test.a.layers[0].color: atlas, sprite, then member.
// The border case has 5 on each side, so 5 + 5 = 10 is more than the 8 pixels of the sprite. The
// lambda turns each name into a test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, GenArtBadRecipe,
    ::testing::Values(
        BadRecipe{"UnknownColour", R"([{"name": "a", "size": [4, 4], "layers": [{"shape": "rect", "color": "mauve"}]}])",
                  "Test.a.layers[0].color"},
        BadRecipe{"UnknownShape", R"([{"name": "a", "size": [4, 4], "layers": [{"shape": "blob"}]}])", "blob"},
        BadRecipe{"NoSize", R"([{"name": "a", "layers": []}])", "Test.a: \"size\""},
        BadRecipe{"HugeSprite", R"([{"name": "a", "size": [90000, 4], "layers": []}])", "\"size\""},
        BadRecipe{"BorderWiderThanTheSprite", R"([{"name": "a", "size": [8, 8], "border": 5, "layers": []}])",
                  "\"border\""},
        BadRecipe{"RepeatedName",
                  R"([{"name": "a", "size": [4, 4], "layers": []}, {"name": "a", "size": [4, 4], "layers": []}])",
                  "a second sprite"},
        BadRecipe{"ShortPolygon",
                  R"([{"name": "a", "size": [4, 4], "layers": [{"shape": "polygon", "points": [[0, 0]]}]}])",
                  "Test.a.layers[0]"}),
    [](const ::testing::TestParamInfo<BadRecipe>& testInfo) { return std::string(testInfo.param.name); });

} // namespace
