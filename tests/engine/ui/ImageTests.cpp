/*
 * Checks the triangles an image produces: how much of the rect they cover, how far they reach and
 * which texture points they carry. Each test sets the image's type, fill or sprite and then asks
 * for its mesh, which has to reflect the latest settings. Two helpers measure that mesh, one by
 * signed area and one by its outer bounds, because neither alone can tell a wrong shape from a
 * right one. Sprites come from a small atlas built in memory, so no content has to be loaded from
 * disk.
 */
#include "engine/ui/Image.h"

#include "engine/content/SpriteAtlas.h"
#include "engine/content/Texture.h"

#include "tests/engine/ui/UiTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// A 256 x 256 atlas with an icon of 64 x 32 and a 30 x 30 frame with a 10-pixel border all round.
std::shared_ptr<engine::SpriteAtlas> MakeAtlas()
{
    // Four bytes for each pixel, all 255; the tests read texture points, not colours out of the
    // texture.
    auto texture = std::make_shared<engine::Texture>(256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 255));
    const auto sprite = [](std::string name, engine::Rect rect, engine::Vector4 border) {
        engine::Sprite made;
        made.name = std::move(name);
        made.rect = rect;
        made.border = border;
        // Texture points are the pixel rect divided by the atlas size. The icon, 64 x 32, ends at
        // 0.25 and 0.125, the numbers the sprite test expects.
        made.uv = engine::Rect{rect.x / 256.0f, rect.y / 256.0f, rect.width / 256.0f, rect.height / 256.0f};
        return made;
    };
    return std::make_shared<engine::SpriteAtlas>(
        texture, std::vector<engine::Sprite>{sprite("icon", {0, 0, 64, 32}, engine::Vector4(0.0f)),
                                             sprite("frame", {64, 0, 30, 30}, engine::Vector4(10.0f))});
}

