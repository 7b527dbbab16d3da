/*
 * Turns a label's text into glyph quads by way of a cached layout. ParseRichText makes styled
 * characters, TextLayout breaks them into lines, LineOrigin aligns each line in the rect, and
 * OnPopulateMesh emits the quads. Layout rebuilds when SetText has marked it stale or when the
 * LayoutInputs differ from those it was last built for, so public fields such as fontSize can be
 * changed without a setter. Measuring other texts uses a separate layout and leaves the cached one
 * intact.
 */
#include "engine/ui/Label.h"

#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace engine
{

namespace
{

// For a label in a world without a UI system (a template's tree, a bare test world): the same headless metrics.
const HeadlessTextMetrics& FallbackMetrics()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const HeadlessTextMetrics metrics;
    return metrics;
}

// The share of a line's spare width that goes to its left: 0 for the left alignments, 0.5 centred,
// 1 for the right ones.
[[nodiscard]] float HorizontalFactor(TextAlignment alignment)
{
    switch (alignment)
    {
    case TextAlignment::Top:
    case TextAlignment::Center:
    case TextAlignment::Bottom:
        return 0.5f;
    case TextAlignment::TopRight:
    case TextAlignment::Right:
    case TextAlignment::BottomRight:
        return 1.0f;
    default:
        return 0.0f;
    }
}

// 0 hangs the text from the rect's top, 0.5 centres it, 1 stands it on the bottom.
[[nodiscard]] float VerticalFactor(TextAlignment alignment)
{
    switch (alignment)
    {
    case TextAlignment::Left:
    case TextAlignment::Center:
    case TextAlignment::Right:
        return 0.5f;
    case TextAlignment::BottomLeft:
    case TextAlignment::Bottom:
    case TextAlignment::BottomRight:
        return 1.0f;
    default:
        return 0.0f;
    }
}

} // namespace

void Label::DeclareFields(FieldTable<Label>& fields)
{
    fields.AddBase<Graphic>();
    fields.Add("text", &Label::m_Text);
    // The floor keeps loaded sizes above 0, as the field requires.
    fields.Add("fontSize", &Label::fontSize).AtLeast(0.01f);
    fields.Add("alignment", &Label::alignment);
    fields.Add("fontStyle", &Label::fontStyle).Range(0, 127);
    fields.Add("wordWrap", &Label::wordWrap);
    fields.Add("richText", &Label::richText);
}

void Label::SetText(std::string text)
{
    // Setting the same text again costs neither a new layout nor a new mesh.
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    // The text is not part of LayoutInputs, so this flag is the only sign that it changed.
    m_LayoutStale = true;
    SetVerticesDirty();
}

const ITextMetrics& Label::Metrics() const
{
    const UISystem* system = UISystem::Of(*this);
    return system != nullptr ? system->TextMetrics() : FallbackMetrics();
}

// Gathers what the layout and its quads depend on besides the text. Colour belongs here because it
// is written into each styled character, and the metrics version because the same metrics object
// can start giving other sizes.
Label::LayoutInputs Label::CurrentInputs() const
{
    const UISystem* system = UISystem::Of(*this);
    return LayoutInputs{fontSize,
                        fontStyle,
                        wordWrap,
                        richText,
                        PixelAdjustedRect().width,
                        GetColor(),
                        system != nullptr ? system->TextMetricsVersion() : 0,
                        PixelsPerUnit()};
}

float Label::PixelsPerUnit() const
{
    const Canvas* canvas = GetCanvas();
    // The root canvas's scale counts, even for a label under a nested canvas; without a canvas one
    // unit is one pixel.
    return canvas != nullptr ? canvas->RootCanvas()->scaleFactor : 1.0f;
}

RichTextDefaults Label::Defaults() const
{
    return RichTextDefaults{fontSize, GetColor(), (fontStyle & FontStyle::Bold) != 0,
                            (fontStyle & FontStyle::UpperCase) != 0};
}

