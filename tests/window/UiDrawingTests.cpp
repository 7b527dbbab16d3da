// The interface drawn by the GL interface renderer in a real window (a virtual display under xvfb-run in ./test),
// read back from the screen at probe points.

#include "engine/content/SpriteAtlas.h"
#include "engine/content/Texture.h"
#include "engine/loop/Runtime.h"
#include "engine/loop/SdlBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/platform/IRenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRules.h"
#include "engine/render/GlUiRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FontTextMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UISystem.h"

#include "tests/support/CapturedLog.h"
#include "tests/window/PixelProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::Color;
using engine::Color32;
using engine::Vector2;

// Draws small interfaces into a 320 x 240 window through the runtime's own frame loop and compares
// single screen pixels with the colours expected there. The UiDrawing fixture opens the window,
// builds the runtime on it and puts an empty canvas in a scene; a test adds widgets to that
// canvas, runs frames and then probes. Widget rects and probes share one coordinate system, x to
// the right and y upward from the lower-left corner. A change reaches a probe after a further
// frame has been presented. ImmediateGuiDrawing reuses the fixture and feeds its calls through a
// component registered with the UI system.
constexpr int Width = 320;
constexpr int Height = 240;
constexpr Color Background{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color Green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color Blue{0.0f, 0.0f, 1.0f, 1.0f};

::testing::AssertionResult Near(const std::optional<Color32>& pixel, const Color& expected, int tolerance = 8)
{
    // The default of 8 steps in 255 leaves room for rounding in blending: red at half alpha over
    // black may come back as 127 or 128, and both pass.
    return tests::ShowsColor(pixel, expected, tolerance);
}

// A 64 x 32 atlas: "red" fills its left half; "frame" its right half, a 4-pixel green border round a blue middle.
std::shared_ptr<engine::SpriteAtlas> MakeAtlas()
{
    constexpr int W = 64;
    constexpr int H = 32;
    // Filled with 255 so that the alpha bytes are opaque from the start; the loop below writes
    // just the three colour bytes.
    std::vector<std::uint8_t> pixels(W * H * 4, 255);
    for (int y = 0; y < H; ++y)
    {
        for (int x = 0; x < W; ++x)
        {
            // Four bytes a pixel, row after row: pixel (33, 2) starts at byte (2 * 64 + 33) * 4 =
            // 644.
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * W + x) * 4)];
            // The column within the frame's half. It is negative in the red half, which makes
            // border true there as well, so the colour choice below has to test x < 32 first.
            const int fx = x - 32;
            const bool border = fx < 4 || fx >= 28 || y < 4 || y >= 28;
            const Color32 c = x < 32 ? Color32{255, 0, 0, 255} : border ? Color32{0, 255, 0, 255} : Color32{0, 0, 255, 255};
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    auto texture = std::make_shared<engine::Texture>(W, H, std::move(pixels));
    const auto sprite = [](std::string name, engine::Rect rect, engine::Vector4 border) {
        engine::Sprite made;
        made.name = std::move(name);
        made.rect = rect;
        made.border = border;
        // Texture coordinates are the pixel rect as a share of the atlas: the red sprite's {2, 2,
        // 28, 28} becomes {0.03125, 0.0625, 0.4375, 0.875}.
        made.uv = engine::Rect{rect.x / W, rect.y / H, rect.width / W, rect.height / H};
        return made;
    };
    // The red sprite keeps off its neighbour's edge, so filtering never reads the frame's green.
    return std::make_shared<engine::SpriteAtlas>(
        texture, std::vector<engine::Sprite>{sprite("red", {2, 2, 28, 28}, engine::Vector4(0.0f)),
                                             sprite("frame", {32, 0, 32, 32}, engine::Vector4(4.0f))});
}

