// The immediate-mode pass's calls turned into the renderer's batches, headless: what is drawn, in what order, in
// what colour and cut to what.

#include "engine/content/Texture.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiBatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using engine::Color;
using engine::Color32;
using engine::Rect;
using engine::Vector2;

// Rects are measured upward from the bottom-left of this screen, so a larger y stands higher and
// an element's top is y + height.
constexpr Vector2 Screen{1280.0f, 720.0f};

// A rect's fields, for comparing.
std::array<float, 4> Fields(const Rect& rect)
{
    // As arrays the fields are compared exactly, with no tolerance, so this suits only values that
    // come out whole.
    return {rect.x, rect.y, rect.width, rect.height};
}

// Metrics with pictures: every character a block half its size wide, its ink from the baseline up to the ascent, at
// one place of the atlas, so text is drawn as a font's would be.
class BlockMetrics final : public engine::ITextMetrics
{
public:
    // At the skin's 16 units a character is 8 wide, so the four letters of "Send" take 32.
    [[nodiscard]] float Advance(char32_t, float size, bool) const override { return size * 0.5f; }
    [[nodiscard]] float LineHeight(float size) const override { return size; }
    // Being non-null makes Draw ask the batcher for text, and the tests recognise text batches by
    // this very pointer.
    [[nodiscard]] const engine::GlyphAtlas* Glyphs() const override { return &m_Atlas; }
    [[nodiscard]] std::optional<engine::GlyphQuad> Glyph(char32_t, float size, bool, float) const override
    {
        // The ink starts on the baseline at y 0 and is as wide as the advance, so neighbouring
        // letters touch and a batch's bounds equal the measured text.
        return engine::GlyphQuad{Rect{0.0f, 0.0f, size * 0.5f, Ascent(size)}, Rect{0.5f, 0.5f, 0.25f, 0.25f}};
    }

private:
    engine::GlyphAtlas m_Atlas{16, 16};
};

// One pass of the facade drawn into a list after a marker batch standing for the canvases.
class ImmediateBatching : public ::testing::Test
{
protected:
    // Runs one whole pass, then hands its recorded calls to the batcher. Batches hold raw texture
    // pointers, so the textures must outlive the returned list, which the fixture's members see
    // to. The calls stay readable in m_Gui afterwards, and the tests take the laid-out rects from
    // there.
    engine::UiDrawList Draw(const std::function<void(engine::ImmediateGui&)>& pass, const engine::ITextMetrics& metrics)
    {
        m_Gui.BeginPass(Screen, {}, metrics);
        pass(m_Gui);
        m_Gui.EndPass();
        engine::UiDrawList list;
        // The list is not empty when the batcher gets it. Appended indices therefore have to count
        // from vertex 4 and appended batches from index 3, or the helpers below would read the
        // marker's vertices.
        list.vertices.resize(4);
        list.indices = {0, 1, 2};
        list.batches.push_back(engine::UiDrawBatch{engine::UiTexture{m_Canvas.get(), nullptr}, {}, {}, 0, 3});
        // Text is asked for only when the metrics have an atlas, which is how one test leaves it
        // out.
        m_Batcher.AppendImmediate(m_Gui.Calls(), metrics, static_cast<float>(m_Gui.Skin().fontSize), Screen,
                                  metrics.Glyphs() != nullptr, list);
        return list;
    }
    engine::UiDrawList Draw(const std::function<void(engine::ImmediateGui&)>& pass) { return Draw(pass, m_Metrics); }

    // The colours of a batch's vertices, each once, in the order met.
    static std::vector<Color32> Colors(const engine::UiDrawList& list, const engine::UiDrawBatch& batch)
    {
        std::vector<Color32> colors;
        // Indices are absolute within the list, so a batch is read through its own index range
        // alone. A quad's two triangles share corners, which are met twice; the search below keeps
        // each colour once.
        for (std::uint32_t i = batch.firstIndex; i < batch.firstIndex + batch.indexCount; ++i)
        {
            const Color32 color = list.vertices[list.indices[i]].color;
            if (std::find(colors.begin(), colors.end(), color) == colors.end())
                colors.push_back(color);
        }
        return colors;
    }
    // Where a batch draws: the bounds of its vertices.
    static Rect Bounds(const engine::UiDrawList& list, const engine::UiDrawBatch& batch)
    {
        // Starting from an inverted box lets the first vertex set both corners. A batch without
        // indices would leave it inverted, so this is meant for batches that draw something.
        Vector2 low(1e9f);
        Vector2 high(-1e9f);
        for (std::uint32_t i = batch.firstIndex; i < batch.firstIndex + batch.indexCount; ++i)
        {
            low = glm::min(low, list.vertices[list.indices[i]].position);
            high = glm::max(high, list.vertices[list.indices[i]].position);
        }
        return Rect::FromMinMax(low, high);
    }

