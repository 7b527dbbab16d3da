/*
 * Bakes level triangles into a tiled Detour navigation mesh and writes that mesh as a file.
 * BakeNavMesh checks the settings and the geometry, Prepare turns the geometry into Recast's form
 * once, and BakeTile then runs the Recast steps for each tile on its own. Nothing is shared
 * between tiles but the prepared geometry, which they only read. The first error stops the bake
 * and comes back as text. WriteNavMeshFile lays out a finished mesh byte by byte, low byte first.
 */
#include "tools/navbake/NavBake.h"

#include "engine/base/Log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace navbake
{

namespace
{

using engine::Concat;
using engine::Vector3;

// Recast's own area numbers: 0 is no area (solid, not walkable); ours move up by one so that area 0 walks. Ground
// marked not walkable bakes first as an area of its own, so that the filter letting agents step onto low ledges
// cannot make it walkable, and is left out right after that filter.
constexpr unsigned char MarkedNotWalkable = RC_WALKABLE_AREA;

// Area 0 becomes 1 and area 3 becomes 4; BakeTile takes the one off again once the polygons are
// made.
[[nodiscard]] unsigned char RecastArea(std::uint8_t area)
{
    return area == NotWalkableArea ? MarkedNotWalkable : static_cast<unsigned char>(area + 1);
}

// Keeps the first error Recast reports, which says why a step failed.
class BakeContext final : public rcContext
{
public:
    BakeContext()
        : rcContext(true)
    {
        // The base constructor switches on both logging and timers; only the log is used here.
        enableTimer(false);
    }

    [[nodiscard]] const std::string& FirstError() const { return m_FirstError; }

private:
    void doLog(const rcLogCategory category, const char* message, const int length) override
    {
        // Errors after the first are dropped. The length is held at 0 or more, because a negative
        // one would turn into a huge size.
        if (category == RC_LOG_ERROR && m_FirstError.empty())
            m_FirstError.assign(message, static_cast<std::size_t>(std::max(length, 0)));
    }

    std::string m_FirstError;
};

// Recast objects must go back through their own free functions, not delete. With these owners
// every early return in BakeTile releases what it has made so far.
template <typename T, void (*Free)(T*)>
struct RecastDeleter
{
    void operator()(T* object) const { Free(object); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, RecastDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RecastDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastDeleter<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RecastDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Returns an empty string when the settings can be used, otherwise a message naming the first bad
// one. It has to run before any tile arithmetic, which divides by the cell sizes.
[[nodiscard]] std::string CheckSettings(const engine::NavBakeSettings& settings)
{
    const std::pair<const char*, float> positive[] = {
        {"agentRadius", settings.agentRadius}, {"agentHeight", settings.agentHeight},
        {"cellSize", settings.cellSize},       {"cellHeight", settings.cellHeight},
    };
    for (const auto& [name, value] : positive)
    {
        if (!(std::isfinite(value) && value > 0.0f))
            return Concat("the bake setting ", name, " is ", value, "; it must be above 0");
    }
    if (!(std::isfinite(settings.agentClimb) && settings.agentClimb >= 0.0f))
        return Concat("the bake setting agentClimb is ", settings.agentClimb, "; it must be 0 or more");
    // Written as a negated range because NaN fails both comparisons and is then refused too.
    if (!(settings.agentMaxSlope >= 0.0f && settings.agentMaxSlope <= 90.0f))
        return Concat("the bake setting agentMaxSlope is ", settings.agentMaxSlope, "; it must be 0 to 90");
    // A tile holds at most 2^10 cells a side, so its polygon references stay within 32 bits.
    if (settings.tileCells < 16 || settings.tileCells > 1024)
        return Concat("the bake setting tileCells is ", settings.tileCells, "; it must be 16 to 1024");
    return {};
}

// Returns an empty string when the geometry can be used. Prepare reads indices and vertices
// without checks of its own, so it relies on this having passed.
[[nodiscard]] std::string CheckGeometry(const BakeGeometry& geometry)
{
    if (geometry.indices.size() % 3 != 0 || geometry.areas.size() != geometry.indices.size() / 3)
        return Concat("the geometry has ", geometry.indices.size(), " indices and ", geometry.areas.size(),
                      " triangle areas; it needs three indices per area");
    for (std::size_t i = 0; i < geometry.vertices.size(); ++i)
    {
        const Vector3& v = geometry.vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Concat("vertex ", i, " of the geometry is not a finite point");
    }
    for (std::size_t i = 0; i < geometry.indices.size(); ++i)
    {
        if (geometry.indices[i] < 0 || std::size_t(geometry.indices[i]) >= geometry.vertices.size())
            return Concat("index ", i, " of the geometry names vertex ", geometry.indices[i], " of ",
                          geometry.vertices.size());
    }
    // An area becomes a bit of a 16-bit polygon flag in BakeTile, so its number has to be bounded.
    for (std::size_t i = 0; i < geometry.areas.size(); ++i)
    {
        if (geometry.areas[i] > MaxArea)
            return Concat("triangle ", i, " of the geometry has area ", int(geometry.areas[i]), "; areas are 0 to ",
                          int(MaxArea));
    }
    return {};
}

// The geometry in Recast's terms: flat vertex coordinates and, per triangle, Recast's area (walkable only where
// the slope allows it) and its box on the ground, to pick the triangles of each tile.
struct PreparedGeometry
{
    std::vector<float> vertices;
    std::vector<int> indices;
    std::vector<unsigned char> areas;
    std::vector<float> groundBoxes; // minX, minZ, maxX, maxZ per triangle
    float bmin[3] = {0.0f, 0.0f, 0.0f};
    float bmax[3] = {0.0f, 0.0f, 0.0f};
};

[[nodiscard]] PreparedGeometry Prepare(const BakeGeometry& geometry, const engine::NavBakeSettings& settings)
{
    PreparedGeometry prepared;
    prepared.vertices.reserve(geometry.vertices.size() * 3);
    for (const Vector3& v : geometry.vertices)
        prepared.vertices.insert(prepared.vertices.end(), {v.x, v.y, v.z});
    prepared.indices = geometry.indices;
    // Finding the bounds reads a first vertex; with no vertices the box stays at zero.
    if (!geometry.vertices.empty())
        rcCalcBounds(prepared.vertices.data(), int(geometry.vertices.size()), prepared.bmin, prepared.bmax);

    // Walkable by the steepness of the surface whichever way it faces, so that the bake does not depend on the
    // winding of authored meshes; an underside merges into the solid above it.
    const float minUpward = std::cos(settings.agentMaxSlope * engine::Deg2Rad);
    const std::size_t triangleCount = geometry.areas.size();
    // Triangles that are too steep keep this value but stay in the list, since they still have to
    // block as walls.
    prepared.areas.resize(triangleCount, RC_NULL_AREA);
    prepared.groundBoxes.resize(triangleCount * 4);
    for (std::size_t t = 0; t < triangleCount; ++t)
    {
        const Vector3& a = geometry.vertices[std::size_t(geometry.indices[t * 3])];
        const Vector3& b = geometry.vertices[std::size_t(geometry.indices[t * 3 + 1])];
        const Vector3& c = geometry.vertices[std::size_t(geometry.indices[t * 3 + 2])];
        const Vector3 normal = glm::cross(b - a, c - a);
        const float length = glm::length(normal);
        // The upward part of the normal over its length is the cosine of the slope. With a limit
        // of 45 degrees the bound is about 0.71: a 30 degree ramp gives 0.87 and walks, a wall
        // gives 0 and does not. A triangle without area has length 0 and is skipped before the
        // division.
        if (length > 0.0f && std::abs(normal.y) / length >= minUpward)
            prepared.areas[t] = RecastArea(geometry.areas[t]);
        prepared.groundBoxes[t * 4] = std::min({a.x, b.x, c.x});
        prepared.groundBoxes[t * 4 + 1] = std::min({a.z, b.z, c.z});
        prepared.groundBoxes[t * 4 + 2] = std::max({a.x, b.x, c.x});
        prepared.groundBoxes[t * 4 + 3] = std::max({a.z, b.z, c.z});
    }
    return prepared;
}

// With both members empty the tile is a success without ground, which BakeNavMesh leaves out;
// error is set only when a step failed.
struct TileBake
{
    std::vector<std::uint8_t> data; // empty: nothing walkable in the tile
    std::string error;
};

// Voxelises the triangles near the tile, filters and shrinks the walkable surface, splits it into
// regions, outlines them as polygons and packs those for Detour. Each step feeds the next, so
// their order is fixed.
[[nodiscard]] TileBake BakeTile(const PreparedGeometry& geometry, const engine::NavBakeSettings& settings, int tileX, int tileY)
{
    BakeContext context;
    rcConfig config;
    std::memset(&config, 0, sizeof config);
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // more agile than the real one. With cells 0.25 high, a height of 1.8 becomes 8 cells and a
    // climb of 0.4 becomes 1.
    config.walkableHeight = int(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = int(std::floor(settings.agentClimb / config.ch));
    config.walkableRadius = int(std::ceil(settings.agentRadius / config.cs));
    // Recast counts edge lengths in cells, so the 12 world units are divided by the cell size.
    config.maxEdgeLen = int(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Both are counted in cells: Recast drops isolated regions below the first and tries to merge
    // those below the second into a neighbour.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.tileSize = settings.tileCells;
    // The border lets a tile see the geometry just past its edge, so that neighbouring tiles meet.
    config.borderSize = config.walkableRadius + 3;
    // The border lies on both sides: 64 cells with a radius of 3 cells have a border of 6 and a
    // field 76 cells wide.
    config.width = config.tileSize + config.borderSize * 2;
    config.height = config.width;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;

    const float tileWidth = float(config.tileSize) * config.cs;
    // The box is the tile plus its border. With tiles of 64 cells of 0.5 and a border of 6, tile 1
    // covers 32 to 64 from the geometry's corner and its box 29 to 67. Vertically it takes the
    // whole geometry.
    config.bmin[0] = geometry.bmin[0] + float(tileX) * tileWidth - float(config.borderSize) * config.cs;
    config.bmin[1] = geometry.bmin[1];
    config.bmin[2] = geometry.bmin[2] + float(tileY) * tileWidth - float(config.borderSize) * config.cs;
    config.bmax[0] = geometry.bmin[0] + float(tileX + 1) * tileWidth + float(config.borderSize) * config.cs;
    config.bmax[1] = geometry.bmax[1];
    config.bmax[2] = geometry.bmin[2] + float(tileY + 1) * tileWidth + float(config.borderSize) * config.cs;

    TileBake result;
    // Adds the tile and Recast's own first error to the step's name; result.data is still empty at
    // each place this is used.
    const auto failed = [&](const char* step) {
        result.error = Concat("tile (", tileX, ", ", tileY, "): ", step, " failed",
                              context.FirstError().empty() ? "" : ": ", context.FirstError());
        return result;
    };

    std::vector<int> tileTriangles;
    std::vector<unsigned char> tileAreas;
    for (std::size_t t = 0; t < geometry.areas.size(); ++t)
    {
        const float* box = &geometry.groundBoxes[t * 4];
        // Only boxes fully outside are skipped. A triangle across several tiles goes into each of
        // them, so that the tiles agree along their shared edges.
        if (box[2] < config.bmin[0] || box[0] > config.bmax[0] || box[3] < config.bmin[2] || box[1] > config.bmax[2])
            continue;
        // These indices still point into the full vertex array, so the rasteriser below is given
        // all the vertices.
        tileTriangles.insert(tileTriangles.end(), geometry.indices.begin() + std::ptrdiff_t(t * 3),
                             geometry.indices.begin() + std::ptrdiff_t(t * 3 + 3));
        tileAreas.push_back(geometry.areas[t]);
    }
    if (tileAreas.empty())
        return result;

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax,
                                       config.cs, config.ch))
        return failed("making the voxel field");
    // The climb also serves as the merge distance: where overlapping surfaces end within it of
    // each other, the merged span keeps the higher area number.
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(), int(geometry.vertices.size() / 3),
                              tileTriangles.data(), tileAreas.data(), int(tileAreas.size()), *solid,
                              config.walkableClimb))
        return failed("rasterising the geometry");
    // This filter can make spans walkable, while the next two only take walkability away, at drops
    // and under low ceilings. It goes first so that they also judge what it added.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    CompactHeightfield compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact))
        return failed("compacting the voxel field");
    // The compact field holds what the later steps need, so the larger voxel field is freed early
    // to keep memory down.
    solid.reset();
    // This has to come before the erosion, so that the agent's radius is kept off marked ground
    // just as off a wall.
    for (int i = 0; i < compact->spanCount; ++i)
    {
        if (compact->areas[i] == MarkedNotWalkable)
            compact->areas[i] = RC_NULL_AREA;
    }
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact))
        return failed("keeping the agent's radius off the walls");
    // The region step grows its regions from these distances, so they must be measured after the
    // erosion and before it.
    if (!rcBuildDistanceField(&context, *compact))
        return failed("measuring the distance to the walls");
    if (!rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea, config.mergeRegionArea))
        return failed("splitting the walkable ground into regions");

    ContourSet contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours))
        return failed("tracing the region outlines");
    // The filters and the erosion may leave no ground at all, which is an empty tile and not an
    // error.
    if (contours->nconts == 0)
        return result;
    PolyMesh polygons(rcAllocPolyMesh());
    if (!polygons || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polygons))
        return failed("making the polygons");
    PolyMeshDetail detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polygons, *compact, config.detailSampleDist,
                                          config.detailSampleMaxError, *detail))
        return failed("fitting the polygons to the ground");
    if (polygons->npolys == 0)
        return result;

    // Back to our area numbers; an agent's area mask picks polygons by one flag bit per area.
    for (int i = 0; i < polygons->npolys; ++i)
    {
        // Recast's area 4 is ours 3 and gets flag 8. Polygons are made only from walkable ground,
        // so the area is at least 1 and the subtraction cannot wrap.
        const unsigned char area = static_cast<unsigned char>(polygons->areas[i] - 1);
        polygons->areas[i] = area;
        polygons->flags[i] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams params;
    // Fields not set below stay zero, which for Detour means no off-mesh connections.
    std::memset(&params, 0, sizeof params);
    // The parameters only point into polygons and detail, so both must live until the tile has
    // been written.
    params.verts = polygons->verts;
    params.vertCount = polygons->nverts;
    params.polys = polygons->polys;
    params.polyAreas = polygons->areas;
    params.polyFlags = polygons->flags;
    params.polyCount = polygons->npolys;
    params.nvp = polygons->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes the agent's measures in world units, not in the cells used for Recast above.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    // These are stored inside the tile's data and must equal the x and y that BakeNavMesh records
    // beside it.
    params.tileX = tileX;
    params.tileY = tileY;
    params.tileLayer = 0;
    rcVcopy(params.bmin, polygons->bmin);
    rcVcopy(params.bmax, polygons->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return failed("writing the tile");
    // Detour allocated the buffer, so it is copied and then given back through dtFree.
    result.data.assign(data, data + dataSize);
    dtFree(data);
    return result;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Shifting fixes the byte order as low byte first on any machine: 0x01020304 is written as 04
    // 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

void PutF32(std::vector<std::uint8_t>& out, float value)
{
    // The float's bits are copied unchanged, so the value read back is exact.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

} // namespace

// On success the result holds a mesh, possibly one without tiles; on failure it holds only an
// error.
BakeResult BakeNavMesh(const BakeGeometry& geometry, const engine::NavBakeSettings& settings)
{
    BakeResult result;
    if (std::string fault = CheckSettings(settings); !fault.empty())
    {
        result.error = std::move(fault);
        return result;
    }
    if (std::string fault = CheckGeometry(geometry); !fault.empty())
    {
        result.error = std::move(fault);
        return result;
    }

    const PreparedGeometry prepared = Prepare(geometry, settings);
    const float tileWidth = float(settings.tileCells) * settings.cellSize;
    // A part of a tile counts as a whole one: 100 units at a tile width of 32 need 4. Flat or
    // empty geometry still gives 1, never 0.
    const int tilesX = std::max(1, int(std::ceil((prepared.bmax[0] - prepared.bmin[0]) / tileWidth)));
    const int tilesY = std::max(1, int(std::ceil((prepared.bmax[2] - prepared.bmin[2]) / tileWidth)));
    // The product is taken in 64 bits, since two large int counts could overflow before the
    // comparison.
    if (std::int64_t(tilesX) * tilesY > std::int64_t(engine::NavMeshData::MaxTiles))
    {
        result.error = Concat("the geometry spans ", tilesX, " x ", tilesY, " tiles; a mesh has at most ",
                              engine::NavMeshData::MaxTiles, " (make the tiles larger)");
        return result;
    }

    std::vector<engine::NavMeshData::Tile> tiles;
    // Without triangles no tile is baked, and the mesh comes out with an empty tile list.
    for (int y = 0; y < tilesY && !geometry.areas.empty(); ++y)
    {
        for (int x = 0; x < tilesX; ++x)
        {
            TileBake tile = BakeTile(prepared, settings, x, y);
            // One failed tile discards the whole bake, so a mesh with a hole in it is never
            // returned.
            if (!tile.error.empty())
            {
                result.error = std::move(tile.error);
                return result;
            }
            if (!tile.data.empty())
                tiles.push_back({x, y, 0, std::move(tile.data)});
        }
    }
    // The same corner from which BakeTile places its tiles; another origin would shift tile
    // lookups against the baked data.
    const Vector3 origin(prepared.bmin[0], prepared.bmin[1], prepared.bmin[2]);
    result.mesh = std::make_shared<engine::NavMeshData>(origin, tileWidth, tileWidth, std::move(tiles));
    return result;
}

std::vector<std::uint8_t> WriteNavMeshFile(const engine::NavMeshData& mesh)
{
    // A header of 32 bytes comes first: mark, version, a zero, origin, tile sizes and tile count.
    // Each tile adds 16 bytes and its data. A change to this order or these widths makes a
    // different format for whatever reads it.
    std::vector<std::uint8_t> out{'Z', 'N', 'A', 'V'};
    PutU16(out, engine::NavMeshData::FormatVersion);
    PutU16(out, 0);
    PutF32(out, mesh.Origin().x);
    PutF32(out, mesh.Origin().y);
    PutF32(out, mesh.Origin().z);
    PutF32(out, mesh.TileWidth());
    PutF32(out, mesh.TileHeight());
    PutU32(out, static_cast<std::uint32_t>(mesh.Tiles().size()));
    for (const engine::NavMeshData::Tile& tile : mesh.Tiles())
    {
        PutI32(out, tile.x);
        PutI32(out, tile.y);
        PutI32(out, tile.layer);
        // The length goes before the data, so a reader knows where the next tile begins.
        PutU32(out, static_cast<std::uint32_t>(tile.data.size()));
        out.insert(out.end(), tile.data.begin(), tile.data.end());
    }
    return out;
}

} // namespace navbake
