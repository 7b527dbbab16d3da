/*
 * Vets the raw bytes of one Detour tile and answers with a text that names the first fault found,
 * or an empty text when every check passes. The order is what keeps the reads in bounds: the size
 * must hold a header, the header's counts must be in range, and the section sizes they give must
 * add up to the whole buffer before a pointer into it is used. Polygons, bounding nodes and
 * off-mesh links are then walked, so that the indices checked there stay within their tables.
 */
#include "engine/nav/detail/DetourTileCheck.h"

#include "engine/base/Log.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::detail
{

namespace
{

// Rounds up to a multiple of 4, as the library does for each section: 5 becomes 8, and 8 stays 8.
[[nodiscard]] constexpr std::size_t Align4(std::size_t bytes)
{
    return (bytes + 3) & ~std::size_t{3};
}

[[nodiscard]] bool AllFinite(const float* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// The sections of a tile, in the order the navigation library lays them out after the header.
struct TileLayout
{
    // These point into the caller's buffer and own nothing, so they last only as long as it does.
    const float* verts = nullptr;
    const dtPoly* polys = nullptr;
    const dtPolyDetail* detailMeshes = nullptr;
    const float* detailVerts = nullptr;
    const std::uint8_t* detailTris = nullptr;
    const dtBVNode* bvTree = nullptr;
    const dtOffMeshConnection* offMeshCons = nullptr;
};

// Must pass before section sizes are computed, since a negative count cast to std::size_t would
// turn into a huge size.
[[nodiscard]] std::string CheckCounts(const dtMeshHeader& header)
{
    // This array and the names below are matched by index, so a count added to one needs its name
    // at the same place in the other.
    const int counts[] = {header.polyCount,       header.vertCount,      header.maxLinkCount,
                          header.detailMeshCount, header.detailVertCount, header.detailTriCount,
                          header.bvNodeCount,     header.offMeshConCount, header.offMeshBase};
    const char* names[] = {"polygon count",       "vertex count",        "link count",
                           "detail mesh count",   "detail vertex count", "detail triangle count",
                           "bounding node count", "off-mesh link count", "off-mesh base"};
    for (std::size_t i = 0; i < std::size(counts); ++i)
    {
        // Every count is below 2^24, so the section sizes below cannot overflow.
        if (counts[i] < 0 || counts[i] > (1 << 24))
            return Concat("its ", names[i], " is ", counts[i]);
    }
    // The library builds a free list of links that starts at the last one: it needs one at least.
    if (header.maxLinkCount < 1)
        return "it has room for no link";
    // Ground polygons come first and off-mesh links fill the rest: with a base of 10 and 2 links
    // there must be 12 polygons, of which 10 and 11 are the links. The range check above keeps
    // this sum from overflowing.
    if (header.offMeshBase + header.offMeshConCount != header.polyCount)
        return Concat("its ", header.offMeshBase, " ground polygons and ", header.offMeshConCount,
                      " off-mesh links do not add up to its ", header.polyCount, " polygons");
    // One detail mesh per ground polygon is what lets CheckPolygons index the detail meshes by
    // polygon number.
    if (header.detailMeshCount != header.offMeshBase)
        return Concat("it has ", header.detailMeshCount, " detail meshes for ", header.offMeshBase,
                      " ground polygons");
    if (!AllFinite(header.bmin, 3) || !AllFinite(header.bmax, 3) || !std::isfinite(header.walkableHeight) ||
        !std::isfinite(header.walkableRadius) || !std::isfinite(header.walkableClimb) ||
        !std::isfinite(header.bvQuantFactor))
        return "its header holds a value that is not a finite number";
    return {};
}

// Relies on CheckCounts having passed and on the sections filling the buffer exactly; it does no
// bounds check of its own on the tables it walks.
[[nodiscard]] std::string CheckPolygons(const dtMeshHeader& header, const TileLayout& tile)
{
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = tile.polys[i];
        const bool offMesh = i >= header.offMeshBase;
        const unsigned char wantedType = offMesh ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND;
        if (poly.getType() != wantedType)
            return Concat("polygon ", i, " is of type ", int(poly.getType()), " where ",
                          offMesh ? "an off-mesh link" : "a ground polygon", " belongs");
        const int minVerts = offMesh ? 2 : 3;
        const int maxVerts = offMesh ? 2 : DT_VERTS_PER_POLYGON;
        if (poly.vertCount < minVerts || poly.vertCount > maxVerts)
            return Concat("polygon ", i, " has ", int(poly.vertCount), " vertices");
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.verts[j] >= header.vertCount)
                return Concat("polygon ", i, " names vertex ", poly.verts[j], " of ", header.vertCount);
            const unsigned short neighbour = poly.neis[j];
            // A neighbour is stored as its index plus one, with 0 for none. With 12 polygons, 12
            // names polygon 11 and passes, while 13 is refused. With DT_EXT_LINK set the value
            // describes a tile border instead of a polygon, so it is not held to the count.
            if (neighbour != 0 && (neighbour & DT_EXT_LINK) == 0 && neighbour - 1 >= header.polyCount)
                return Concat("polygon ", i, " names neighbour ", neighbour - 1, " of ", header.polyCount);
        }
        // Off-mesh links have no detail mesh; indexing the table with their number would read past
        // its end.
        if (offMesh)
            continue;
        const dtPolyDetail& detail = tile.detailMeshes[i];
        // Widened before adding, so that with a 64-bit size_t a large base cannot wrap round to a
        // small sum.
        if (std::size_t(detail.vertBase) + detail.vertCount > std::size_t(header.detailVertCount) ||
            std::size_t(detail.triBase) + detail.triCount > std::size_t(header.detailTriCount))
            return Concat("the detail mesh of polygon ", i, " reaches past the detail vertices or triangles");
        // The library finds the nearest point of a polygon along the outline of its detail triangles, and reads a
        // point that is not there when it has none.
        bool outlined = false;
        for (int t = 0; t < detail.triCount; ++t)
        {
            // Four bytes per triangle: three corners, then the flags of its edges.
            const std::uint8_t* corners = &tile.detailTris[(std::size_t(detail.triBase) + t) * 4];
            for (int k = 0; k < 3; ++k)
            {
                // Corners number the polygon's own vertices first and its detail vertices after
                // them. With 5 and 2 of these, 0 to 4 are the polygon's, 5 and 6 are detail ones,
                // and 7 is refused.
                if (corners[k] >= poly.vertCount + detail.vertCount)
                    return Concat("detail triangle ", t, " of polygon ", i, " names corner ", int(corners[k]),
                                  " of ", poly.vertCount + detail.vertCount);
                outlined = outlined || (dtGetDetailTriEdgeFlags(corners[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        // This also refuses a ground polygon with no detail triangles at all, as the loop then
        // never sets the flag.
        if (!outlined)
            return Concat("the detail mesh of polygon ", i, " has no triangle on its outline");
    }
    return {};
}

} // namespace

// The facts are written only on success. The sections are read in place through casts, so data
// must be aligned for the structs it holds; a size too small for the header is refused before data
// is touched.
std::string CheckDetourTile(const std::uint8_t* data, std::size_t size, std::int32_t x, std::int32_t y,
                            std::int32_t layer, DetourTileFacts& facts)
{
    const std::size_t headerSize = Align4(sizeof(dtMeshHeader));
    if (size < headerSize)
        return Concat("its ", size, " bytes cannot hold a tile header of ", headerSize);
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC)
        return "its data is not a navigation tile (wrong magic number)";
    if (header.version != DT_NAVMESH_VERSION)
        return Concat("its data is tile format ", header.version, "; this game reads ", DT_NAVMESH_VERSION);
    // The tile must sit where the caller expects it, so bytes that belong to another place in the
    // grid are refused.
    if (header.x != x || header.y != y || header.layer != layer)
        return Concat("its data says it is tile (", header.x, ", ", header.y, ") layer ", header.layer);
    if (std::string fault = CheckCounts(header); !fault.empty())
        return fault;

    // Same order as the library's layout, because the pointers below are advanced by these sizes.
    const std::size_t sections[] = {
        Align4(sizeof(float) * 3 * std::size_t(header.vertCount)),
        Align4(sizeof(dtPoly) * std::size_t(header.polyCount)),
        Align4(sizeof(dtLink) * std::size_t(header.maxLinkCount)),
        Align4(sizeof(dtPolyDetail) * std::size_t(header.detailMeshCount)),
        Align4(sizeof(float) * 3 * std::size_t(header.detailVertCount)),
        Align4(4 * std::size_t(header.detailTriCount)),
        Align4(sizeof(dtBVNode) * std::size_t(header.bvNodeCount)),
        Align4(sizeof(dtOffMeshConnection) * std::size_t(header.offMeshConCount)),
    };
    std::size_t expected = headerSize;
    for (std::size_t section : sections)
        expected += section;
    // An exact match is required: spare bytes at the end are refused just like missing ones.
    if (expected != size)
        return Concat("its header describes ", expected, " bytes of tile data; it has ", size);

    TileLayout tile;
    const std::uint8_t* at = data + headerSize;
    tile.verts = reinterpret_cast<const float*>(at);
    at += sections[0];
    tile.polys = reinterpret_cast<const dtPoly*>(at);
    // Steps over the polygons and also over the link section, whose contents are not examined
    // here.
    at += sections[1] + sections[2];
    tile.detailMeshes = reinterpret_cast<const dtPolyDetail*>(at);
    at += sections[3];
    tile.detailVerts = reinterpret_cast<const float*>(at);
    at += sections[4];
    tile.detailTris = at;
    at += sections[5];
    tile.bvTree = reinterpret_cast<const dtBVNode*>(at);
    at += sections[6];
    tile.offMeshCons = reinterpret_cast<const dtOffMeshConnection*>(at);

    if (!AllFinite(tile.verts, 3 * std::size_t(header.vertCount)) ||
        !AllFinite(tile.detailVerts, 3 * std::size_t(header.detailVertCount)))
        return "it has a vertex that is not a finite point";
    if (std::string fault = CheckPolygons(header, tile); !fault.empty())
        return fault;
    // Only the upper bound is tested: a negative value is legal, as inner nodes use it to tell how
    // far to skip when their box is missed.
    for (int i = 0; i < header.bvNodeCount; ++i)
    {
        if (tile.bvTree[i].i >= header.polyCount)
            return Concat("bounding node ", i, " names polygon ", tile.bvTree[i].i, " of ", header.polyCount);
    }
    for (int i = 0; i < header.offMeshConCount; ++i)
    {
        const dtOffMeshConnection& link = tile.offMeshCons[i];
        // Links and their polygons run in step: with a base of 10, link 1 must name polygon 11.
        if (link.poly != header.offMeshBase + i)
            return Concat("off-mesh link ", i, " names polygon ", link.poly, " instead of ", header.offMeshBase + i);
        // The six floats are the two end points. A radius of 0 passes; NaN needs the finite test,
        // since comparing it with 0 is false.
        if (!AllFinite(link.pos, 6) || !std::isfinite(link.rad) || link.rad < 0.0f)
            return Concat("off-mesh link ", i, " has an end or radius that is not a finite length");
    }
    facts.polygonCount = header.polyCount;
    std::copy(std::begin(header.bmin), std::end(header.bmin), facts.boundsMin);
    std::copy(std::begin(header.bmax), std::end(header.bmax), facts.boundsMax);
    return {};
}

} // namespace engine::detail