// A window with the runtime the game makes and an overlay canvas over a black screen.
class UiDrawing : public ::testing::Test
{
protected:
    // The backend comes first because the runtime is built on a reference to it, and the scene
    // comes from the runtime's world. A skip or a failed assertion returns early and leaves the
    // later pointers null; GoogleTest then passes over the test body but still calls TearDown.
    void SetUp() override
    {
        if (!engine::SdlBackend::DisplayAvailable())
            GTEST_SKIP() << "no display";
        m_Backend = std::make_unique<engine::SdlBackend>(
            engine::WindowSettings{.title = "Zentu interface test", .width = Width, .height = Height});
        ASSERT_TRUE(m_Backend->IsOpen());
        m_Backend->RenderDevice().SetClearColor(Background);
        m_Runtime = std::make_unique<engine::Runtime>(*m_Backend);
        m_Scene = &m_Runtime->GetWorld().Scenes().CreateScene("UiDrawing");
        engine::GameObject& root = m_Scene->CreateObject("Canvas");
        root.AddComponent<engine::RectTransform>();
        canvas = &root.AddComponent<engine::Canvas>();
        atlas = MakeAtlas();
    }

    // The runtime may be null here when SetUp stopped early. It is shut down and destroyed before
    // the backend, whose window and device it uses.
    void TearDown() override
    {
        if (m_Runtime)
            m_Runtime->Shutdown();
        m_Runtime.reset();
        m_Backend.reset();
    }

    // A rect from min to max in the canvas's pixels.
    engine::GameObject& Box(engine::GameObject& parent, std::string name, Vector2 min, Vector2 max)
    {
        // With both anchors and the pivot at zero, the position is the rect's lower-left corner
        // and the size delta is its whole size: {100, 10} to {200, 70} gives 100 x 60. The corner
        // is measured from the parent, so under a parent at (10, 10) a child at (10, 10) starts at
        // (20, 20) on the screen.
        engine::GameObject& object = parent.CreateChild(std::move(name));
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.SetAnchors(Vector2(0.0f), Vector2(0.0f));
        rect.SetPivot(Vector2(0.0f));
        rect.SetAnchoredPosition(min);
        rect.SetSizeDelta(max - min);
        return object;
    }

    // Without a sprite name the image keeps no sprite and shows its colour alone, which is how the
    // radial fill is drawn. The returned reference lets a test set the type, fill or material
    // before the first frame.
    engine::Image& MakeImage(engine::GameObject& parent, std::string name, Vector2 min, Vector2 max,
                             std::string sprite = {})
    {
        auto& image = Box(parent, std::move(name), min, max).AddComponent<engine::Image>();
        if (!sprite.empty())
            image.SetSprite(atlas, sprite);
        return image;
    }

    // Probes read what was last presented, so this has to run between a change to the scene and
    // the check of its effect.
    void Frames(int count = 2)
    {
        for (int i = 0; i < count; ++i)
            m_Runtime->Loop().RunFrame();
    }

    // Gives no value when the pixel cannot be read, which Near reports as a failure rather than as
    // a wrong colour.
    std::optional<Color32> At(int x, int y) { return m_Backend->RenderDevice().ReadPresentedPixel(x, y); }

    // These accessors dereference without a check, so they are for test bodies, which run after
    // SetUp has built the runtime and the canvas.
    [[nodiscard]] engine::RenderSystem& Render() { return *m_Runtime->GetWorld().System<engine::RenderSystem>(); }
    [[nodiscard]] engine::UISystem& Ui() { return *m_Runtime->GetWorld().System<engine::UISystem>(); }
    [[nodiscard]] engine::GameObject& Root() { return canvas->Owner(); }

    std::unique_ptr<engine::SdlBackend> m_Backend;
    std::unique_ptr<engine::Runtime> m_Runtime;
    // The scene and the canvas belong to the runtime's world; these pointers must not be used once
    // TearDown has destroyed it.
    engine::Scene* m_Scene = nullptr;
    engine::Canvas* canvas = nullptr;
    std::shared_ptr<engine::SpriteAtlas> atlas;
};

