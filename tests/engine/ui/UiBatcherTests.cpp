/*
 * Checks how the interface's graphics are gathered into draw batches. Each test builds a canvas
 * tree, and Collect lays it out and returns the draw list, whose batches, indices and vertices are
 * then inspected. Icons carry a texture from a shared atlas and plain boxes carry none, so the two
 * kinds cannot share a batch and a batch's texture tells which kind it holds. Positions and
 * colours on the vertices identify single graphics where the texture is not enough.
 */
#include "engine/content/SpriteAtlas.h"
#include "engine/content/Texture.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"

#include "tests/engine/ui/UiTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// A white 64 by 64 texture with one sprite on a quarter of it: 32 of 64 pixels each way, hence
// texture coordinates from 0 to 0.5.
std::shared_ptr<engine::SpriteAtlas> MakeAtlas()
{
    auto texture = std::make_shared<engine::Texture>(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255));
    engine::Sprite icon;
    icon.name = "icon";
    icon.rect = {0, 0, 32, 32};
    icon.uv = {0.0f, 0.0f, 0.5f, 0.5f};
    return std::make_shared<engine::SpriteAtlas>(texture, std::vector<engine::Sprite>{icon});
}

// The overlay's batches, with the screen-space extent of each batch's first triangle's first vertex for telling
// them apart.
class UiBatching : public ::testing::Test
{
protected:
    // Lays the canvases out first because these tests run no frame that would do it, and the
    // vertices are taken from the laid-out rectangles. The size passed is the screen that graphics
    // are culled against.
    engine::UiDrawList Collect()
    {
        m_Ui.Ui().LayOutCanvases();
        engine::UiDrawList list;
        m_Ui.Ui().CollectUi(nullptr, Vector2(1280.0f, 720.0f), list);
        return list;
    }

    // Where a batch's first vertex is: the lower-left corner of the first graphic in it.
    static Vector2 FirstCorner(const engine::UiDrawList& list, std::size_t batch)
    {
        // Two steps: firstIndex is a place in the index list, and the number found there is a
        // place in the vertex list. Using firstIndex directly on the vertices would be wrong,
        // since a rectangle has 6 indices but 4 vertices.
        return list.vertices[list.indices[list.batches[batch].firstIndex]].position;
    }

    engine::Image& Icon(engine::GameObject& parent, const std::string& name, Vector2 min, Vector2 max)
    {
        auto& image = tests::UiTestScene::MakeImage(parent, name, min, max);
        image.SetSprite(m_Atlas, "icon");
        return image;
    }
    engine::Image& Plain(engine::GameObject& parent, const std::string& name, Vector2 min, Vector2 max)
    {
        return tests::UiTestScene::MakeImage(parent, name, min, max);
    }

    tests::UiTestScene m_Ui;
    // One atlas for the whole test, because icons can join a batch only if they share a texture.
    std::shared_ptr<engine::SpriteAtlas> m_Atlas = MakeAtlas();
};

// E covers 100 to 200, F 150 to 250 and G 220 to 300, so F overlaps both while G and E stay apart.
// F may go after E in the plain batch, but G may not go back into the first icon batch, as F would
// then cover it.
TEST_F(UiBatching, GraphicsOfOneKindJoinOneBatchUnlessAnotherIsDrawnBetweenWhereTheyOverlap)
{
    engine::GameObject& root = m_Ui.MakeCanvas().Owner();
    // Apart: icon, plain, icon, plain side by side. Over each other: an icon, a plain box over it, an icon over that.
    Icon(root, "A", {0, 0}, {10, 10});
    Plain(root, "B", {20, 0}, {30, 10});
    Icon(root, "C", {40, 0}, {50, 10});
    Plain(root, "D", {60, 0}, {70, 10});
    Icon(root, "E", {100, 100}, {200, 200});
    Plain(root, "F", {150, 150}, {250, 250});
    Icon(root, "G", {220, 220}, {300, 300});
    const engine::UiDrawList list = Collect();

    // A, C and E together, then B, D and F, then G, which must stay over F.
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_NE(list.batches[0].texture.texture, nullptr);
    // Three rectangles of two triangles each, so 18 indices.
    EXPECT_EQ(list.batches[0].indexCount, 3u * 6u);
    EXPECT_EQ(list.batches[1].texture.texture, nullptr) << "the plain boxes draw white";
    EXPECT_EQ(list.batches[1].indexCount, 3u * 6u);
    EXPECT_EQ(FirstCorner(list, 2), Vector2(220.0f, 220.0f)) << "the icon over the plain box was drawn under it";
}

