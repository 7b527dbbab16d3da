#pragma once

#include "engine/content/BinaryRead.h"
#include "engine/content/DeviceAsset.h"
#include "engine/math/Bounds.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine
{

/// A triangle mesh: vertex positions with optional normals and texture coordinates, and triangles as index
/// triples; the placeholder models of the game (props, weapons, capsule limbs) in our own binary format, made by
/// the content tools. Shared through Resources; the render device keeps its buffers through DeviceUploads.
///
/// The file (little-endian):
///     "ZMSH"  u16 version (1)  u16 flags (1: normals, 2: texture coordinates)  u32 vertexCount  u32 indexCount
///     vertexCount x 3 f32 positions, then the normals (3 f32 each) and the texture coordinates (2 f32 each) when
///     flagged, then indexCount u32 indices (a multiple of 3, each below vertexCount); nothing after them.
class Mesh final : public DeviceAsset
{
    ENGINE_TYPE(Mesh)

public:
    static constexpr std::uint16_t FormatVersion = 1;
    static constexpr std::uint16_t HasNormals = 1;
    static constexpr std::uint16_t HasUvs = 2;
    static constexpr std::uint32_t MaxVertices = 1u << 22;
    static constexpr std::uint32_t MaxIndices = 3u << 22;

    // normals and uvs are empty or as long as positions; every index is below the number of positions.
    Mesh(std::vector<Vector3> positions, std::vector<Vector3> normals, std::vector<Vector2> uvs,
         std::vector<std::uint32_t> indices);

    [[nodiscard]] const std::vector<Vector3>& Positions() const { return m_Positions; }
    [[nodiscard]] const std::vector<Vector3>& Normals() const { return m_Normals; }
    [[nodiscard]] const std::vector<Vector2>& Uvs() const { return m_Uvs; }
    [[nodiscard]] const std::vector<std::uint32_t>& Indices() const { return m_Indices; }
    [[nodiscard]] std::size_t TriangleCount() const { return m_Indices.size() / 3; }
    // The box around the positions, in the mesh's own space; the point at the origin for an empty mesh.
    [[nodiscard]] const Bounds& LocalBounds() const { return m_Bounds; }

private:
    std::vector<Vector3> m_Positions;
    std::vector<Vector3> m_Normals;
    std::vector<Vector2> m_Uvs;
    std::vector<std::uint32_t> m_Indices;
    Bounds m_Bounds;
};

// Reads a mesh file (the format above); one whose header disagrees with its length, an index out of range, a
// position that is not finite or an unknown version or flag gives the reason instead.
[[nodiscard]] BinaryRead<Mesh> ReadMesh(FileBytes bytes);

} // namespace engine