TEST_F(UiDrawing, ImagesSlicedFramesAndRadialFillsShowWhereTheirRectsAre)
{
    MakeImage(Root(), "Simple", {10, 10}, {70, 70}, "red");
    // 100 x 60 from a 32 x 32 frame: the border stays 4 pixels wide, the middle stretches.
    auto& sliced = MakeImage(Root(), "Sliced", {100, 10}, {200, 70}, "frame");
    sliced.SetType(engine::ImageType::Sliced);
    // A quarter of a disc turned clockwise from the bottom: the bottom-left quarter of its rect.
    auto& radial = MakeImage(Root(), "Radial", {220, 10}, {300, 90});
    radial.SetColor(Color{1.0f, 1.0f, 0.0f, 1.0f});
    radial.SetType(engine::ImageType::Filled);
    // The rect spans 220..300 by 10..90, so its centre is (260, 50). A clockwise quarter from the
    // bottom covers the part left of and below that centre; a counter-clockwise one would cover
    // the part to the right, where (280, 30) is probed.
    radial.SetFill(engine::FillMethod::Radial360, 0, true);
    radial.SetFillAmount(0.25f);
    Frames();

    EXPECT_TRUE(Near(At(40, 40), Red)) << "the simple image";
    EXPECT_TRUE(Near(At(5, 40), Background)) << "outside the simple image";
    EXPECT_TRUE(Near(At(102, 40), Green)) << "the sliced frame's left border";
    // Eight pixels in from the left edge. Stretched along with the image, the border would be 4 *
    // 100 / 32 = 12.5 pixels wide and this point would be green.
    EXPECT_TRUE(Near(At(108, 40), Blue)) << "the sliced border was stretched with the middle";
    // The image ends at y = 70, so 67 lies inside the 4-pixel border at the top.
    EXPECT_TRUE(Near(At(150, 67), Green)) << "the sliced frame's top border";
    EXPECT_TRUE(Near(At(150, 40), Blue)) << "the sliced middle";
    EXPECT_TRUE(Near(At(240, 30), Color{1.0f, 1.0f, 0.0f, 1.0f})) << "inside the filled quarter";
    EXPECT_TRUE(Near(At(280, 70), Background)) << "the radial fill covers more than its amount";
    EXPECT_TRUE(Near(At(280, 30), Background)) << "the radial fill turned the wrong way";
}

TEST_F(UiDrawing, ALabelDrawsItsGlyphsInTheFontTheLayoutMeasured)
{
    auto& label = Box(Root(), "Label", {20, 100}, {300, 220}).AddComponent<engine::Label>();
    label.fontSize = 80.0f;
    label.SetColor(Green);
    label.SetText("\u2588 <color=#FF0000>\u2588</color>"); // full blocks: ink from the baseline up to the ascent
    Frames();

    const auto* metrics = dynamic_cast<const engine::FontTextMetrics*>(&Ui().TextMetrics());
    ASSERT_NE(metrics, nullptr) << "a window lays text out with the font it draws";
    const engine::TextLayout& layout = label.Layout();
    // The colour tags are markup and take no place in the layout: what remains is a block, a space
    // and a block.
    ASSERT_EQ(layout.characters.size(), 3u);
    const float block = metrics->Advance(U'\u2588', 80.0f, false);
    const float space = metrics->Advance(U' ', 80.0f, false);
    EXPECT_NE(block, 40.0f) << "the headless half-size advance";
    // Index 2 is the second block, so its x is the sum of the two advances before it. This ties
    // the layout to the same metrics the probes below are computed from.
    EXPECT_FLOAT_EQ(layout.characters[2].x, block + space) << "the layout places by the font's advances";

    // The first block's middle, and the second's, a block and a space further right.
    const int y = 220 - static_cast<int>(metrics->Ascent(80.0f) * 0.5f);
    // The box starts at x = 20 and ends at y = 220, and the first line hangs from its top. Half an
    // ascent below 220 is therefore the middle of a full block's ink.
    EXPECT_TRUE(Near(At(20 + static_cast<int>(block * 0.5f), y), Green)) << "the first glyph";
    // One block, one space and half of the second block: 1.5 blocks plus a space from the label's
    // left edge.
    EXPECT_TRUE(Near(At(20 + static_cast<int>(block * 1.5f + space), y), Red)) << "the coloured glyph";
    EXPECT_TRUE(Near(At(20 + static_cast<int>(block + space * 0.5f), y), Background)) << "the space between";
}

