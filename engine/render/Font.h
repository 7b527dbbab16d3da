#pragma once

#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/render/GlyphAtlas.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

namespace engine
{

/// A typeface with its bold face, read by FreeType: the measures text is laid out with and the glyph pictures it is
/// drawn with. Measures are unhinted and linear in the size (a size is in interface units, the face's em), so a text
/// measures the same at every scale and on every screen; pictures are rendered on first use at a whole pixel size
/// into the font's glyph atlas and kept. Main thread only; its FreeType library is its own.
class Font final
{
public:
    /// A glyph's picture in the atlas at one pixel size.
    struct Glyph
    {
        Rect uv; // of the atlas, 0..1
        Vector2 offset{0.0f}; // the picture's lower-left corner from the pen on the baseline, in pixels
        Vector2 size{0.0f}; // pixels; 0 for a glyph with no ink (a space)
    };

    static constexpr int MaxPixelSize = 256; // the largest size a picture is rendered at

    // The regular face, and the bold one (a missing bold face is warned about and the regular one stands in); null,
    // with an error naming the file, when the regular face cannot be read.
    [[nodiscard]] static std::unique_ptr<Font> Load(const std::filesystem::path& regular,
                                                    const std::filesystem::path& bold);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The pen's advance after the character at the size; a character the face lacks advances as its missing-glyph
    // box does.
    [[nodiscard]] float Advance(char32_t codePoint, float size, bool bold) const;
    // The change of the pen between the two characters from the face's kerning pairs (negative brings them closer).
    [[nodiscard]] float Kerning(char32_t left, char32_t right, float size, bool bold) const;
    // From one line's baseline to the next.
    [[nodiscard]] float LineHeight(float size) const;
    // From a line's top to its baseline.
    [[nodiscard]] float Ascent(float size) const;
    // The character's picture rendered at pixelSize (clamped to 1..MaxPixelSize); null when the atlas has no room left.
    [[nodiscard]] const Glyph* Picture(char32_t codePoint, int pixelSize, bool bold);

    [[nodiscard]] const GlyphAtlas& Atlas() const { return m_Atlas; }
    // True when the faces have kerning pairs at all.
    [[nodiscard]] bool HasKerning() const;

private:
    struct Faces;
    struct Measure
    {
        std::uint32_t glyphIndex = 0;
        float advance = 0.0f; // per unit of size
    };

    explicit Font(std::unique_ptr<Faces> faces);
    [[nodiscard]] const Measure& MeasureOf(char32_t codePoint, bool bold) const;

    std::unique_ptr<Faces> m_Faces;
    mutable std::unordered_map<std::uint64_t, Measure> m_Measures; // by code point and face
    std::unordered_map<std::uint64_t, Glyph> m_Pictures; // by glyph index, pixel size and face
    GlyphAtlas m_Atlas;
    bool m_FullLogged = false;
};

} // namespace engine
