#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine
{

/// One corner of an interface mesh: a position in the graphic's own space (z 0 for flat widgets), its colour and
/// its texture point.
struct UIVertex
{
    Vector3 position{0.0f};
    Color32 color;
    Vector2 uv{0.0f};

    [[nodiscard]] bool operator==(const UIVertex&) const = default;
};

/// The mesh a graphic builds in its mesh-populate hook: vertices and the triangles that join them (three indices
/// each, turning clockwise as seen on the screen, as a quad's bottom-left, top-left, top-right do). Kept by the graphic between rebuilds, so filling it again reuses its room.
class VertexHelper final
{
public:
    void Clear();

    [[nodiscard]] std::size_t VertexCount() const { return m_Vertices.size(); }
    [[nodiscard]] std::size_t TriangleCount() const { return m_Indices.size() / 3; }
    [[nodiscard]] std::span<const UIVertex> Vertices() const { return m_Vertices; }
    [[nodiscard]] std::span<const std::uint32_t> Indices() const { return m_Indices; }
    [[nodiscard]] const UIVertex& Vertex(std::size_t index) const { return m_Vertices[index]; }
    void SetVertex(std::size_t index, const UIVertex& vertex) { m_Vertices[index] = vertex; }

    void AddVertex(const UIVertex& vertex) { m_Vertices.push_back(vertex); }
    void AddVertex(const Vector3& position, const Color32& color, const Vector2& uv)
    {
        m_Vertices.push_back(UIVertex{position, color, uv});
    }
    // Indices of vertices already added.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Four vertices in the order bottom-left, top-left, top-right, bottom-right, joined as (0, 1, 2) and (2, 3, 0)
    // counted from the vertices there before.
    void AddQuad(const std::array<UIVertex, 4>& corners);

private:
    std::vector<UIVertex> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
};

} // namespace engine
