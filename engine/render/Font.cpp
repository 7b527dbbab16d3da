/*
 * Turns characters into layout measures and glyph pictures with FreeType. Both start at MeasureOf,
 * which resolves a character to its glyph index and unscaled advance and caches them. Advance and
 * Kerning multiply font-unit values by the size, while Picture renders the glyph at a pixel size,
 * copies it into the atlas and caches where it went. Picture changes the pixel size set on the
 * shared face, which the measures do not notice as they read font units.
 */
#include "engine/render/Font.h"

#include "engine/base/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>

namespace engine
{

namespace
{

// The lowest bit picks the face and the code point sits above it: 'A' (65) gives 130 in regular
// and 131 in bold.
std::uint64_t MeasureKey(char32_t codePoint, bool bold)
{
    return (static_cast<std::uint64_t>(codePoint) << 1) | (bold ? 1u : 0u);
}

// Bit 0 picks the face, bits 1 to 9 hold the pixel size and the glyph index starts at bit 10. Nine
// bits reach 511, so a MaxPixelSize beyond that needs a wider shift or keys would collide.
std::uint64_t PictureKey(std::uint32_t glyphIndex, int pixelSize, bool bold)
{
    return (static_cast<std::uint64_t>(glyphIndex) << 10) | (static_cast<std::uint64_t>(pixelSize) << 1) |
           (bold ? 1u : 0u);
}

} // namespace

struct Font::Faces
{
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr; // the regular face's when there is no bold one

    // Faces go before the library they came from, and a bold pointer that repeats the regular face
    // is not freed twice. The null checks let a Load that stopped halfway clean up through here.
    ~Faces()
    {
        if (bold != nullptr && bold != regular)
            FT_Done_Face(bold);
        if (regular != nullptr)
            FT_Done_Face(regular);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    [[nodiscard]] FT_Face Of(bool wantBold) const { return wantBold ? bold : regular; }
};

std::unique_ptr<Font> Font::Load(const std::filesystem::path& regular, const std::filesystem::path& bold)
{
    auto faces = std::make_unique<Faces>();
    if (FT_Init_FreeType(&faces->library) != 0)
    {
        ENGINE_LOG_ERROR("No font: FreeType did not start");
        return nullptr;
    }
    if (FT_New_Face(faces->library, regular.c_str(), 0, &faces->regular) != 0)
    {
        // Keeps the destructor from freeing a face that was not opened.
        faces->regular = nullptr;
        ENGINE_LOG_ERROR("No font: '", regular.string(), "' cannot be read as a typeface");
        return nullptr;
    }
    if (FT_New_Face(faces->library, bold.c_str(), 0, &faces->bold) != 0)
    {
        faces->bold = faces->regular;
        ENGINE_LOG_WARNING("No bold face: '", bold.string(), "' cannot be read as a typeface; bold text is drawn "
                           "in the regular face");
    }
    return std::unique_ptr<Font>(new Font(std::move(faces)));
}

Font::Font(std::unique_ptr<Faces> faces)
    : m_Faces(std::move(faces))
{
}

Font::~Font() = default;

// The reference stays valid while more measures are added, as an unordered_map does not move its
// elements when it grows.
const Font::Measure& Font::MeasureOf(char32_t codePoint, bool bold) const
{
    const std::uint64_t key = MeasureKey(codePoint, bold);
    if (const auto found = m_Measures.find(key); found != m_Measures.end())
        return found->second;
    FT_Face face = m_Faces->Of(bold);
    Measure measure;
    measure.glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(codePoint));
    FT_Fixed advance = 0;
    // Unscaled advances are in font units: 1024 in an em of 2048 is stored as 0.5, so size 20
    // moves the pen by 10. On failure the advance stays 0.
    if (FT_Get_Advance(face, measure.glyphIndex, FT_LOAD_NO_SCALE, &advance) == 0)
        measure.advance = static_cast<float>(advance) / static_cast<float>(face->units_per_EM);
    return m_Measures.emplace(key, measure).first->second;
}

float Font::Advance(char32_t codePoint, float size, bool bold) const
{
    return MeasureOf(codePoint, bold).advance * size;
}

float Font::Kerning(char32_t left, char32_t right, float size, bool bold) const
{
    FT_Face face = m_Faces->Of(bold);
    if (!FT_HAS_KERNING(face))
        return 0.0f;
    FT_Vector kerning{0, 0};
    if (FT_Get_Kerning(face, MeasureOf(left, bold).glyphIndex, MeasureOf(right, bold).glyphIndex, FT_KERNING_UNSCALED,
                       &kerning) != 0)
        return 0.0f;
    return static_cast<float>(kerning.x) / static_cast<float>(face->units_per_EM) * size;
}

bool Font::HasKerning() const
{
    return FT_HAS_KERNING(m_Faces->regular);
}

// Taken from the regular face, so a line with bold text in it keeps the same height.
float Font::LineHeight(float size) const
{
    const FT_Face face = m_Faces->regular;
    return static_cast<float>(face->height) / static_cast<float>(face->units_per_EM) * size;
}

float Font::Ascent(float size) const
{
    const FT_Face face = m_Faces->regular;
    return static_cast<float>(face->ascender) / static_cast<float>(face->units_per_EM) * size;
}

const Font::Glyph* Font::Picture(char32_t codePoint, int pixelSize, bool bold)
{
    pixelSize = std::clamp(pixelSize, 1, MaxPixelSize);
    const std::uint32_t index = MeasureOf(codePoint, bold).glyphIndex;
    const std::uint64_t key = PictureKey(index, pixelSize, bold);
    if (const auto found = m_Pictures.find(key); found != m_Pictures.end())
        return &found->second;

    FT_Face face = m_Faces->Of(bold);
    Glyph glyph;
    // The size must be set before the load, because another call may have left this face at a
    // different one.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
    {
        // Drawn as nothing, and asked again never.
        return &m_Pictures.emplace(key, glyph).first->second;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    if (width > 0 && height > 0 && bitmap.pitch > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
    {
        const std::optional<glm::ivec2> at = m_Atlas.Place(width, height);
        if (!at)
        {
            if (!m_FullLogged)
                ENGINE_LOG_WARNING("The glyph atlas is full: characters not drawn yet at new sizes are left out");
            m_FullLogged = true;
            // Nothing is cached here, so the same character is tried again on its next use.
            return nullptr;
        }
        m_Atlas.Write(*at, width, height, bitmap.buffer, bitmap.pitch);
        const auto w = static_cast<float>(m_Atlas.Width());
        const auto h = static_cast<float>(m_Atlas.Height());
        glyph.uv = Rect{static_cast<float>(at->x) / w, static_cast<float>(at->y) / h, static_cast<float>(width) / w,
                        static_cast<float>(height) / h};
        // bitmap_top counts up from the baseline to the picture's top row: a top of 12 and a
        // height of 15 put the lower edge at -3, below the baseline.
        glyph.offset = Vector2(static_cast<float>(face->glyph->bitmap_left),
                               static_cast<float>(face->glyph->bitmap_top - height));
        glyph.size = Vector2(static_cast<float>(width), static_cast<float>(height));
    }
    return &m_Pictures.emplace(key, glyph).first->second;
}

} // namespace engine
