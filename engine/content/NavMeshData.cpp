/*
 * Decodes a navigation mesh file into its origin, tile size and a list of tiles, leaving each
 * tile's bytes uninterpreted. ReadNavMesh checks the 32-byte header, then walks the tiles one
 * after another, since each one's length is known only from its own header. The first mismatch
 * ends the read with a null asset and a reason.
 */
#include "engine/content/NavMeshData.h"

#include "engine/base/Log.h"
#include "engine/content/detail/ByteReader.h"

#include <cmath>
#include <set>
#include <tuple>
#include <utility>

namespace engine
{

namespace
{

[[nodiscard]] BinaryRead<NavMeshData> Refuse(std::string reason)
{
    return {nullptr, std::move(reason)};
}

} // namespace

// Stores the values as given; the checks on origin, tile size and duplicate places are made by
// ReadNavMesh before it calls this.
NavMeshData::NavMeshData(Vector3 origin, float tileWidth, float tileHeight, std::vector<Tile> tiles)
    : m_Origin(origin)
    , m_TileWidth(tileWidth)
    , m_TileHeight(tileHeight)
    , m_Tiles(std::move(tiles))
{
}

BinaryRead<NavMeshData> ReadNavMesh(FileBytes bytes)
{
    detail::ByteReader reader(bytes);
    if (!reader.Tag("ZNAV"))
        return Refuse("not a navigation mesh file: it does not start with \"ZNAV\"");
    const auto version = reader.U16();
    const auto reserved = reader.U16();
    const auto originX = reader.F32();
    const auto originY = reader.F32();
    const auto originZ = reader.F32();
    const auto tileWidth = reader.F32();
    const auto tileHeight = reader.F32();
    const auto tileCount = reader.U32();
    // 4 tag + 2 version + 2 reserved + 12 origin + 8 tile size + 4 count = 32. The count comes
    // last, so its presence proves the fields before it.
    if (!tileCount)
        return Refuse(Concat("truncated: the header needs 32 bytes, the file has ", bytes.size()));
    if (*version != NavMeshData::FormatVersion)
        return Refuse(Concat("it is navigation mesh format version ", *version, "; this game reads version ",
                             NavMeshData::FormatVersion));
    if (*reserved != 0)
        return Refuse(Concat("its reserved header field holds ", *reserved, " instead of 0"));
    const Vector3 origin(*originX, *originY, *originZ);
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return Refuse("its origin is not a finite point");
    // States what a good size is and negates it, so NaN, infinity, zero and negative values are
    // all refused.
    if (!(std::isfinite(*tileWidth) && *tileWidth > 0.0f && std::isfinite(*tileHeight) && *tileHeight > 0.0f))
        return Refuse(Concat("its tiles measure ", *tileWidth, " x ", *tileHeight, "; both must be above 0"));
    if (*tileCount > NavMeshData::MaxTiles)
        return Refuse(Concat("its header claims ", *tileCount, " tiles; a mesh has at most ", NavMeshData::MaxTiles));
    // Every tile needs its 16-byte header at least: a count the file cannot hold is refused before anything is
    // reserved for it.
    if (*tileCount > reader.Remaining() / 16)
        return Refuse(Concat("truncated: its header promises ", *tileCount, " tiles, the ", reader.Remaining(),
                             " bytes after it cannot hold them"));

    std::vector<NavMeshData::Tile> tiles;
    tiles.reserve(*tileCount);
    // Places taken so far. Tiles may share x and y when their layers differ: (2, 5, 0) and (2, 5,
    // 1) both pass, a second (2, 5, 0) does not.
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> places;
    for (std::uint32_t i = 0; i < *tileCount; ++i)
    {
        // Noted before the tile's header is read, so an error names the byte where the tile
        // starts.
        const std::size_t at = reader.Position();
        const auto x = reader.I32();
        const auto y = reader.I32();
        const auto layer = reader.I32();
        const auto byteCount = reader.U32();
        if (!byteCount)
            return Refuse(Concat("truncated: the header of tile ", i, " at byte ", at, " is cut off"));
        // The claimed length is tested against the file before the tile's vector is made, so a
        // huge byteCount causes no allocation.
        const auto data = reader.Bytes(*byteCount);
        if (!data)
            return Refuse(Concat("truncated: tile ", i, " at byte ", at, " says ", *byteCount, " bytes, but only ",
                                 reader.Remaining(), " are left"));
        if (!places.emplace(*x, *y, *layer).second)
            return Refuse(Concat("tile ", i, " is a second tile at (", *x, ", ", *y, ") layer ", *layer));
        // The bytes are copied out, so the asset does not depend on the file buffer after the
        // read.
        tiles.push_back({*x, *y, *layer, std::vector<std::uint8_t>(data->begin(), data->end())});
    }
    if (reader.Remaining() > 0)
        return Refuse(Concat("it has ", reader.Remaining(), " bytes after its last tile"));
    return {std::make_shared<NavMeshData>(origin, *tileWidth, *tileHeight, std::move(tiles)), {}};
}

} // namespace engine