// The front canvas is made first, so drawing in creation order would fail. The expected order is
// 0, 5, 10, where the 10 belongs to a canvas nested under the one that sorts at 0.
TEST_F(UiBatching, CanvasesDrawInSortOrderAndANestedOverrideAtItsOwn)
{
    engine::GameObject& front = m_Ui.MakeCanvas("Front", 5).Owner();
    engine::GameObject& back = m_Ui.MakeCanvas("Back", 0).Owner();
    // The same spot on every canvas, alternating kinds so nothing may join.
    Icon(front, "OnFront", {0, 0}, {10, 10});
    Plain(back, "OnBack", {0, 0}, {10, 10});
    engine::GameObject& nested = tests::UiTestScene::MakeRect(back, "Nested", {0, 0}, {10, 10}).Owner();
    auto& over = nested.AddComponent<engine::Canvas>();
    // Without this flag the nested canvas would not use a sort order of its own.
    over.overrideSorting = true;
    over.sortOrder = 10;
    // Coloured green because the back box is untextured too, and the texture could not tell the
    // two apart.
    Plain(nested, "OnNested", {0, 0}, {10, 10}).SetColor(engine::Color{0.0f, 1.0f, 0.0f, 1.0f});
    const engine::UiDrawList list = Collect();

    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.batches[0].texture.texture, nullptr) << "the back canvas (order 0) first";
    EXPECT_NE(list.batches[1].texture.texture, nullptr) << "then the front canvas (order 5)";
    EXPECT_EQ(list.vertices[list.indices[list.batches[2].firstIndex]].color, (engine::Color32{0, 255, 0, 255}))
        << "the nested canvas that sorts at 10 last, though it is below the back canvas";
}

