/*
 * Checks the image and rect helpers by their numbers rather than by pixels: the slanted fill mesh,
 * the size that covers the screen, the sibling move and the sizes fitted to a bound. The image
 * tests share a canvas and an atlas through ImageHelpersTest, and MakeBar gives them a filled bar
 * whose mesh can be read as soon as its fields are set, without running a frame. The stretch tests
 * do need Start, with the screen, anchors and sprite set beforehand. The sibling and fitting tests
 * use a bare scene without a canvas.
 */
#include "gui/layout/CUtilities.h"
#include "gui/layout/GUICustomImageStretch.h"
#include "gui/layout/ImageFillAngleEnds.h"
#include "gui/layout/RectTransformEx.h"

#include "engine/content/SpriteAtlas.h"
#include "engine/content/Texture.h"
#include "engine/object/Transform.h"

#include "tests/engine/ui/UiTestScene.h"
#include "tests/gui/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// A 256 x 256 atlas with a bar of 128 x 16 pixels at (64, 32) and a backdrop of 200 x 250.
std::shared_ptr<engine::SpriteAtlas> MakeAtlas()
{
    // Four bytes a pixel, all 255. The content does not matter, since the tests compare sizes,
    // positions and texture coordinates.
    auto texture = std::make_shared<engine::Texture>(256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 255));
    // Texture coordinates are the pixel rectangle divided by the atlas side of 256: the bar starts
    // at (0.25, 0.125) and spans 0.5 x 0.0625.
    const auto sprite = [](std::string name, engine::Rect rect) {
        engine::Sprite made;
        made.name = std::move(name);
        made.rect = rect;
        made.uv = engine::Rect{rect.x / 256.0f, rect.y / 256.0f, rect.width / 256.0f, rect.height / 256.0f};
        return made;
    };
    return std::make_shared<engine::SpriteAtlas>(
        texture, std::vector<engine::Sprite>{sprite("bar", {64, 32, 128, 16}), sprite("backdrop", {0, 0, 200, 250})});
}

class ImageHelpersTest : public ::testing::Test
{
protected:
    ImageHelpersTest() { m_Canvas = &m_Ui.MakeCanvas(); }

    // A filled bar whose rect runs from (0, 0) to size in its own space.
    template <typename ImageKind>
    ImageKind& MakeBar(Vector2 size, engine::FillMethod method, int origin, float amount)
    {
        // The pivot moves to the lower-left corner because vertex positions are measured from it.
        // With a centred pivot, a bar of 100 x 10 would run from -50 to 50 and the expected
        // corners would not fit.
        auto& rect = tests::AddFixedChild(m_Canvas->Owner(), "Bar", size, Vector2(0.5f));
        rect.SetPivot(Vector2(0.0f));
        auto& image = rect.Owner().AddComponent<ImageKind>();
        image.SetSprite(m_Atlas, "bar");
        image.SetType(engine::ImageType::Filled);
        image.SetFill(method, origin);
        image.SetFillAmount(amount);
        return image;
    }

    tests::UiTestScene m_Ui;
    engine::Canvas* m_Canvas = nullptr;
    // Shared by the bars and backdrops of one test, so a slanted bar and the plain image it is
    // compared with use the same sprite.
    std::shared_ptr<engine::SpriteAtlas> m_Atlas = MakeAtlas();
};

// The bar's texture rectangle.
constexpr float U0 = 64.0f / 256.0f;
// The right edge in pixels, 64 + 128 = 192, over the atlas width.
constexpr float U1 = 192.0f / 256.0f;
constexpr float V0 = 32.0f / 256.0f;
constexpr float V1 = 48.0f / 256.0f;
// The bar's extent in texture space, so that U0 + 0.6f * U is the point 60 percent along the bar.
constexpr float U = U1 - U0;
constexpr float V = V1 - V0;

struct SlantCase
{
    const char* name;
    engine::FillMethod method;
    int origin;
    // The slant as a share of the bar's length, not in degrees: 0.2 on a length of 100 shifts one
    // long edge by 20 against the other. The sign chooses which way it leans.
    float endAngle;
    float amount;
    Vector2 size;
    // Clockwise from the bottom-left, the same order as the mesh's vertices, so one index serves
    // for corners, uvs and vertices.
    std::array<Vector2, 4> corners; // bottom-left, top-left, top-right, bottom-right
    std::array<Vector2, 4> uvs;
};

class SlantedFillTest : public ImageHelpersTest, public ::testing::WithParamInterface<SlantCase>
{
};