TEST_F(UiDrawing, GroupAlphaGreyscaleAndMasksChangeWhatIsDrawn)
{
    // The group's object has no graphic of its own; it passes its alpha to the child image, which
    // lands at 20..70 on the screen and so contains the probe at (35, 35).
    engine::GameObject& faded = Box(Root(), "Faded", {10, 10}, {60, 60});
    faded.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    MakeImage(faded, "Half", {10, 10}, {60, 60}, "red");

    auto greyscale = std::make_shared<engine::Material>(std::make_shared<engine::Shader>("UI/Greyscale"), "grey");
    MakeImage(Root(), "Grey", {80, 10}, {130, 60}, "red").material = greyscale;

    // A viewport of 40 x 40 showing part of an image four times its size.
    engine::GameObject& viewport = Box(Root(), "Viewport", {160, 10}, {200, 50});
    viewport.AddComponent<engine::RectMask>();
    // Relative to the viewport's corner at (160, 10), the content covers 120..280 by -30..130. The
    // probes at (210, 30) and (180, 60) are thus inside the image, and just the mask, ending at x
    // = 200 and y = 50, can keep them black.
    MakeImage(viewport, "Content", {-40, -40}, {120, 120}, "red");
    Frames();

    EXPECT_TRUE(Near(At(35, 35), Color{0.5f, 0.0f, 0.0f, 1.0f})) << "the canvas group's alpha";
    // 0.299 is the weight of red in the usual luminance sum 0.299 r + 0.587 g + 0.114 b, so pure
    // red turns into that grey in all three channels.
    EXPECT_TRUE(Near(At(105, 35), Color{0.299f, 0.299f, 0.299f, 1.0f})) << "the greyscale material";
    EXPECT_TRUE(Near(At(180, 30), Red)) << "inside the mask";
    EXPECT_TRUE(Near(At(210, 30), Background)) << "the mask let the content out on the right";
    EXPECT_TRUE(Near(At(180, 60), Background)) << "the mask let the content out at the top";
}

TEST_F(UiDrawing, ManyWidgetsOfOneAtlasAndOneFontTakeAFewDrawCalls)
{
    // Buttons of the atlas, each with a label over it, the labels between the images in draw order.
    for (int i = 0; i < 40; ++i)
    {
        // Eight to a row, 40 pixels apart: button 9 is in column 1 of row 1, at (40, 40). The row
        // uses integer division before the cast. Five rows of eight take 320 x 200, so the whole
        // grid fits the window, and the 36-pixel buttons do not overlap.
        const Vector2 at(static_cast<float>(i % 8) * 40.0f, static_cast<float>(i / 8) * 40.0f);
        auto& button = MakeImage(Root(), "Button" + std::to_string(i), at, at + Vector2(36.0f), "frame");
        button.SetType(engine::ImageType::Sliced);
        // As a child of its button, the label comes right after it in the tree, so images and
        // labels alternate over the whole canvas.
        auto& label = Box(button.Owner(), "Text", Vector2(0.0f), Vector2(36.0f)).AddComponent<engine::Label>();
        label.fontSize = 12.0f;
        label.SetText(std::to_string(i));
    }
    Frames();
    const engine::GlUiRenderer* gpu = Render().UiGpu();
    ASSERT_NE(gpu, nullptr);
    // Merging just neighbours in the alternating order could take up to 80 calls for the 40 images
    // and 40 labels. Staying within 3 needs images grouped with images and glyphs with glyphs,
    // which leaves the picture unchanged because the buttons do not overlap.
    EXPECT_LE(gpu->LastFrameStats().drawCalls, 3) << "the buttons and labels were not batched";
    EXPECT_GE(gpu->LastFrameStats().drawCalls, 2) << "one atlas and one font: two batches at least";
}

