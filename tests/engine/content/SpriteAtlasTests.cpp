/*
 * Checks how a sprite atlas is read from JSON and cut from its texture. The fixture writes a 200 x
 * 100 texture, and its Load helper writes an atlas around a given sprite list and loads it through
 * a new Resources object. The tests then look up sprites by name and compare their values, or read
 * the captured log for sprites that were left out and for atlases that fail as a whole.
 */
#include "engine/content/SpriteAtlas.h"

#include "engine/content/Resources.h"

#include "tests/engine/content/BinaryTestFiles.h"
#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class SpriteAtlasTest : public ::testing::Test
{
protected:
    SpriteAtlasTest()
    {
        // Four bytes for each pixel: 200 * 100 * 4 = 80000, all 255. The size matters, as the
        // expected uvs and the message about the texture's edge are worked out from it.
        m_Content.Write("Art/Atlases/MenuTexture.png",
                        tests::PngBytes(200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 255)));
    }

    // Takes the sprite list as a JSON array and puts it into the atlas text unchanged. A test that
    // checks messages from loading has to create its CapturedLog before this call.
    std::shared_ptr<engine::SpriteAtlas> Load(const std::string& sprites)
    {
        m_Content.Write("Art/Atlases/Menu.json",
                        R"({"assetType": "SpriteAtlas", "texture": "Art/Atlases/MenuTexture", "sprites": )" + sprites +
                            "}");
        m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
        return m_Resources->Load<engine::SpriteAtlas>("Art/Atlases/Menu");
    }

    tests::ResourcesTestContent m_Content;
    std::unique_ptr<engine::Resources> m_Resources;
};

TEST_F(SpriteAtlasTest, SpritesByExactNameWithTheirRectBorderPivotAndUvs)
{
    tests::CapturedLog log;
    const auto atlas = Load(R"([
        {"name": "zentu-menu-hero-slot", "x": 20, "y": 10, "w": 100, "h": 80, "pivot": [0.5, 0], "border": [16, 8, 16, 8]},
        {"name": "zentu-menu-lock", "x": 150, "y": 0, "w": 40, "h": 48}])");
    ASSERT_NE(atlas, nullptr);
    EXPECT_FALSE(log.HasProblems());

    const engine::Sprite* slot = atlas->Find("zentu-menu-hero-slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->NativeSize(), engine::Vector2(100.0f, 80.0f));
    EXPECT_EQ(slot->border, engine::Vector4(16.0f, 8.0f, 16.0f, 8.0f));
    EXPECT_EQ(slot->pivot, engine::Vector2(0.5f, 0.0f));
    // The uvs are the pixel values divided by the texture's size: 20 / 200 and 10 / 100 for the
    // corner, 100 / 200 and 80 / 100 for width and height.
    EXPECT_FLOAT_EQ(slot->uv.x, 0.1f);
    EXPECT_FLOAT_EQ(slot->uv.y, 0.1f);
    EXPECT_FLOAT_EQ(slot->uv.width, 0.5f);
    EXPECT_FLOAT_EQ(slot->uv.height, 0.8f);
    EXPECT_EQ(atlas->Find("zentu-menu-lock")->pivot, engine::Vector2(0.5f)) << "the default pivot is the centre";
    EXPECT_EQ(atlas->GetTexture(), m_Resources->Load<engine::Texture>("Art/Atlases/MenuTexture"));
}

TEST_F(SpriteAtlasTest, MissingNameIsLoggedAndGivesNone)
{
    const auto atlas = Load(R"([{"name": "zentu-menu-lock", "x": 0, "y": 0, "w": 4, "h": 4}])");
    ASSERT_NE(atlas, nullptr);
    // Created after the load, so it holds only what the lookups log. Contains is checked first,
    // because Find is the one that logs an error. The two names differ only in the capital L.
    tests::CapturedLog log;
    EXPECT_FALSE(atlas->Contains("zentu-menu-Lock"));
    EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty()) << "Contains logged";
    EXPECT_EQ(atlas->Find("zentu-menu-Lock"), nullptr);
    EXPECT_TRUE(log.ContainsError("Sprite atlas 'Art/Atlases/Menu' has no sprite named 'zentu-menu-Lock'"));
}

TEST_F(SpriteAtlasTest, SpritesThatCannotBeCutAreLeftOutNamingThem)
{
    tests::CapturedLog log;
    // The first entry ends at 180 + 40 = 220, past the width of 200. The second has borders of 6 +
    // 6 = 12 on a width of 10.
    const auto atlas = Load(R"([
        {"name": "past-the-edge", "x": 180, "y": 0, "w": 40, "h": 10},
        {"name": "wide-border", "x": 0, "y": 0, "w": 10, "h": 10, "border": [6, 0, 6, 0]},
        {"name": "no-size", "x": 0, "y": 0},
        {"name": "bad-width", "x": 0, "y": 0, "w": -3, "h": 10},
        {"x": 0, "y": 0, "w": 3, "h": 3},
        {"name": "twice", "x": 0, "y": 0, "w": 3, "h": 3},
        {"name": "twice", "x": 5, "y": 5, "w": 3, "h": 3}])");
    ASSERT_NE(atlas, nullptr);
    // The index in each warning is the entry's place in the list above, counted from 0 and
    // including entries already left out.
    for (const char* warning : {"sprites[0]: sprite 'past-the-edge' is left out: its rectangle (180, 0, 40 x 10) "
                                "reaches past the texture's 200 x 100 pixels",
                                "sprites[1]: sprite 'wide-border' is left out: its border is wider",
                                "sprites[2]: sprite 'no-size' is left out: it has no size", "sprites[3].w",
                                "sprites[4].name: is missing", "sprites[6]: sprite 'twice' is named twice"})
        EXPECT_TRUE(log.ContainsWarning(warning)) << "no warning: " << warning;
    // Of seven entries only the first "twice" is left; one bad sprite does not fail the atlas.
    ASSERT_EQ(atlas->Sprites().size(), 1u);
    EXPECT_EQ(atlas->Find("twice")->rect.x, 0.0f) << "the first of two sprites of one name stays";
}

TEST_F(SpriteAtlasTest, AtlasWithoutItsTextureFailsToLoad)
{
    // The sprite list is valid and empty, which leaves the missing texture as the only reason to
    // fail.
    m_Content.Write("Art/Atlases/Lost.json",
                    R"({"assetType": "SpriteAtlas", "texture": "Art/Nowhere", "sprites": []})");
    m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
    tests::CapturedLog log;
    EXPECT_EQ(m_Resources->Load<engine::SpriteAtlas>("Art/Atlases/Lost"), nullptr);
    EXPECT_TRUE(log.ContainsError("it has no texture to cut its sprites from"));
}

} // namespace
