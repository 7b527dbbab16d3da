#pragma once

#include "engine/content/NavMeshData.h"
#include "engine/math/Math.h"
#include "engine/nav/NavBakeSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navbake
{

// What the bake walks on: triangles in world space, each with the navigation area it bakes as.
struct BakeGeometry
{
    std::vector<engine::Vector3> vertices;
    std::vector<int> indices; // three per triangle, each below vertices.size()
    std::vector<std::uint8_t> areas; // one per triangle: 0..15, NotWalkableArea leaves it out as solid ground
};

struct BakeResult
{
    std::shared_ptr<engine::NavMeshData> mesh; // null when the bake failed
    std::string error;
};

// Areas 0 to 15 are walkable areas (an agent's area mask has one bit per area); this one is not walkable.
inline constexpr std::uint8_t NotWalkableArea = 1;
inline constexpr std::uint8_t MaxArea = 15;

// Bakes the navigation mesh of the geometry: a grid of tiles from the corner of the geometry's box. The same
// geometry and settings give the same bytes on every run. Geometry with no walkable surface gives a mesh of no
// tiles; settings out of range (a size not above 0, a slope outside 0..90) and geometry that is not finite fail.
[[nodiscard]] BakeResult BakeNavMesh(const BakeGeometry& geometry, const engine::NavBakeSettings& settings);

// The bytes of the navigation mesh file the game reads (see engine::NavMeshData).
[[nodiscard]] std::vector<std::uint8_t> WriteNavMeshFile(const engine::NavMeshData& mesh);

} // namespace navbake