TEST_F(UiDrawing, AHudCanvasOnItsCameraIsDrawnOverTheWorldAndInTheScreenshot)
{
    engine::GameObject& eye = m_Scene->CreateObject("Main Camera");
    eye.SetTag(std::string(engine::Camera::MainCameraTag));
    auto& main = eye.AddComponent<engine::Camera>();
    engine::CameraRules::SetUpMainCamera(main);
    // Set after SetUpMainCamera, so that these values hold whatever that call writes to the
    // camera.
    main.clearFlags = engine::CameraClearFlags::SolidColor;
    main.backgroundColor = Blue;

    engine::GameObject& hudEye = m_Scene->CreateObject("HUD Camera");
    auto& hud = hudEye.AddComponent<engine::Camera>();
    engine::CameraRules::SetUpHudCamera(hud);
    // Takes the fixture's canvas out of overlay mode and hands it to the HUD camera. From here on
    // its being drawn depends on that camera and on the layer set on the root below.
    canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = engine::Handle<engine::Camera>(hud);
    canvas->planeDistance = 1.0f;
    Root().SetLayer(engine::CameraRules::HudLayer);
    MakeImage(Root(), "Health", {10, 10}, {110, 40}, "red");
    Frames();

    // The image spans 10..110 by 10..40 in screen pixels, with its middle at (60, 25): the canvas
    // keeps its pixel scale when a camera draws it.
    EXPECT_TRUE(Near(At(60, 25), Red)) << "the HUD's image over the main camera's picture";
    EXPECT_TRUE(Near(At(200, 150), Blue)) << "the main camera's clear colour around the HUD";

    // Off the HUD layer, the HUD camera does not draw the canvas.
    Root().SetLayer(0);
    Frames();
    EXPECT_TRUE(Near(At(60, 25), Blue)) << "a camera drew a canvas on a layer it does not see";
    // Back on the HUD layer and drawn again, so that the screenshot below has the image to show.
    Root().SetLayer(engine::CameraRules::HudLayer);
    Frames();

    tests::TempDir dir;
    const auto file = dir.Path() / "hud.png";
    ASSERT_TRUE(engine::SaveScreenshot(Render(), file));
    std::ifstream in(file, std::ios::binary);
    // Braces still choose the range constructor here, since stream iterators do not convert to
    // bytes, and they cannot be read as a function declaration.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto picture = engine::ReadPngTexture(engine::FileBytes{bytes.data(), bytes.size()});
    ASSERT_TRUE(picture.asset) << picture.error;
    // Compared exactly, as PNG is lossless. The row also checks the orientation: in a picture
    // saved upside down, (60, 25) would fall outside the image and be blue.
    EXPECT_EQ(picture.asset->Pixel(60, 25), (Color32{255, 0, 0, 255})) << "the HUD is in the screenshot";
}

} // namespace

namespace
{

TEST_F(UiDrawing, AResizedWindowRefitsTheCanvasesToItsNewSize)
{
    // An image held to the canvas's top-right corner.
    engine::GameObject& corner = Root().CreateChild("Corner");
    auto& rect = corner.AddComponent<engine::RectTransform>();
    // Anchored and pivoted at (1, 1) with a size of 20, the image covers 300..320 by 220..240 at
    // first and 380..400 by 280..300 once the window is 400 x 300.
    rect.SetAnchors(Vector2(1.0f), Vector2(1.0f));
    rect.SetPivot(Vector2(1.0f));
    rect.SetSizeDelta(Vector2(20.0f));
    corner.AddComponent<engine::Image>().SetSprite(atlas, "red");
    Frames();
    EXPECT_TRUE(Near(At(Width - 10, Height - 10), Red));

    m_Backend->SetWindowSize(400, 300);
    // The X server resizes in its own time, which on a busy machine can take longer than a few frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends at the new size or at the deadline, whichever comes first. The steady clock keeps the
    // wait from being changed by adjustments to the system time.
    while (m_Backend->RenderDevice().DrawableSize() != glm::ivec2(400, 300) &&
           std::chrono::steady_clock::now() < deadline)
    {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Separates a window that did not resize in time from a layout that did not follow, which the
    // probes below test.
    ASSERT_EQ(m_Backend->RenderDevice().DrawableSize(), glm::ivec2(400, 300)) << "the window did not resize";
    // The loop may stop as soon as the size is right; these frames lay out and present the canvas
    // at that size before it is probed.
    Frames();
    EXPECT_EQ(Ui().GetScreen().Width(), 400);
    EXPECT_EQ(Ui().GetScreen().Height(), 300);
    EXPECT_TRUE(Near(At(390, 290), Red)) << "the corner image did not follow the new corner";
    EXPECT_TRUE(Near(At(Width - 10, Height - 10), Background)) << "the image stayed at the old corner";
}

} // namespace

namespace
{

// A component that draws with the immediate-mode facade whatever its pass says.
struct ImmediateDrawer final : engine::Component, engine::IImmediateGuiDrawer
{
    // Has to be set before a frame runs, because calling an empty std::function throws
    // std::bad_function_call. Draw assigns it right after adding the component.
    std::function<void(engine::ImmediateGui&)> pass;

