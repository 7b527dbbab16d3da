#pragma once

#include "engine/math/Rect.h"

#include <optional>

namespace engine
{

class GlyphAtlas;

/// Where a character's picture goes and what of the glyph atlas it shows.
struct GlyphQuad
{
    Rect box; // interface units, from the pen on the baseline; empty for a character with no ink (a space)
    Rect uv; // of the glyph atlas
};

/// How wide characters are and how far apart lines stand, for a font at a size (in interface units), and, for a
/// font that is drawn, the glyph pictures. Labels lay their text out through the one their UI system holds:
/// headless runs use HeadlessTextMetrics, a window the font the renderer rasterises. The measures are pure: the same
/// question gives the same answer (pictures are rendered on first use, but always the same).
class ITextMetrics
{
public:
    virtual ~ITextMetrics() = default;

    // The pen's advance after the character.
    [[nodiscard]] virtual float Advance(char32_t codePoint, float size, bool bold) const = 0;
    // From one line's top to the next line's top.
    [[nodiscard]] virtual float LineHeight(float size) const = 0;
    // The change of the pen between two neighbours (negative brings them closer); none without kerning pairs.
    [[nodiscard]] virtual float Kerning(char32_t left, char32_t right, float size, bool bold) const
    {
        (void)left;
        (void)right;
        (void)size;
        (void)bold;
        return 0.0f;
    }
    // From a line's top to its baseline.
    [[nodiscard]] virtual float Ascent(float size) const { return LineHeight(size) * DefaultAscentPerLine; }

    // The atlas the glyph pictures are in; null for metrics that draw none (a label then draws a box per character).
    [[nodiscard]] virtual const GlyphAtlas* Glyphs() const { return nullptr; }
    // The character's picture for a label drawn at pixelsPerUnit screen pixels per interface unit; none when there
    // is no picture to draw (no atlas, or it is full).
    [[nodiscard]] virtual std::optional<GlyphQuad> Glyph(char32_t codePoint, float size, bool bold,
                                                         float pixelsPerUnit) const
    {
        (void)codePoint;
        (void)size;
        (void)bold;
        (void)pixelsPerUnit;
        return std::nullopt;
    }

private:
    static constexpr float DefaultAscentPerLine = 0.8f;
};

/// Metrics that need no font, so that headless layout is the same on every machine: every character (a space
/// included) advances half the size, and lines stand 1.2 sizes apart.
class HeadlessTextMetrics final : public ITextMetrics
{
public:
    static constexpr float AdvancePerSize = 0.5f;
    static constexpr float LineHeightPerSize = 1.2f;

    [[nodiscard]] float Advance(char32_t codePoint, float size, bool bold) const override
    {
        (void)codePoint;
        (void)bold;
        return AdvancePerSize * size;
    }
    [[nodiscard]] float LineHeight(float size) const override { return LineHeightPerSize * size; }
};

} // namespace engine