// The fill is one quad whose ends are parallel to the slant. The texture coordinates have to move
// with the corners, or the sprite would look squeezed instead of cut.
TEST_P(SlantedFillTest, TheFilledPartIsCutAlongTheSlant)
{
    const SlantCase& c = GetParam();
    auto& bar = MakeBar<zentu::ImageFillAngleEnds>(c.size, c.method, c.origin, c.amount);
    bar.m_EndAngle = c.endAngle;
    const engine::VertexHelper& mesh = bar.Mesh();

    ASSERT_EQ(mesh.VertexCount(), 4u);
    ASSERT_EQ(mesh.TriangleCount(), 2u);
    const std::vector<std::uint32_t> indices(mesh.Indices().begin(), mesh.Indices().end());
    // Two triangles sharing the diagonal from bottom-left to top-right, both wound clockwise.
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE("corner " + std::to_string(i));
        EXPECT_NEAR(mesh.Vertex(i).position.x, c.corners[i].x, 1e-3f);
        EXPECT_NEAR(mesh.Vertex(i).position.y, c.corners[i].y, 1e-3f);
        EXPECT_NEAR(mesh.Vertex(i).uv.x, c.uvs[i].x, 1e-5f);
        EXPECT_NEAR(mesh.Vertex(i).uv.y, c.uvs[i].y, 1e-5f);
    }
}

using Method = engine::FillMethod;
// The slant takes its share first and the amount fills the rest: for HalfFromTheLeft, (1 - 0.2) *
// 100 * 0.5 = 40. The bottom edge runs from 0 to 40 and the top edge, shifted by 20, from 20 to
// 60. QuarterFromTheTop fills (1 - 0.5) * 100 * 0.5 = 25: the left edge ends at 50 and the right
// at 100, so they begin at 25 and 75. Dividing by the bar's size gives the factors in the texture
// coordinates.
INSTANTIATE_TEST_SUITE_P(
    Fills, SlantedFillTest,
    ::testing::Values(SlantCase{"HalfFromTheLeft",
                                Method::Horizontal,
                                0,
                                0.2f,
                                0.5f,
                                {100, 10},
                                {{{0, 0}, {20, 10}, {60, 10}, {40, 0}}},
                                {{{U0, V0}, {U0 + 0.2f * U, V1}, {U0 + 0.6f * U, V1}, {U0 + 0.4f * U, V0}}}},
                      SlantCase{"FullFromTheBottom",
                                Method::Vertical,
                                0,
                                0.2f,
                                1.0f,
                                {10, 100},
                                {{{0, 0}, {0, 80}, {10, 100}, {10, 20}}},
                                {{{U0, V0}, {U0, V0 + 0.8f * V}, {U1, V1}, {U1, V0 + 0.2f * V}}}},
                      // Leaning the other way, filled from the right: the right end stays.
                      SlantCase{"HalfFromTheRightLeaningBack",
                                Method::Horizontal,
                                1,
                                -0.2f,
                                0.5f,
                                {100, 10},
                                {{{60, 0}, {40, 10}, {80, 10}, {100, 0}}},
                                {{{U0 + 0.6f * U, V0}, {U0 + 0.4f * U, V1}, {U0 + 0.8f * U, V1}, {U1, V0}}}},
                      SlantCase{"QuarterFromTheTop",
                                Method::Vertical,
                                1,
                                0.5f,
                                0.5f,
                                {10, 100},
                                {{{0, 25}, {0, 50}, {10, 100}, {10, 75}}},
                                {{{U0, V0 + 0.25f * V}, {U0, V0 + 0.5f * V}, {U1, V1}, {U1, V0 + 0.75f * V}}}},
                      // Without a slant it is the ordinary fill.
                      SlantCase{"StraightIsTheOrdinaryFill",
                                Method::Horizontal,
                                0,
                                0.0f,
                                0.25f,
                                {100, 10},
                                {{{0, 0}, {0, 10}, {25, 10}, {25, 0}}},
                                {{{U0, V0}, {U0, V1}, {U0 + 0.25f * U, V1}, {U0 + 0.25f * U, V0}}}}),
    [](const ::testing::TestParamInfo<SlantCase>& param) { return std::string(param.param.name); });