    // Registers this object by reference, and OnDisabled takes it off again. In a world without a
    // UI system both do nothing.
    void OnEnabled() override
    {
        if (auto* ui = engine::UISystem::Of(*this))
            ui->AddImmediateDrawer(*this);
    }
    void OnDisabled() override
    {
        if (auto* ui = engine::UISystem::Of(*this))
            ui->RemoveImmediateDrawer(*this);
    }
    void OnImmediateGui(engine::ImmediateGui& gui) override { pass(gui); }
};

class ImmediateGuiDrawing : public UiDrawing
{
protected:
    // The pass runs again in later frames, so whatever it captures must live as long as frames are
    // run. A second call would add another drawer beside the first, not replace it.
    void Draw(std::function<void(engine::ImmediateGui&)> pass)
    {
        m_Scene->CreateObject("Drawer").AddComponent<ImmediateDrawer>().pass = std::move(pass);
        Frames();
    }

    // Both textures are made while the fixture is constructed, before SetUp opens the window, so
    // making them cannot depend on a GL context.
    std::shared_ptr<engine::Texture> red = engine::ImmediateGui::SolidTexture(Red);
    std::shared_ptr<engine::Texture> blue = engine::ImmediateGui::SolidTexture(Blue);
};

TEST_F(ImmediateGuiDrawing, BoxesAndLabelsShowWhereTheirRectsAreInTheirColours)
{
    Draw([this](engine::ImmediateGui& gui) {
        gui.color = Color{1.0f, 1.0f, 1.0f, 0.5f};
        gui.Box(engine::Rect{10.0f, 10.0f, 60.0f, 40.0f}, red);
        // The tint stays in force for the calls that follow, so it is reset before the label is
        // drawn.
        gui.color = Color::White();
        gui.BeginArea(engine::Rect{100.0f, 20.0f, 200.0f, 200.0f}, engine::GuiStyle{});
        // A copy of the skin's style; the changes below leave the skin itself as it was.
        engine::GuiStyle label = gui.Skin().label;
        label.fontSize = 60;
        label.padding.left = 20.0f;
        label.textColor = Color{1.0f, 1.0f, 0.0f, 1.0f};
        // Text is drawn in the product of the two colours: yellow (1, 1, 0) times cyan (0, 1, 1)
        // leaves green (0, 1, 0), a colour neither has alone.
        gui.contentColor = Color{0.0f, 1.0f, 1.0f, 1.0f};
        gui.Label("\u2588", label); // a full block: ink from the baseline up to the ascent
        gui.EndArea();
    });

    EXPECT_TRUE(Near(At(40, 30), Color{0.5f, 0.0f, 0.0f, 1.0f})) << "the box's texture at half the tint's alpha";
    EXPECT_TRUE(Near(At(5, 30), Background)) << "left of the box";
    EXPECT_TRUE(Near(At(40, 55), Background)) << "above the box";

    const auto* metrics = dynamic_cast<const engine::FontTextMetrics*>(&Ui().TextMetrics());
    ASSERT_NE(metrics, nullptr);
    const float block = metrics->Advance(U'\u2588', 60.0f, false);
    // The block's middle: past the padding, half the ascent below the area's top.
    const int y = 220 - static_cast<int>(metrics->Ascent(60.0f) * 0.5f);
    // The area starts at x = 100 and the padding adds 20, so the glyph begins at 120. The probe at
    // 110 falls in the padding.
    EXPECT_TRUE(Near(At(120 + static_cast<int>(block * 0.5f), y), Green)) << "the text colour times the content colour";
    EXPECT_TRUE(Near(At(110, y), Background)) << "the text drawn into the padding";
    EXPECT_TRUE(Near(At(120 + static_cast<int>(block) + 10, y), Background)) << "right of the glyph";
}

TEST_F(ImmediateGuiDrawing, AScrollViewShowsItsContentOnlyInsideItsRect)
{
    Draw([this](engine::ImmediateGui& gui) {
        gui.BeginArea(engine::Rect{20.0f, 20.0f, 100.0f, 200.0f}, engine::GuiStyle{});
        (void)gui.Label("", gui.Skin().label, {0.0f, 40.0f}); // the view starts 40 below the area's top
        (void)gui.BeginScrollView(Vector2(0.0f), {0.0f, 60.0f});
        engine::GuiStyle button = gui.Skin().button;
        button.background = blue;
        // Each button is 50 high, from the view's top at 180 down: 130..180, 80..130, 30..80 and
        // -20..30. The view's lower edge at 120 cuts through the second, which is therefore probed
        // on both sides of the cut, at 125 and 110.
        for (int i = 0; i < 4; ++i)
            (void)gui.Button("", button, {0.0f, 50.0f});
        // Groups are closed in the reverse order of their opening: the view inside the area, then
        // the area.
        gui.EndScrollView();
        gui.EndArea();
    });
    // The view spans 120..180 upward; its four buttons would fill 180 down to -20.
    EXPECT_TRUE(Near(At(70, 170), Blue)) << "the first button";
    EXPECT_TRUE(Near(At(70, 125), Blue)) << "the second button, inside the view";
    EXPECT_TRUE(Near(At(70, 110), Background)) << "the second button drawn below the view";
    EXPECT_TRUE(Near(At(70, 60), Background)) << "the third button drawn below the view";
}

TEST_F(ImmediateGuiDrawing, TheCallsAreDrawnOverTheCanvases)
{
    // A high sort order, so that the box would lose if the immediate calls were merely sorted in
    // among the canvases at a lower order.
    canvas->sortOrder = 100;
    MakeImage(Root(), "Under", {100, 100}, {200, 200}, "red");
    Draw([this](engine::ImmediateGui& gui) { gui.Box(engine::Rect{120.0f, 120.0f, 60.0f, 60.0f}, blue); });
    EXPECT_TRUE(Near(At(150, 150), Blue)) << "the box under the canvas's image";
    EXPECT_TRUE(Near(At(110, 110), Red)) << "the canvas's image around the box";
}

TEST_F(ImmediateGuiDrawing, ManyButtonsAndLabelsTakeAFewDrawCalls)
{
    Draw([this](engine::ImmediateGui& gui) {
        engine::GuiStyle button = gui.Skin().button;
        button.background = blue;
        engine::GuiStyle label = gui.Skin().label;
        label.fontSize = 10;
        button.fontSize = 10;
        // Ten rows of four buttons and four labels make 80 widgets in alternating order. A row is
        // 4 * (30 + 40) = 280 wide and ten rows are 200 high, so they fit the window.
        for (int i = 0; i < 10; ++i)
        {
            gui.BeginHorizontal(engine::GuiStyle{}, {0.0f, 20.0f});
            for (int j = 0; j < 4; ++j)
            {
                (void)gui.Button("b" + std::to_string(j), button, {30.0f, 0.0f});
                gui.Label("l" + std::to_string(i), label, {40.0f, 0.0f});
            }
            gui.EndHorizontal();
        }
    });
    const engine::GlUiRenderer* gpu = Render().UiGpu();
    ASSERT_NE(gpu, nullptr);
    EXPECT_LE(gpu->LastFrameStats().drawCalls, 3) << "the buttons and labels were not batched";
    EXPECT_GE(gpu->LastFrameStats().drawCalls, 2) << "one texture and one font: two batches at least";
    // No area is opened, so the layout starts at the screen's top-left corner. The first row spans
    // y 220..240, and this probe is at half its height.
    EXPECT_TRUE(Near(At(3, Height - 10), Blue)) << "the first button";
}

} // namespace
