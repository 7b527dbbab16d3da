#pragma once

#include "engine/content/BinaryRead.h"
#include "engine/math/Math.h"
#include "engine/serial/Asset.h"

#include <cstdint>
#include <vector>

namespace engine
{

/// A level's baked navigation mesh as the bake tool writes it: the tiling of the level and each tile's data, which
/// the engine hands to the navigation library unread. Shared through Resources ("Scenes/Levels/Outpost" next to the
/// level's scene file, under its own name).
///
/// The file (little-endian):
///     "ZNAV"  u16 version (1)  u16 reserved (0)  3 f32 origin  f32 tileWidth  f32 tileHeight  u32 tileCount
///     then per tile: i32 x  i32 y  i32 layer  u32 byteCount, and byteCount bytes; nothing after the last tile.
class NavMeshData final : public Asset
{
    ENGINE_TYPE(NavMeshData)

public:
    static constexpr std::uint16_t FormatVersion = 1;
    static constexpr std::uint32_t MaxTiles = 1u << 16;

    struct Tile
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t layer = 0;
        std::vector<std::uint8_t> data; // opaque to the engine
    };

    NavMeshData(Vector3 origin, float tileWidth, float tileHeight, std::vector<Tile> tiles);

    // The corner of tile (0, 0) in world space, and the size of a tile on the ground (x and z).
    [[nodiscard]] const Vector3& Origin() const { return m_Origin; }
    [[nodiscard]] float TileWidth() const { return m_TileWidth; }
    [[nodiscard]] float TileHeight() const { return m_TileHeight; }
    [[nodiscard]] const std::vector<Tile>& Tiles() const { return m_Tiles; }

private:
    Vector3 m_Origin;
    float m_TileWidth;
    float m_TileHeight;
    std::vector<Tile> m_Tiles;
};

// Reads a navigation mesh file (the format above); one whose sizes disagree with its length, with a tile size
// that is not positive, two tiles at one place, or an unknown version gives the reason instead.
[[nodiscard]] BinaryRead<NavMeshData> ReadNavMesh(FileBytes bytes);

} // namespace engine
