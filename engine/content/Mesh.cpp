/*
 * Decodes a mesh file into vertex and index arrays and refuses one that does not match its header
 * exactly. ReadMesh tests the header first, then compares the length it implies with the real one,
 * and after that allocates and reads the elements. A refusal carries a null asset and a reason; a
 * success moves the arrays into Mesh, whose constructor works out the bounds.
 */
#include "engine/content/Mesh.h"

#include "engine/base/Log.h"
#include "engine/content/detail/ByteReader.h"

#include <cmath>
#include <utility>

namespace engine
{

namespace
{

// 4 bytes of tag, 2 + 2 for version and flags, 4 + 4 for the two counts.
constexpr std::size_t HeaderBytes = 16;

[[nodiscard]] BinaryRead<Mesh> Refuse(std::string reason)
{
    return {nullptr, std::move(reason)};
}

template <glm::length_t N>
[[nodiscard]] glm::vec<N, float> ReadVector(detail::ByteReader& reader)
{
    glm::vec<N, float> value(0.0f);
    for (glm::length_t i = 0; i < N; ++i)
        value[i] = *reader.F32(); // the length was checked before
    return value;
}

} // namespace

Mesh::Mesh(std::vector<Vector3> positions, std::vector<Vector3> normals, std::vector<Vector2> uvs,
           std::vector<std::uint32_t> indices)
    : m_Positions(std::move(positions))
    , m_Normals(std::move(normals))
    , m_Uvs(std::move(uvs))
    , m_Indices(std::move(indices))
{
    if (!m_Positions.empty())
    {
        // Starts at the first vertex with no size, not at the origin, so a mesh that lies far from
        // the origin does not get a box stretched back to it.
        m_Bounds = Bounds(m_Positions.front(), Vector3(0.0f));
        for (const Vector3& position : m_Positions)
            m_Bounds.Encapsulate(position);
    }
}

BinaryRead<Mesh> ReadMesh(FileBytes bytes)
{
    detail::ByteReader reader(bytes);
    if (!reader.Tag("ZMSH"))
        return Refuse("not a mesh file: it does not start with \"ZMSH\"");
    const auto version = reader.U16();
    const auto flags = reader.U16();
    const auto vertexCount = reader.U32();
    const auto indexCount = reader.U32();
    // Fields are read in order and a later one is never shorter than an earlier one, so if any ran
    // past the end, the last did too; this one test covers all four.
    if (!indexCount)
        return Refuse(Concat("truncated: the header needs ", HeaderBytes, " bytes, the file has ", bytes.size()));
    if (*version != Mesh::FormatVersion)
        return Refuse(
            Concat("it is mesh format version ", *version, "; this game reads version ", Mesh::FormatVersion));
    if ((*flags & ~(Mesh::HasNormals | Mesh::HasUvs)) != 0)
        return Refuse(Concat("its header has unknown flags (", *flags, ")"));
    if (*vertexCount > Mesh::MaxVertices || *indexCount > Mesh::MaxIndices)
        return Refuse(Concat("its header claims ", *vertexCount, " vertices and ", *indexCount,
                             " indices; a mesh has at most ", Mesh::MaxVertices, " and ", Mesh::MaxIndices));
    if (*indexCount % 3 != 0)
        return Refuse(Concat("its ", *indexCount, " indices are not whole triangles"));

    const bool hasNormals = (*flags & Mesh::HasNormals) != 0;
    const bool hasUvs = (*flags & Mesh::HasUvs) != 0;
    const std::uint64_t floatsPerVertex = 3u + (hasNormals ? 3u : 0u) + (hasUvs ? 2u : 0u);
    // Three vertices with normals and one triangle: 6 floats per vertex, so 16 + 3 * 6 * 4 + 3 * 4
    // = 100 bytes. A longer file is refused as well as a shorter one.
    const std::uint64_t expected = HeaderBytes + *vertexCount * floatsPerVertex * 4u + *indexCount * 4ull;
    if (expected != bytes.size())
        return Refuse(Concat(expected > bytes.size() ? "truncated: " : "", "its header promises ", *vertexCount,
                             " vertices and ", *indexCount, " indices (", expected, " bytes), the file has ",
                             bytes.size()));

    std::vector<Vector3> positions(*vertexCount);
    for (std::uint32_t i = 0; i < *vertexCount; ++i)
    {
        positions[i] = ReadVector<3>(reader);
        // The bounds are built from the positions, so a NaN or an infinity would spoil the box.
        if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
            return Refuse(Concat("the position of vertex ", i, " is not a finite number"));
    }
    std::vector<Vector3> normals;
    if (hasNormals)
    {
        normals.resize(*vertexCount);
        for (Vector3& normal : normals)
            normal = ReadVector<3>(reader);
    }
    std::vector<Vector2> uvs;
    if (hasUvs)
    {
        uvs.resize(*vertexCount);
        for (Vector2& uv : uvs)
            uv = ReadVector<2>(reader);
    }
    std::vector<std::uint32_t> indices(*indexCount);
    for (std::uint32_t i = 0; i < *indexCount; ++i)
    {
        indices[i] = *reader.U32();
        // With 3 vertices, index 3 is already refused; with none, any index is.
        if (indices[i] >= *vertexCount)
            return Refuse(Concat("index ", i, " names vertex ", indices[i], ", but the mesh has ", *vertexCount));
    }
    return {std::make_shared<Mesh>(std::move(positions), std::move(normals), std::move(uvs), std::move(indices)), {}};
}

} // namespace engine
