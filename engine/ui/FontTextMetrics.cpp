/*
 * Serves text measures and glyph pictures from one owned font, so layout and drawing agree.
 * Measures are passed on at the size asked, while a glyph is fetched at a whole pixel size and
 * scaled back to interface units. The font handed in must not be null, as the measuring and glyph
 * calls go through it.
 */
#include "engine/ui/FontTextMetrics.h"

#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>

namespace engine
{

FontTextMetrics::FontTextMetrics(std::unique_ptr<Font> font)
    : m_Font(std::move(font))
{
}

// Defined here because destroying the unique_ptr needs the complete Font, which the header only
// declares.
FontTextMetrics::~FontTextMetrics() = default;

std::unique_ptr<FontTextMetrics> FontTextMetrics::LoadDejaVuSans()
{
    std::unique_ptr<Font> font = Font::Load(DejaVuSans, DejaVuSansBold);
    if (!font)
        return nullptr;
    return std::make_unique<FontTextMetrics>(std::move(font));
}

float FontTextMetrics::Advance(char32_t codePoint, float size, bool bold) const
{
    return m_Font->Advance(codePoint, size, bold);
}

float FontTextMetrics::LineHeight(float size) const
{
    return m_Font->LineHeight(size);
}

float FontTextMetrics::Kerning(char32_t left, char32_t right, float size, bool bold) const
{
    return m_Font->Kerning(left, right, size, bold);
}

float FontTextMetrics::Ascent(float size) const
{
    return m_Font->Ascent(size);
}

const GlyphAtlas* FontTextMetrics::Glyphs() const
{
    return &m_Font->Atlas();
}

std::optional<GlyphQuad> FontTextMetrics::Glyph(char32_t codePoint, float size, bool bold, float pixelsPerUnit) const
{
    // Written as a negated test so that NaN falls back to 1 as well.
    if (!(pixelsPerUnit > 0.0f))
        pixelsPerUnit = 1.0f;
    // Rendered at the size it shows on the screen, so it is sharp there; placed back in interface units.
    const int pixels = std::clamp(static_cast<int>(std::lround(size * pixelsPerUnit)), 1, Font::MaxPixelSize);
    const Font::Glyph* glyph = m_Font->Picture(codePoint, pixels, bold);
    if (glyph == nullptr)
        return std::nullopt;
    // Divides by the rounded, clamped count: size 11 at 1.5 pixels per unit gives 16.5, so 17
    // pixels (if the cap allows) and 11/17 units each.
    const float unitsPerPixel = size / static_cast<float>(pixels);
    return GlyphQuad{Rect{glyph->offset.x * unitsPerPixel, glyph->offset.y * unitsPerPixel,
                          glyph->size.x * unitsPerPixel, glyph->size.y * unitsPerPixel},
                     glyph->uv};
}

} // namespace engine