// The area the mesh's triangles cover, in the rect's units. Interface triangles turn clockwise on the screen (a
// quad joins bottom-left, top-left, top-right), so one turned the other way takes its area off.
float CoveredArea(const engine::VertexHelper& mesh)
{
    float area = 0.0f;
    const auto indices = mesh.Indices();
    // Takes the indices three at a time, and the bound leaves out an incomplete triangle at the
    // end.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const Vector2 a(mesh.Vertex(indices[i]).position);
        const Vector2 b(mesh.Vertex(indices[i + 1]).position);
        const Vector2 c(mesh.Vertex(indices[i + 2]).position);
        // The cross product is negative for a clockwise triangle, so subtracting adds its area.
        // For (0, 0), (0, 1), (1, 1) it is -1, which adds 0.5. Overlapping triangles count twice,
        // so a doubled quad shows up as too much area.
        area -= 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

// Starts inside out, with the minimum above the maximum, so that the first vertex sets both. With
// no vertices it stays that way and is not a usable rect.
struct Extent
{
    Vector2 min{1e9f};
    Vector2 max{-1e9f};
};

Extent ExtentOf(const engine::VertexHelper& mesh)
{
    Extent extent;
    for (const engine::UIVertex& vertex : mesh.Vertices())
    {
        extent.min = glm::min(extent.min, Vector2(vertex.position));
        extent.max = glm::max(extent.max, Vector2(vertex.position));
    }
    return extent;
}

// One row of the fill table. Rows with an amount of 0 leave the expected extent at its default,
// because the test returns before reading it.
struct FillCase
{
    const char* name;
    engine::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Extent expected; // of the filled part, in the rect's space: the rect runs from (-50, -25) to (50, 25)
};

class ImageFillTest : public ::testing::TestWithParam<FillCase>
{
};

// The rect is 100 x 50 with its pivot in the middle, so it runs from (-50, -25) to (50, 25).
TEST_P(ImageFillTest, AFilledImageCoversItsAmountFromItsOrigin)
{
    const FillCase& c = GetParam();
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    engine::Image& image = tests::UiTestScene::MakeImage(canvas.Owner(), "Fill", {0, 0}, {100, 50});
    // Mesh positions are measured from the pivot. In the middle, a fill that stops at half has its
    // edge at 0, which keeps the expected extents simple.
    image.Rect()->SetPivot(Vector2(0.5f));
    image.SetType(engine::ImageType::Filled);
    image.SetFill(c.method, c.origin, c.clockwise);
    image.SetFillAmount(c.amount);

    const engine::VertexHelper& mesh = image.Mesh();
    // The area catches what the extent cannot: a triangle covering half the rect can still touch
    // all four of its edges.
    EXPECT_NEAR(CoveredArea(mesh), 5000.0f * c.amount, 0.5f) << "the share of the rect filled";
    if (c.amount <= 0.0f)
    {
        EXPECT_EQ(mesh.VertexCount(), 0u) << "nothing drawn at 0";
        return;
    }
    // Reached only when something is drawn, so the extent has been set by real vertices.
    const Extent extent = ExtentOf(mesh);
    EXPECT_NEAR(extent.min.x, c.expected.min.x, 1e-3f);
    EXPECT_NEAR(extent.min.y, c.expected.min.y, 1e-3f);
    EXPECT_NEAR(extent.max.x, c.expected.max.x, 1e-3f);
    EXPECT_NEAR(extent.max.y, c.expected.max.y, 1e-3f);
    // Vertices made by cutting the rect must have their texture points cut in the same proportion:
    // an edge at x = 0 needs u = 0.5. Otherwise the picture would be squeezed into the filled part
    // instead of being cropped.
    for (const engine::UIVertex& vertex : mesh.Vertices())
    {
        // Without a sprite the texture points run 0..1 over the whole rect.
        EXPECT_NEAR(vertex.uv.x, (vertex.position.x + 50.0f) / 100.0f, 1e-4f);
        EXPECT_NEAR(vertex.uv.y, (vertex.position.y + 25.0f) / 50.0f, 1e-4f);
    }
}

using Method = engine::FillMethod;
const Extent Whole{{-50, -25}, {50, 25}};

// Horizontal origins are 0 for left and 1 for right; a full turn starts at the bottom for 0 and at
// the top for 2. Clockwise from the bottom goes up the left side first. The half turn around a
// corner has to reach the opposite corner: on a 100 x 50 rect that covers 2500, while a true 45
// degree line would leave only 1250. The radial rows keep to none, half and whole, where the
// covered area equals the amount.
INSTANTIATE_TEST_SUITE_P(
    Fill, ImageFillTest,
    ::testing::Values(
        FillCase{"HorizontalNothing", Method::Horizontal, 0, true, 0.0f, {}},
        FillCase{"HorizontalHalfFromTheLeft", Method::Horizontal, 0, true, 0.5f, {{-50, -25}, {0, 25}}},
        FillCase{"HorizontalHalfFromTheRight", Method::Horizontal, 1, true, 0.5f, {{0, -25}, {50, 25}}},
        FillCase{"HorizontalWhole", Method::Horizontal, 0, true, 1.0f, Whole},
        FillCase{"VerticalHalfFromTheTop", Method::Vertical, 1, true, 0.5f, {{-50, 0}, {50, 25}}},
        FillCase{"VerticalWhole", Method::Vertical, 0, true, 1.0f, Whole},
        FillCase{"Radial360Nothing", Method::Radial360, 0, true, 0.0f, {}},
        FillCase{"Radial360HalfClockwiseFromTheBottomIsTheLeftHalf", Method::Radial360, 0, true, 0.5f,
                 {{-50, -25}, {0, 25}}},
        FillCase{"Radial360HalfAnticlockwiseFromTheBottomIsTheRightHalf", Method::Radial360, 0, false, 0.5f,
                 {{0, -25}, {50, 25}}},
        FillCase{"Radial360HalfClockwiseFromTheTopIsTheRightHalf", Method::Radial360, 2, true, 0.5f,
                 {{0, -25}, {50, 25}}},
        FillCase{"Radial360Whole", Method::Radial360, 0, true, 1.0f, Whole},
        FillCase{"Radial180HalfFromTheBottomsMiddleIsTheLeftHalf", Method::Radial180, 0, true, 0.5f,
                 {{-50, -25}, {0, 25}}},
        FillCase{"Radial90HalfAroundTheBottomLeftIsTheUpperTriangle", Method::Radial90, 0, true, 0.5f,
                 {{-50, -25}, {50, 25}}},
        FillCase{"Radial90Whole", Method::Radial90, 3, false, 1.0f, Whole}),
    [](const ::testing::TestParamInfo<FillCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(ImageFill, TheRadialTurnAroundACornerSweepsFromOneEdgeToTheOther)
{
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    engine::Image& image = tests::UiTestScene::MakeImage(canvas.Owner(), "Fill", {0, 0}, {100, 100});
    image.SetType(engine::ImageType::Filled);
    image.SetFill(engine::FillMethod::Radial90, 0, true);
    // The rect is square with its pivot at the bottom-left corner, so its diagonal is simply x =
    // y. A sweep starting at the bottom edge would put a vertex near (100, 0) and fail.
    image.SetFillAmount(0.25f);
    // Clockwise from the left edge around the bottom-left corner: a quarter of the turn keeps to the top-left.
    for (const engine::UIVertex& vertex : image.Mesh().Vertices())
        EXPECT_LE(vertex.position.x, vertex.position.y + 1e-3f) << "above the diagonal";
}

TEST(ImageSprite, ASpriteItsAtlasLacksIsLoggedOnceAndDrawsNothing)
{
    // Captures the log for the whole test, so the error can be counted over several draws.
    tests::CapturedLog log;
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    engine::Image& image = tests::UiTestScene::MakeImage(canvas.Owner(), "Icon", {0, 0}, {100, 100});
    EXPECT_EQ(image.Mesh().VertexCount(), 4u) << "no sprite at all: the plain rectangle";

    image.SetSprite(MakeAtlas(), "zentu-menu-nope");
    EXPECT_EQ(image.Mesh().VertexCount(), 0u);
    // The new colour means the mesh is asked for again with the sprite still missing, which must
    // not log the name a second time.
    image.SetColor(engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(image.Mesh().VertexCount(), 0u);
    EXPECT_TRUE(image.IsSpriteMissing());
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u) << "one line for the name, however often drawn";
    EXPECT_TRUE(log.ContainsError("zentu-menu-nope"));

    // Only the name is given, so the atlas set before stays in use, and a name it does hold ends
    // the missing state.
    image.SetSprite("icon");
    const engine::VertexHelper& mesh = image.Mesh();
    ASSERT_EQ(mesh.VertexCount(), 4u);
    // A quad's vertices go bottom-left, top-left, top-right, so index 2 is the corner with the
    // largest texture point.
    EXPECT_NEAR(mesh.Vertex(2).uv.x, 0.25f, 1e-6f) << "the sprite's outer texture corner";
    EXPECT_NEAR(mesh.Vertex(2).uv.y, 0.125f, 1e-6f);
    // The colour set while the sprite was missing is kept; 0.5 x 255 is 127.5, which becomes 128.
    EXPECT_EQ(mesh.Vertex(0).color, (engine::Color32{128, 128, 128, 255}));
}

TEST(ImageSprite, NativeSizeGivesTheRectTheSpritesPixels)
{
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    engine::GameObject& object = canvas.Owner().CreateChild("Icon");
    auto& rect = object.AddComponent<engine::RectTransform>();
    // Spread anchors would tie the size to the parent's. Setting the native size has to bring them
    // together, so that the rect holds exactly 64 x 32.
    rect.SetAnchors(Vector2(0.2f, 0.2f), Vector2(0.8f, 0.8f));
    auto& image = object.AddComponent<engine::Image>();
    image.SetSprite(MakeAtlas(), "icon");
    image.SetNativeSize();
    EXPECT_EQ(rect.AnchorMax(), rect.AnchorMin());
    EXPECT_EQ(rect.Size(), Vector2(64.0f, 32.0f));

    image.SetSprite("missing-too");
    image.SetNativeSize();
    EXPECT_EQ(rect.Size(), Vector2(64.0f, 32.0f)) << "no sprite, no change";
}

TEST(ImageSprite, ASlicedImageKeepsItsBorderAndShrinksItOnlyWhereTheRectIsTooSmall)
{
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    engine::Image& image = tests::UiTestScene::MakeImage(canvas.Owner(), "Frame", {0, 0}, {200, 100});
    image.SetSprite(MakeAtlas(), "frame");
    image.SetType(engine::ImageType::Sliced);
    // Three columns by three rows, with four vertices for each piece and none shared between
    // neighbours.
    EXPECT_EQ(image.Mesh().VertexCount(), 9u * 4u);
    EXPECT_NEAR(CoveredArea(image.Mesh()), 200.0f * 100.0f, 1e-2f);
    std::vector<float> xs;
    for (const engine::UIVertex& vertex : image.Mesh().Vertices())
        xs.push_back(vertex.position.x);
    std::sort(xs.begin(), xs.end());
    // Sorting first brings equal values together so that the duplicates can be dropped, leaving
    // one entry for each vertical cut line.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 10.0f, 190.0f, 200.0f})) << "ten pixels of border each side";

    // A plain field with no setter call, yet the next request for the mesh has to take it into
    // account.
    image.fillCenter = false;
    EXPECT_EQ(image.Mesh().VertexCount(), 8u * 4u) << "the middle left out";

    // The two side borders need 20 units and the rect has 10, so they are scaled by a half to 5
    // each. Unscaled, they would overlap and reach outside the rect.
    image.Rect()->SetSizeDelta(Vector2(10.0f, 100.0f));
    xs.clear();
    for (const engine::UIVertex& vertex : image.Mesh().Vertices())
        xs.push_back(vertex.position.x);
    EXPECT_LE(*std::max_element(xs.begin(), xs.end()), 10.0f) << "a narrow rect halves the border on each side";
}

} // namespace