    BlockMetrics m_Metrics;
    engine::ImmediateGui m_Gui;
    engine::UiBatcher m_Batcher;
    // The three textures are told apart by address; their colours do not show in the vertex
    // colours, which carry only the tints.
    std::shared_ptr<engine::Texture> m_Canvas = engine::ImmediateGui::SolidTexture(Color{0.0f, 0.0f, 1.0f, 1.0f});
    std::shared_ptr<engine::Texture> m_Red = engine::ImmediateGui::SolidTexture(Color{1.0f, 0.0f, 0.0f, 1.0f});
    std::shared_ptr<engine::Texture> m_Grey = engine::ImmediateGui::SolidTexture(Color{0.5f, 0.5f, 0.5f, 1.0f});
};

// Records a half-transparent box and then a tinted button over it, and follows both into batches.
// The box covers the whole screen, so the button's background and text must come after it to be
// seen.
TEST_F(ImmediateBatching, CallsAreDrawnAfterTheCanvasesInCallOrderWithTheirTints)
{
    const engine::UiDrawList list = Draw([this](engine::ImmediateGui& gui) {
        // An alpha of 0.5 becomes 127.5 of 255, which is rounded up to the 128 expected below.
        gui.color = Color{1.0f, 1.0f, 1.0f, 0.5f};
        gui.Box(Rect{0.0f, 0.0f, 1280.0f, 720.0f}, m_Red);
        // The tint stays set until it is changed, so it is put back before the button, whose
        // background is expected at full white.
        gui.color = Color::White();
        engine::GuiStyle button = gui.Skin().button;
        button.background = m_Grey;
        button.textColor = Color{1.0f, 1.0f, 0.0f, 1.0f};
        button.padding = engine::GuiOffsets::All(10.0f);
        // Multiplied channel by channel with the yellow text colour: red 1 x 0.5 gives 128, green
        // 1 x 1 gives 255, blue 0 x 1 gives 0.
        gui.contentColor = Color{0.5f, 1.0f, 1.0f, 1.0f};
        (void)gui.Button("Send", button, {400.0f, 60.0f});
    });

    // An assertion that stops the test, since the lines below index all four batches.
    ASSERT_EQ(list.batches.size(), 4u) << "the canvases, the box, the button's background, its text";
    EXPECT_EQ(list.batches[0].texture.texture, m_Canvas.get()) << "what the canvases drew comes first";
    EXPECT_EQ(list.batches[1].texture.texture, m_Red.get()) << "the box, first of the calls";
    EXPECT_EQ(list.batches[2].texture.texture, m_Grey.get()) << "the button's background over the box";
    EXPECT_EQ(list.batches[3].texture.glyphs, m_Metrics.Glyphs()) << "the button's text over its background";

    EXPECT_EQ(Colors(list, list.batches[1]), (std::vector<Color32>{{255, 255, 255, 128}})) << "the box tinted";
    EXPECT_EQ(Colors(list, list.batches[2]), (std::vector<Color32>{{255, 255, 255, 255}}))
        << "the content colour tints the text alone";
    EXPECT_EQ(Colors(list, list.batches[3]), (std::vector<Color32>{{128, 255, 0, 255}}))
        << "the text colour times the content colour";

    // A stretched 1 x 1 texture: the whole of it over the rect.
    const Rect box = Bounds(list, list.batches[1]);
    EXPECT_EQ(Fields(box), Fields(Rect{0.0f, 0.0f, 1280.0f, 720.0f}));
    // Four characters 8 wide, 16 high, centred in the button's 380 x 40 inside its padding.
    const Rect text = Bounds(list, list.batches[3]);
    // Call 0 is the box and call 1 the button, whose rect the layout chose.
    const Rect buttonRect = m_Gui.Calls()[1].rect;
    EXPECT_FLOAT_EQ(text.width, 32.0f);
    EXPECT_FLOAT_EQ(text.x, buttonRect.x + (buttonRect.width - 32.0f) * 0.5f);
    // The text's top is checked: half the 60-high button plus half the 16-high line puts it 38
    // above the button's bottom.
    EXPECT_NEAR(text.y + text.height, buttonRect.y + (buttonRect.height + 16.0f) * 0.5f, 1e-3f);
}

