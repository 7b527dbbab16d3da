#pragma once

#include "engine/ui/TextMetrics.h"

#include <filesystem>
#include <memory>

namespace engine
{

class Font;

/// The text metrics of a font the renderer draws (FreeType's measures, kerning included), so that what a label lays
/// out in a window is what the screen shows. The UI system of a run with a window holds one.
class FontTextMetrics final : public ITextMetrics
{
public:
    // Where the Debian package puts DejaVu Sans and its bold face.
    static constexpr const char* DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* DejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    explicit FontTextMetrics(std::unique_ptr<Font> font);
    ~FontTextMetrics() override;

    // DejaVu Sans from the system's fonts; null, with the error logged, when it cannot be read.
    [[nodiscard]] static std::unique_ptr<FontTextMetrics> LoadDejaVuSans();

    [[nodiscard]] float Advance(char32_t codePoint, float size, bool bold) const override;
    [[nodiscard]] float LineHeight(float size) const override;
    [[nodiscard]] float Kerning(char32_t left, char32_t right, float size, bool bold) const override;
    [[nodiscard]] float Ascent(float size) const override;
    [[nodiscard]] const GlyphAtlas* Glyphs() const override;
    [[nodiscard]] std::optional<GlyphQuad> Glyph(char32_t codePoint, float size, bool bold,
                                                 float pixelsPerUnit) const override;

    [[nodiscard]] Font& GetFont() const { return *m_Font; }

private:
    std::unique_ptr<Font> m_Font;
};

} // namespace engine
