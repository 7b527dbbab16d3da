#pragma once

#include "engine/serial/EnumNames.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class ITextMetrics;

enum class TextAlignment : std::uint8_t
{
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

template <>
struct EnumNames<TextAlignment>
{
    static constexpr EnumName<TextAlignment> entries[] = {
        {TextAlignment::TopLeft, "TopLeft"},       {TextAlignment::Top, "Top"},
        {TextAlignment::TopRight, "TopRight"},     {TextAlignment::Left, "Left"},
        {TextAlignment::Center, "Center"},         {TextAlignment::Right, "Right"},
        {TextAlignment::BottomLeft, "BottomLeft"}, {TextAlignment::Bottom, "Bottom"},
        {TextAlignment::BottomRight, "BottomRight"}};
};

// The flags of a label's font style, combined with |.
struct FontStyle
{
    static constexpr int Normal = 0;
    static constexpr int Bold = 1;
    static constexpr int Italic = 2;
    static constexpr int UpperCase = 16;
};

/// A rich-text label: its text (tags as ParseRichText reads them, when richText is on) in its colour and font size,
/// laid out in its rect by the alignment, wrapped at the rect's width when wordWrap is on. Sizes come from the text
/// metrics of its world's UI system (the headless ones without a system). Text from outside goes through
/// EscapeRichText first. The layout is made when it is next read after a change, and kept.
class Label : public Graphic
{
    ENGINE_TYPE(Label)

public:
    float fontSize = 36.0f; // interface units, above 0
    TextAlignment alignment = TextAlignment::TopLeft;
    int fontStyle = FontStyle::Normal; // FontStyle flags
    bool wordWrap = true;
    bool richText = true;

    static void DeclareFields(FieldTable<Label>& fields);

    [[nodiscard]] const std::string& Text() const { return m_Text; }
    void SetText(std::string text);

    // The width of the text on one line per line break (no wrap); for the label's own text, or another.
    [[nodiscard]] float PreferredWidth();
    [[nodiscard]] float PreferredWidth(std::string_view text);
    // The height of the text wrapped (when wordWrap is on) at the rect's width, or at the given width.
    [[nodiscard]] float PreferredHeight();
    [[nodiscard]] float PreferredHeightAt(std::string_view text, float width);

    // The label's own text laid out in its rect (wrapped at its width when wordWrap is on).
    [[nodiscard]] const TextLayout& Layout();
    // Where a line of the layout starts in the rect's own space: its left end and its top.
    [[nodiscard]] Vector2 LineOrigin(const TextLine& line);

    // One quad per visible character in its colour: its glyph's picture where the metrics draw glyphs, otherwise
    // its whole cell (advance by line height).
    void OnPopulateMesh(VertexHelper& mesh) override;
    // The glyph atlas of the metrics; plain white for metrics that draw none.
    [[nodiscard]] UiTexture MainTexture() override;

protected:
    [[nodiscard]] bool MeshInputsChanged() override;

private:
    struct LayoutInputs
    {
        float fontSize = 0.0f;
        int fontStyle = 0;
        bool wordWrap = false;
        bool richText = false;
        float width = 0.0f;
        Color color;
        std::uint64_t metricsVersion = 0;
        float pixelsPerUnit = 1.0f; // the canvas's scale, which the glyph pictures are rendered for
        [[nodiscard]] bool operator==(const LayoutInputs&) const = default;
    };

    [[nodiscard]] const ITextMetrics& Metrics() const;
    [[nodiscard]] float PixelsPerUnit() const;
    [[nodiscard]] LayoutInputs CurrentInputs() const;
    [[nodiscard]] RichTextDefaults Defaults() const;
    void Measure(std::string_view text, bool wrap, float width, TextLayout& out);

    std::string m_Text;
    TextLayout m_Layout;
    LayoutInputs m_LaidOutFor;
    bool m_LayoutStale = true;
    std::vector<StyledCharacter> m_Scratch;
    TextLayout m_Measure; // for the preferred sizes of other texts
    std::vector<TextQuad> m_Quads; // the mesh's scratch
};

} // namespace engine
