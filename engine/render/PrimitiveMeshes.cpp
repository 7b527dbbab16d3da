#include "engine/render/PrimitiveMeshes.h"

#include <array>
#include <cmath>
#include <vector>

namespace engine
{

namespace
{

// Around the curved shapes; enough for a placeholder to read as round.
constexpr int RoundSegments = 24;
constexpr int SphereRings = 16;
constexpr int CapsuleCapRings = 8;
// The bones of a placeholder body: many on screen at once, each a few pixels across.
constexpr int CoarseSegments = 8;
constexpr int CoarseCapRings = 2;

struct MeshBuilder
{
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;

    std::uint32_t Vertex(const Vector3& position, const Vector3& normal, const Vector2& uv)
    {
        positions.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }

    // a, b, c clockwise seen from the side the normals face.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        indices.insert(indices.end(), {a, b, c});
    }

    // Corners in order bottom-left, top-left, top-right, bottom-right as seen from the front.
    void Quad(std::uint32_t bottomLeft, std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomRight)
    {
        Triangle(bottomLeft, topLeft, topRight);
        Triangle(bottomLeft, topRight, bottomRight);
    }

    [[nodiscard]] std::shared_ptr<Mesh> Build()
    {
        return std::make_shared<Mesh>(std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
    }
};

// One face of the unit box, seen from outside: normal n, with right and up spanning the face.
void BoxFace(MeshBuilder& mesh, const Vector3& n, const Vector3& right, const Vector3& up)
{
    const Vector3 centre = n * 0.5f;
    const Vector3 r = right * 0.5f;
    const Vector3 u = up * 0.5f;
    const std::uint32_t bottomLeft = mesh.Vertex(centre - r - u, n, Vector2(0.0f, 0.0f));
    const std::uint32_t topLeft = mesh.Vertex(centre - r + u, n, Vector2(0.0f, 1.0f));
    const std::uint32_t topRight = mesh.Vertex(centre + r + u, n, Vector2(1.0f, 1.0f));
    const std::uint32_t bottomRight = mesh.Vertex(centre + r - u, n, Vector2(1.0f, 0.0f));
    mesh.Quad(bottomLeft, topLeft, topRight, bottomRight);
}

std::shared_ptr<Mesh> MakeBox()
{
    MeshBuilder mesh;
    // Seen from outside with +Y up (or +Z up for the top and bottom), the viewer's right in a left-handed world
    // is Cross(n, up).
    const std::array<std::array<Vector3, 2>, 6> faces{{
        {Vector3(0, 0, -1), Vector3(0, 1, 0)},
        {Vector3(0, 0, 1), Vector3(0, 1, 0)},
        {Vector3(-1, 0, 0), Vector3(0, 1, 0)},
        {Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {Vector3(0, 1, 0), Vector3(0, 0, 1)},
        {Vector3(0, -1, 0), Vector3(0, 0, -1)},
    }};
    for (const auto& [normal, up] : faces)
        BoxFace(mesh, normal, Cross(normal, up), up);
    return mesh.Build();
}

std::shared_ptr<Mesh> MakePlane()
{
    MeshBuilder mesh;
    BoxFace(mesh, Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1));
    for (Vector3& position : mesh.positions)
        position.y = 0.0f;
    return mesh.Build();
}

// A band of rings around +Y: ring r at height heights[r] with radius radii[r]; the normals point away from
// normalCentres[r] on the axis. Quads join each ring to the next one up.
void RingBand(MeshBuilder& mesh, const std::vector<float>& heights, const std::vector<float>& radii,
              const std::vector<float>& normalCentres, const std::vector<float>& vs, int segments = RoundSegments)
{
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    const auto perRing = static_cast<std::uint32_t>(segments + 1); // the seam is doubled so its texture coordinates can wrap
    for (std::size_t ring = 0; ring < heights.size(); ++ring)
    {
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float u = static_cast<float>(segment) / static_cast<float>(segments);
            const float angle = u * 2.0f * Pi;
            const Vector3 around(std::sin(angle), 0.0f, std::cos(angle));
            const Vector3 position = around * radii[ring] + Vector3(0.0f, heights[ring], 0.0f);
            const Vector3 normal = Normalize(position - Vector3(0.0f, normalCentres[ring], 0.0f));
            mesh.Vertex(position, normal, Vector2(u, vs[ring]));
        }
    }
    for (std::uint32_t ring = 0; ring + 1 < heights.size(); ++ring)
    {
        for (std::uint32_t segment = 0; segment + 1 < perRing; ++segment)
        {
            const std::uint32_t lower = first + ring * perRing + segment;
            const std::uint32_t upper = lower + perRing;
            // Going round by +angle turns +Z towards +X: seen from outside that runs right to left, so the next
            // segment is the quad's left side.
            mesh.Quad(lower + 1, upper + 1, upper, lower);
        }
    }
}

std::shared_ptr<Mesh> MakeSphere()
{
    MeshBuilder mesh;
    std::vector<float> heights;
    std::vector<float> radii;
    std::vector<float> vs;
    for (int ring = 0; ring <= SphereRings; ++ring)
    {
        const float v = static_cast<float>(ring) / SphereRings;
        const float polar = Pi * (1.0f - v); // from the bottom pole up
        heights.push_back(0.5f * std::cos(polar));
        radii.push_back(0.5f * std::sin(polar));
        vs.push_back(v);
    }
    RingBand(mesh, heights, radii, std::vector<float>(heights.size(), 0.0f), vs);
    return mesh.Build();
}

std::shared_ptr<Mesh> MakeCapsule(int segments, int capRings)
{
    constexpr float radius = 0.5f;
    constexpr float halfHeight = 1.0f;
    constexpr float cylinderTop = halfHeight - radius;
    MeshBuilder mesh;
    std::vector<float> heights;
    std::vector<float> radii;
    std::vector<float> centres;
    for (int ring = 0; ring <= capRings; ++ring)
    {
        const float polar = Pi - 0.5f * Pi * static_cast<float>(ring) / static_cast<float>(capRings); // bottom pole to equator
        heights.push_back(-cylinderTop + radius * std::cos(polar));
        radii.push_back(radius * std::sin(polar));
        centres.push_back(-cylinderTop);
    }
    for (int ring = 0; ring <= capRings; ++ring)
    {
        const float polar = 0.5f * Pi - 0.5f * Pi * static_cast<float>(ring) / static_cast<float>(capRings); // equator to top pole
        heights.push_back(cylinderTop + radius * std::cos(polar));
        radii.push_back(radius * std::sin(polar));
        centres.push_back(cylinderTop);
    }
    std::vector<float> vs;
    for (const float height : heights)
        vs.push_back((height + halfHeight) / (2.0f * halfHeight));
    RingBand(mesh, heights, radii, centres, vs, segments);
    return mesh.Build();
}

} // namespace

std::shared_ptr<Mesh> MakePrimitiveMesh(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::Box:
        return MakeBox();
    case PrimitiveType::Sphere:
        return MakeSphere();
    case PrimitiveType::Capsule:
        return MakeCapsule(RoundSegments, CapsuleCapRings);
    case PrimitiveType::Plane:
        return MakePlane();
    case PrimitiveType::None:
        break;
    }
    return nullptr;
}

std::shared_ptr<Mesh> MakeCoarseCapsuleMesh()
{
    return MakeCapsule(CoarseSegments, CoarseCapRings);
}

} // namespace engine