// Three graphics must survive out of nine. The others drop out for a group alpha of 0, a place
// outside the mask or the screen, a disabled component, an inactive object and a sprite that is
// not in the atlas.
TEST_F(UiBatching, GroupsFadeMasksClipAndHiddenThingsAreLeftOut)
{
    engine::GameObject& root = m_Ui.MakeCanvas().Owner();
    engine::GameObject& faded = tests::UiTestScene::MakeRect(root, "Faded", {0, 0}, {100, 100}).Owner();
    faded.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    Plain(faded, "Half", {0, 0}, {10, 10});
    engine::GameObject& own = tests::UiTestScene::MakeRect(faded, "Own", {0, 0}, {100, 100}).Owner();
    auto& ignoring = own.AddComponent<engine::CanvasGroup>();
    ignoring.alpha = 0.25f;
    // Makes the group's alpha stand alone: 0.25 and not 0.5 * 0.25 = 0.125.
    ignoring.ignoreParentGroups = true;
    Plain(own, "Quarter", {20, 0}, {30, 10});
    engine::GameObject& gone = tests::UiTestScene::MakeRect(root, "Gone", {0, 0}, {100, 100}).Owner();
    gone.AddComponent<engine::CanvasGroup>().alpha = 0.0f;
    Plain(gone, "Invisible", {40, 0}, {50, 10});

    engine::GameObject& viewport = tests::UiTestScene::MakeRect(root, "Viewport", {500, 500}, {600, 600}).Owner();
    viewport.AddComponent<engine::RectMask>();
    // Reaches from 500 to 700 across a mask that ends at 600, so it is kept and left to the
    // batch's clip rectangle to cut.
    Plain(viewport, "Inside", {0, 0}, {200, 50});
    // Placed relative to the viewport, so it starts at y = 800, above the mask's top at 600.
    Plain(viewport, "ScrolledAway", {0, 300}, {100, 350});
    Plain(root, "Disabled", {700, 0}, {710, 10}).SetEnabled(false);
    Plain(root, "Inactive", {720, 0}, {730, 10}).Owner().SetActive(false);
    Plain(root, "OffScreen", {2000, 0}, {2010, 10});
    // Has to exist before the missing sprite is asked for, or the error would not be captured.
    tests::CapturedLog log;
    auto& missing = Icon(root, "Missing", {740, 0}, {750, 10});
    missing.SetSprite(m_Atlas, "no-such-sprite");
    const engine::UiDrawList list = Collect();

    std::vector<int> alphas;
    // Steps by 4 to read one vertex per rectangle. The alphas are 0.5 * 255 = 127.5, rounded to
    // 128, and 0.25 * 255 = 63.75, rounded to 64.
    for (std::size_t i = 0; i < list.vertices.size(); i += 4)
        alphas.push_back(list.vertices[i].color.a);
    EXPECT_EQ(alphas, (std::vector<int>{128, 64, 255})) << "the half, the quarter and the masked box, nothing else";
    // Half and Quarter share a batch although their alphas differ, since the alpha is on the
    // vertices. The masked box needs a second batch because a clip rectangle belongs to a whole
    // batch.
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_FALSE(list.batches[0].clip.has_value());
    ASSERT_TRUE(list.batches[1].clip.has_value()) << "below the mask";
    EXPECT_FLOAT_EQ(list.batches[1].clip->XMin(), 500.0f);
    EXPECT_FLOAT_EQ(list.batches[1].clip->YMax(), 600.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no-such-sprite"));
}

TEST_F(UiBatching, WithoutAFontThatDrawsLabelsAreLeftOutRatherThanDrawnAsBoxes)
{
    engine::GameObject& root = m_Ui.MakeCanvas().Owner();
    Icon(root, "Icon", {0, 0}, {10, 10});
    auto& label = tests::UiTestScene::MakeRect(root, "Label", {0, 20}, {200, 60}).Owner().AddComponent<engine::Label>();
    label.SetText("Hello");
    // Shows that the label is not empty in itself, so its absence below comes from the collecting
    // and not from a mesh without vertices.
    ASSERT_GT(label.Mesh().VertexCount(), 0u) << "the headless metrics still lay the label out";
    const engine::UiDrawList list = Collect();

    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.vertices.size(), 4u) << "only the icon";
}

// The three icons share a texture and do not overlap, so the material alone can split them. The
// third joins the first across the grey one, giving 2 * 6 = 12 indices.
TEST_F(UiBatching, TheGreyscaleMaterialDrawsInABatchOfItsOwnAndOtherMaterialsAsTheDefault)
{
    engine::GameObject& root = m_Ui.MakeCanvas().Owner();
    const auto material = [](const char* shader) {
        return std::make_shared<engine::Material>(std::make_shared<engine::Shader>(shader), shader);
    };
    Icon(root, "Plain", {0, 0}, {10, 10});
    Icon(root, "Grey", {20, 0}, {30, 10}).material = material("UI/Greyscale");
    Icon(root, "Default", {40, 0}, {50, 10}).material = material("UI/Default");
    const engine::UiDrawList list = Collect();

    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].material, engine::UiMaterialKind::Default);
    EXPECT_EQ(list.batches[0].indexCount, 12u) << "the plain icon and the one on the default material";
    EXPECT_EQ(list.batches[1].material, engine::UiMaterialKind::Greyscale);
}

} // namespace
