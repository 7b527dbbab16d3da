/*
 * Fills and empties the vertex and index lists of an interface mesh, where indices count into the
 * vertex list.
 */
#include "engine/ui/VertexHelper.h"

#include "engine/base/Assert.h"

namespace engine
{

void VertexHelper::Clear()
{
    m_Vertices.clear();
    m_Indices.clear();
}

void VertexHelper::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const std::size_t count = m_Vertices.size();
    // On a failed check the triangle is left out and the index list stays as it was.
    if (!ENGINE_ASSERT(a < count && b < count && c < count, "a triangle joins vertices that were added"))
        return;
    m_Indices.insert(m_Indices.end(), {a, b, c});
}

void VertexHelper::AddQuad(const std::array<UIVertex, 4>& corners)
{
    // Read before the insert: with 4 vertices present, the quad adds the indices 4, 5, 6, 6, 7, 4.
    const auto first = static_cast<std::uint32_t>(m_Vertices.size());
    m_Vertices.insert(m_Vertices.end(), corners.begin(), corners.end());
    m_Indices.insert(m_Indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
}

} // namespace engine