TEST_F(ImageHelpersTest, ANearlyEmptyBarDrawsNothingAndOtherFillsAreTheImagesOwn)
{
    // An amount of 0.0005 is above zero, yet it yields no vertices rather than a sliver.
    auto& bar = MakeBar<zentu::ImageFillAngleEnds>({100, 10}, Method::Horizontal, 0, 0.0005f);
    bar.m_EndAngle = 0.2f;
    EXPECT_EQ(bar.Mesh().VertexCount(), 0u);

    // A radial fill, and the slant switched off, both draw what the plain image draws.
    auto& plain = MakeBar<engine::Image>({100, 10}, Method::Radial90, 0, 0.3f);
    // The end angle of 0.2 is still set here, so equal meshes show that a radial fill ignores it.
    bar.SetFill(Method::Radial90, 0);
    bar.SetFillAmount(0.3f);
    const std::vector<engine::UIVertex> expected(plain.Mesh().Vertices().begin(), plain.Mesh().Vertices().end());
    // Two empty meshes would also compare equal, so the plain one has to contain something first.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::vector<engine::UIVertex>(bar.Mesh().Vertices().begin(), bar.Mesh().Vertices().end()), expected);

    // Both images return to a horizontal fill and keep the amount of 0.3. The end angle is also
    // still 0.2, so m_UseCustomEndAngle alone decides that the bar is cut straight.
    plain.SetFill(Method::Horizontal, 0);
    bar.SetFill(Method::Horizontal, 0);
    bar.m_UseCustomEndAngle = false;
    const std::vector<engine::UIVertex> straight(plain.Mesh().Vertices().begin(), plain.Mesh().Vertices().end());
    EXPECT_EQ(std::vector<engine::UIVertex>(bar.Mesh().Vertices().begin(), bar.Mesh().Vertices().end()), straight)
        << "switching the slant off is seen without another change";
}

// The fields are assigned directly and not through setters, so reading the mesh has to pick up the
// change. The first read leaves an unslanted mesh behind, which a later read must not return
// again.
TEST_F(ImageHelpersTest, ANewSlantOrFillIsDrawnAtTheNextRead)
{
    auto& bar = MakeBar<zentu::ImageFillAngleEnds>({100, 10}, Method::Horizontal, 0, 0.5f);
    EXPECT_NEAR(bar.Mesh().Vertex(1).position.x, 0.0f, 1e-4f);
    bar.m_EndAngle = 0.2f;
    EXPECT_NEAR(bar.Mesh().Vertex(1).position.x, 20.0f, 1e-4f);
    // A full bar's top edge ends at 20 + 0.8 * 100 = 100, the right end of the rect.
    bar.fillAmount = 1.0f;
    EXPECT_NEAR(bar.Mesh().Vertex(2).position.x, 100.0f, 1e-4f);
}

TEST_F(ImageHelpersTest, WithoutASpriteTheBarUsesItsRect)
{
    auto& bar = MakeBar<zentu::ImageFillAngleEnds>({100, 10}, Method::Horizontal, 0, 0.5f);
    // The sprite has to be cleared after MakeBar, which sets one. The top-right corner is the same
    // (60, 10) as in HalfFromTheLeft, so the shape depends on the rect and not on the sprite.
    bar.ClearSprite();
    bar.m_EndAngle = 0.2f;
    const engine::VertexHelper& mesh = bar.Mesh();
    ASSERT_EQ(mesh.VertexCount(), 4u);
    EXPECT_NEAR(mesh.Vertex(2).position.x, 60.0f, 1e-4f);
    EXPECT_NEAR(mesh.Vertex(2).position.y, 10.0f, 1e-4f);
}

struct StretchCase
{
    const char* name;
    const char* sprite;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 sizeDelta;
    // The size delta after Start. On an axis whose anchors differ, it has to equal the one given
    // in sizeDelta.
    Vector2 expected;
};

class ImageStretchTest : public ImageHelpersTest, public ::testing::WithParamInterface<StretchCase>
{
};

TEST_P(ImageStretchTest, AFixedAxisCoversTheScreen)
{
    const StretchCase& c = GetParam();
    // Narrower than the backdrop but taller, so the two axes take their size from different
    // sources.
    m_Ui.Ui().GetScreen().SetSize(160, 1000);
    auto& rect = m_Canvas->Owner().CreateChild("Backdrop").AddComponent<engine::RectTransform>();
    rect.SetAnchors(c.anchorMin, c.anchorMax);
    rect.SetSizeDelta(c.sizeDelta);
    auto& image = rect.Owner().AddComponent<engine::Image>();
    image.SetSprite(m_Atlas, c.sprite);
    rect.Owner().AddComponent<zentu::GUICustomImageStretch>();
    m_Ui.Scene().Start();
    EXPECT_EQ(rect.SizeDelta(), c.expected);
}

// A fixed axis gets the larger of the sprite's size and the screen's: max(200, 160) = 200 across
// and max(250, 1000) = 1000 down. The axes are treated separately, so the picture's proportions
// are not kept. A stretched axis keeps its delta, such as the -4 in StretchedAcross.
INSTANTIATE_TEST_SUITE_P(
    Axes, ImageStretchTest,
    ::testing::Values(
        // The backdrop is 200 x 250 on a screen of 160 x 1000.
        StretchCase{"BothFixed", "backdrop", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {200, 1000}},
        StretchCase{"StretchedAcross", "backdrop", {0.0f, 0.5f}, {1.0f, 0.5f}, {-4, 10}, {-4, 1000}},
        StretchCase{"StretchedDown", "backdrop", {0.5f, 0.0f}, {0.5f, 1.0f}, {10, 0}, {200, 0}},
        StretchCase{"NoSpriteLeavesItAlone", "", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {10, 10}}),
    [](const ::testing::TestParamInfo<StretchCase>& param) { return std::string(param.param.name); });

