#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine
{

/// The pictures of a font's glyphs packed into one coverage image (a byte per pixel, rows from the bottom), shelf by
/// shelf as they are first drawn. A glyph keeps its place for the atlas's life, so texture points handed out stay
/// good; the renderer uploads the image again whenever its revision moved on. Full is full: a glyph that finds no
/// room is not drawn (the font logs it once).
class GlyphAtlas final
{
public:
    static constexpr int DefaultEdge = 1024; // pixels

    explicit GlyphAtlas(int width = DefaultEdge, int height = DefaultEdge);

    // Room for a picture of that size with a pixel of space around it: its lower-left corner, none when full.
    [[nodiscard]] std::optional<glm::ivec2> Place(int width, int height);
    // Copies a picture into the room Place gave: rows from the top, pitch bytes apart (as FreeType renders them).
    void Write(glm::ivec2 at, int width, int height, const std::uint8_t* rowsFromTop, int pitch);

    [[nodiscard]] int Width() const { return m_Width; }
    [[nodiscard]] int Height() const { return m_Height; }
    [[nodiscard]] const std::vector<std::uint8_t>& Coverage() const { return m_Coverage; }
    // Grows with every write.
    [[nodiscard]] std::uint64_t Revision() const { return m_Revision; }
    // Unique among the atlases of the process, so a renderer never takes a new atlas for a freed one.
    [[nodiscard]] std::uint64_t Id() const { return m_Id; }

private:
    int m_Width;
    int m_Height;
    std::vector<std::uint8_t> m_Coverage;
    int m_ShelfY = 1; // the bottom of the shelf being filled
    int m_ShelfHeight = 0;
    int m_PenX = 1;
    std::uint64_t m_Revision = 1;
    std::uint64_t m_Id;
};

} // namespace engine