// Ten lines of 100 go into a view 200 high, followed by a label outside it. Quads are counted over
// all batches, so the test does not depend on how the batcher splits them.
TEST_F(ImmediateBatching, AScrollViewCutsItsContentToItsRectAndLeavesOutWhatIsScrolledAway)
{
    engine::GuiStyle label = m_Gui.Skin().label;
    // Makes each line far taller than its 16-high text, so that a line's background can reach into
    // the view while its text does not.
    label.fixedHeight = 100.0f;
    label.background = m_Grey;
    const engine::UiDrawList list = Draw([&](engine::ImmediateGui& gui) {
        // The area reaches from y 100 up to 600. The view takes the top 200 of it, hence 400 to
        // 600 in the check below.
        gui.BeginArea(Rect{100.0f, 100.0f, 400.0f, 500.0f}, engine::GuiStyle{});
        (void)gui.BeginScrollView(Vector2(0.0f, 150.0f), {0.0f, 200.0f});
        for (int i = 0; i < 10; ++i)
            gui.Label("line", label);
        gui.EndScrollView();
        gui.Label("after", label);
        gui.EndArea();
    });
    const Rect view = m_Gui.Calls()[1].rect;
    ASSERT_EQ(Fields(view), Fields(Rect{100.0f, 400.0f, 400.0f, 200.0f}));

    int inView = 0;
    int after = 0;
    // Starts at 1 to pass over the marker batch, which has no clip and would be counted with the
    // label after the view.
    for (std::size_t i = 1; i < list.batches.size(); ++i)
    {
        const engine::UiDrawBatch& batch = list.batches[i];
        if (batch.clip)
        {
            EXPECT_EQ(Fields(*batch.clip), Fields(view)) << "batch " << i;
            // A quad is two triangles, six indices, so this counts backgrounds and letters alike.
            inView += static_cast<int>(batch.indexCount / 6);
        }
        else
        {
            // The label after the view lies at 300 to 400, so its top may touch the view's floor
            // but not pass it.
            EXPECT_LE(Bounds(list, batch).YMax(), view.y) << "batch " << i << " below the view is not cut";
            after += static_cast<int>(batch.indexCount / 6);
        }
    }
    // Scrolled by 150: the second, third and fourth lines meet the view, each with its background; the second's text,
    // at its top, lies above the view.
    EXPECT_EQ(inView, 3 + 2 * 4) << "what is scrolled out of the view is left out";
    // One background and the five letters of "after".
    EXPECT_EQ(after, 1 + 5) << "the label after the view";
}

// Draws the same toggle off and on through one facade, so Calls() afterwards belongs to the latest
// pass.
TEST_F(ImmediateBatching, AToggleThatIsOnIsUnderlinedInItsTextColour)
{
    engine::GuiStyle toggle = m_Gui.Skin().toggle;
    toggle.textColor = Color{1.0f, 1.0f, 0.0f, 1.0f};
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "on" : "off");
        const engine::UiDrawList list =
            Draw([&](engine::ImmediateGui& gui) { (void)gui.Toggle(on, "", toggle, {100.0f, 40.0f}); });
        if (!on)
        {
            // The one batch is the marker, so nothing is left to inspect and the loop goes on.
            EXPECT_EQ(list.batches.size(), 1u) << "an empty toggle that is off draws nothing";
            continue;
        }
        ASSERT_EQ(list.batches.size(), 2u);
        // A default texture has neither picture nor atlas, so the bar gets its colour from the
        // vertices alone.
        EXPECT_EQ(list.batches[1].texture, engine::UiTexture{});
        EXPECT_EQ(Colors(list, list.batches[1]), (std::vector<Color32>{{255, 255, 0, 255}}));
        const Rect bar = Bounds(list, list.batches[1]);
        const Rect rect = m_Gui.Calls()[0].rect;
        // With y upward, equal y values put the bar along the toggle's bottom edge.
        EXPECT_FLOAT_EQ(bar.y, rect.y);
        EXPECT_FLOAT_EQ(bar.width, rect.width);
        EXPECT_LT(bar.height, rect.height * 0.5f);
    }
}

// Each round records a background, then the button's text and the label's text. A new batch at
// each change of texture would make 2 x 20 = 40, so the batcher has to gather quads across calls,
// which is harmless here as no later background covers earlier text.
TEST_F(ImmediateBatching, ManyLabelsAndButtonsOfOneTextureTakeTwoBatches)
{
    engine::GuiStyle button = m_Gui.Skin().button;
    button.background = m_Grey;
    const engine::UiDrawList list = Draw([&](engine::ImmediateGui& gui) {
        for (int i = 0; i < 20; ++i)
        {
            (void)gui.Button("button", button, {0.0f, 10.0f});
            gui.Label("label", gui.Skin().label);
        }
    });
    ASSERT_EQ(list.batches.size(), 3u) << "the canvases, then the backgrounds together and the text together";
    EXPECT_EQ(list.batches[1].texture.texture, m_Grey.get());
    // One quad of six indices for each of the 20 buttons, 120 in all.
    EXPECT_EQ(list.batches[1].indexCount, 20u * 6u);
    EXPECT_EQ(list.batches[2].texture.glyphs, m_Metrics.Glyphs());
}

// Uses measuring metrics in place of the block font, so the layout still works while Draw tells
// the batcher to leave text out.
TEST_F(ImmediateBatching, WithoutAFontTextIsLeftOutAndBackgroundsStillDrawn)
{
    const engine::HeadlessTextMetrics headless;
    engine::GuiStyle button = m_Gui.Skin().button;
    button.background = m_Grey;
    const engine::UiDrawList list = Draw(
        [&](engine::ImmediateGui& gui) {
            (void)gui.Button("Send", button);
            gui.Label("text", gui.Skin().label);
        },
        headless);
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[1].texture.texture, m_Grey.get());
    // A single quad: the button's background. The label adds nothing, as its text was all it had
    // to draw.
    EXPECT_EQ(list.batches[1].indexCount, 6u);
}

} // namespace