// Overwrites m_Scratch on each call, so the parsed characters last only until the next
// measurement; the result lives in out.
void Label::Measure(std::string_view text, bool wrap, float width, TextLayout& out)
{
    ParseRichText(text, Defaults(), richText, m_Scratch);
    out.Build(m_Scratch, Metrics(), fontSize, wrap, width);
}

float Label::PreferredWidth()
{
    return PreferredWidth(m_Text);
}

float Label::PreferredWidth(std::string_view text)
{
    Measure(text, false, 0.0f, m_Measure);
    return m_Measure.width;
}

float Label::PreferredHeight()
{
    // Reads the cached layout, while PreferredWidth lays the text out anew on each call because it
    // must ignore wrapping.
    return Layout().height;
}

float Label::PreferredHeightAt(std::string_view text, float width)
{
    Measure(text, wordWrap, width, m_Measure);
    return m_Measure.height;
}

// The reference points to the member, so a later call that finds changed inputs rewrites what it
// refers to.
const TextLayout& Label::Layout()
{
    const LayoutInputs inputs = CurrentInputs();
    if (m_LayoutStale || inputs != m_LaidOutFor)
    {
        Measure(m_Text, wordWrap, inputs.width, m_Layout);
        m_LaidOutFor = inputs;
        m_LayoutStale = false;
    }
    return m_Layout;
}

Vector2 Label::LineOrigin(const TextLine& line)
{
    const engine::Rect rect = PixelAdjustedRect();
    const TextLayout& layout = Layout();
    // In a rect from y 0 to 100, a centred layout of height 40 has its top at 70, and a line whose
    // top is 20 starts at 50. A layout of 140 gives a top of 120, so text too tall for the rect
    // overflows evenly at both ends.
    const float top = rect.y + rect.height - (rect.height - layout.height) * VerticalFactor(alignment);
    return Vector2(rect.x + (rect.width - line.width) * HorizontalFactor(alignment), top - line.top);
}

// Applies the same test as Layout but neither lays out nor clears the flag.
bool Label::MeshInputsChanged()
{
    return m_LayoutStale || CurrentInputs() != m_LaidOutFor;
}

void Label::OnPopulateMesh(VertexHelper& mesh)
{
    const TextLayout& layout = Layout();
    const ITextMetrics& metrics = Metrics();
    // Glyphs are rendered at the size they show on the screen: the canvas's scale turns units into pixels.
    const float pixelsPerUnit = PixelsPerUnit();
    // Clearing keeps the capacity, so repeated rebuilds seldom allocate.
    m_Quads.clear();
    for (const TextLine& line : layout.lines)
        AppendLineQuads(layout, line, LineOrigin(line), metrics, pixelsPerUnit, m_Quads);
    for (const TextQuad& quad : m_Quads)
    {
        const float x0 = quad.rect.x;
        const float x1 = x0 + quad.rect.width;
        const float y0 = quad.rect.y;
        const float y1 = y0 + quad.rect.height;
        const engine::Rect& uv = quad.uv;
        // Corners run bottom-left, top-left, top-right, bottom-right, and v grows with y, so each
        // corner must keep its own pair of texture coordinates.
        mesh.AddQuad({UIVertex{Vector3(x0, y0, 0.0f), quad.color, Vector2(uv.x, uv.y)},
                      UIVertex{Vector3(x0, y1, 0.0f), quad.color, Vector2(uv.x, uv.y + uv.height)},
                      UIVertex{Vector3(x1, y1, 0.0f), quad.color, Vector2(uv.x + uv.width, uv.y + uv.height)},
                      UIVertex{Vector3(x1, y0, 0.0f), quad.color, Vector2(uv.x + uv.width, uv.y)}});
    }
}

UiTexture Label::MainTexture()
{
    // The atlas must come from the same metrics that made the quads, since their texture
    // coordinates point into it.
    return UiTexture{nullptr, Metrics().Glyphs()};
}

} // namespace engine