// The search climbs from the image past Inner, whose anchors coincide, to Full, whose anchors span
// its parent. It works without Start, as it needs nothing but the hierarchy and the anchors.
TEST_F(ImageHelpersTest, TheStretchedParentIsTheFirstRectFillingItsParent)
{
    auto& full = m_Canvas->Owner().CreateChild("Full").AddComponent<engine::RectTransform>();
    full.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    auto& inner = tests::AddFixedChild(full.Owner(), "Inner", Vector2(50.0f));
    auto& stretch = tests::AddFixedChild(inner.Owner(), "Image", Vector2(10.0f))
                        .Owner()
                        .AddComponent<zentu::GUICustomImageStretch>();
    EXPECT_EQ(stretch.GetStretchedParent(), &full);

    // Neither Loose nor its parent fills anything, and the parent has no rect, so the result is
    // null; callers have to expect that.
    engine::GameObject& plain = m_Ui.Scene().Spawn("World");
    auto& loose =
        tests::AddFixedChild(plain, "Loose", Vector2(10.0f)).Owner().AddComponent<zentu::GUICustomImageStretch>();
    EXPECT_EQ(loose.GetStretchedParent(), nullptr) << "the chain of rects ends at an object without one";
}

TEST(CUtilities, InsertSiblingBehindPutsTheObjectDirectlyBeforeTheReference)
{
    tests::TestScene scene;
    engine::GameObject& parent = scene.Spawn("Parent");
    std::vector<engine::GameObject*> children;
    for (const char* name : {"a", "b", "c", "d"})
        children.push_back(&parent.CreateChild(name));
    // Reads the names anew at each call. The children vector keeps its creation order, so
    // children[0] remains "a" wherever it has moved.
    const auto order = [&parent] {
        std::string names;
        for (std::size_t i = 0; i < parent.ChildCount(); ++i)
            names += parent.Child(i).Name();
        return names;
    };

    // Moving forward has a catch: taking "a" out shifts "c" from index 2 to 1, so "a" belongs at
    // 1. Using the old index 2 would put it after "c".
    zentu::CUtilities::InsertSiblingBehind(children[0]->GetTransform(), children[2]->GetTransform());
    EXPECT_EQ(order(), "bacd") << "moved forward";
    zentu::CUtilities::InsertSiblingBehind(children[3]->GetTransform(), children[1]->GetTransform());
    EXPECT_EQ(order(), "dbac") << "moved back";
    zentu::CUtilities::InsertSiblingBehind(children[1]->GetTransform(), children[0]->GetTransform());
    EXPECT_EQ(order(), "dbac") << "already directly before it";
}

struct FitCase
{
    const char* name;
    Vector2 sizeDelta;
    Vector2 bound;
    // The size scaled up or down until it just fits inside the bound.
    Vector2 match;
    // Like match, but a size already within the bound is not enlarged.
    Vector2 restrict;
};

class SizeFittingTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(SizeFittingTest, TheProportionsAreKept)
{
    const FitCase& c = GetParam();
    tests::TestScene scene;
    auto& rect = scene.Spawn("Picture").AddComponent<engine::RectTransform>();
    rect.SetSizeDelta(c.sizeDelta);
    // The first call must leave the rect as it is: had it stored 400 x 200 for
    // SmallerThanTheBound, the second call would no longer return 100 x 50.
    EXPECT_EQ(zentu::RectTransformEx::SizeDeltaToMatch(rect, c.bound.x, c.bound.y), c.match);
    EXPECT_EQ(zentu::RectTransformEx::SizeDeltaToRestrict(rect, c.bound.x, c.bound.y), c.restrict);
}

// The smaller ratio of bound to size decides: 100 x 50 in 400 x 400 gives min(4, 8) = 4, hence 400
// x 200, while 800 x 200 gives min(0.5, 2) = 0.5, hence 400 x 100. Restricting also caps the
// factor at 1.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeFittingTest,
                         ::testing::Values(FitCase{"SmallerThanTheBound", {100, 50}, {400, 400}, {400, 200}, {100, 50}},
                                           FitCase{
                                               "LargerThanTheBound", {800, 200}, {400, 400}, {400, 100}, {400, 100}},
                                           // Nothing scales a side of 0 to a bound: the bound comes back as it is.
                                           FitCase{"NoHeight", {100, 0}, {400, 300}, {400, 300}, {400, 300}}),
                         [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

} // namespace
