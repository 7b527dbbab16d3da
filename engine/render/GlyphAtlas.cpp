#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace engine
{

namespace
{

constexpr int Padding = 1; // between glyphs, so filtering never reads a neighbour

std::uint64_t NextAtlasId()
{
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

} // namespace

GlyphAtlas::GlyphAtlas(int width, int height)
    : m_Width(std::max(width, 1))
    , m_Height(std::max(height, 1))
    , m_Coverage(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height), 0)
    , m_Id(NextAtlasId())
{
}

std::optional<glm::ivec2> GlyphAtlas::Place(int width, int height)
{
    if (width <= 0 || height <= 0 || width + 2 * Padding > m_Width)
        return std::nullopt;
    if (m_PenX + width + Padding > m_Width)
    {
        // The shelf is full: a new one above the tallest picture of this one.
        m_ShelfY += m_ShelfHeight + Padding;
        m_ShelfHeight = 0;
        m_PenX = Padding;
    }
    if (m_ShelfY + height + Padding > m_Height)
        return std::nullopt;
    const glm::ivec2 at{m_PenX, m_ShelfY};
    m_PenX += width + Padding;
    m_ShelfHeight = std::max(m_ShelfHeight, height);
    return at;
}

void GlyphAtlas::Write(glm::ivec2 at, int width, int height, const std::uint8_t* rowsFromTop, int pitch)
{
    if (rowsFromTop == nullptr || at.x < 0 || at.y < 0 || at.x + width > m_Width || at.y + height > m_Height)
        return;
    for (int row = 0; row < height; ++row)
    {
        // The picture's top row lands highest: rows here run from the bottom.
        const int y = at.y + height - 1 - row;
        std::memcpy(&m_Coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) +
                                static_cast<std::size_t>(at.x)],
                    rowsFromTop + static_cast<std::ptrdiff_t>(row) * pitch, static_cast<std::size_t>(width));
    }
    ++m_Revision;
}

} // namespace engine
