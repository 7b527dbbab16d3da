/*
 * Checks that a navigation mesh with a damaged tile is refused with an error saying what is wrong,
 * and that a good one goes in and out of play with its component. The refusal tests bake a sound
 * mesh, copy its tiles, alter bytes at offsets worked out from the tile's own header, and hand the
 * result to SetMesh. The offset helpers trust the counts in that header, so they must run before a
 * count is changed. A refused mesh must leave the navigation as it was, whether that was empty or
 * with another mesh in play.
 */
#include "engine/content/NavMeshData.h"

#include "engine/content/Resources.h"
#include "engine/serial/FieldTable.h"
#include "engine/nav/LevelNavMesh.h"
#include "engine/nav/NavigationSystem.h"
#include "tests/engine/nav/NavTestLevel.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Where the fields of a navigation tile lie in its bytes (the library's layout, which the bake writes).
namespace tile
{
// Header offsets count bytes from the start of the tile, and the fields used here are four bytes
// wide. After the header come vertices, polygons, links, detail meshes, detail vertices, detail
// triangles and bounding nodes, in that order.
constexpr std::size_t Magic = 0;
constexpr std::size_t Version = 4;
constexpr std::size_t X = 8;
constexpr std::size_t PolygonCount = 24;
constexpr std::size_t VertexCount = 28;
constexpr std::size_t LinkCount = 32;
constexpr std::size_t DetailMeshCount = 36;
constexpr std::size_t DetailVertexCount = 40;
constexpr std::size_t DetailTriangleCount = 44;
constexpr std::size_t BoundingNodeCount = 48;
constexpr std::size_t HeaderSize = 100;
// 4 + 12 + 12 + 2 + 1 + 1 = 32 bytes, the indices being 16 bits wide. The first vertex index is
// therefore at byte 4 of a polygon and the first neighbour at byte 16.
constexpr std::size_t PolygonSize = 32; // first link, 6 vertices, 6 neighbours, flags, vertex count, area
constexpr std::size_t LinkSize = 12;
constexpr std::size_t DetailMeshSize = 12;
// The polygon a node names is the four-byte integer at byte 12, the last in the node.
constexpr std::size_t BoundingNodeSize = 16;
} // namespace tile

// Copied out with memcpy because the bytes are no int32_t object to point at. There is no bounds
// check: at + 4 must not pass the end.
[[nodiscard]] std::int32_t Int(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Overwrites four bytes in place and leaves the tile's size alone, so a changed count no longer
// matches the data behind it unless the caller resizes too.
void SetInt(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// For the indices inside a polygon. A four-byte write there would spill into the next index.
void SetU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A vertex is three floats, 12 bytes: with 4 vertices the polygons start at 100 + 48 = 148.
[[nodiscard]] std::size_t PolygonsAt(const std::vector<std::uint8_t>& bytes)
{
    return tile::HeaderSize + 12 * std::size_t(Int(bytes, tile::VertexCount));
}

// Adds up the sections that lie before the detail triangles, the last of them detail vertices of
// 12 bytes each.
[[nodiscard]] std::size_t DetailTrianglesAt(const std::vector<std::uint8_t>& bytes)
{
    return PolygonsAt(bytes) + tile::PolygonSize * std::size_t(Int(bytes, tile::PolygonCount)) +
           tile::LinkSize * std::size_t(Int(bytes, tile::LinkCount)) +
           tile::DetailMeshSize * std::size_t(Int(bytes, tile::DetailMeshCount)) +
           12 * std::size_t(Int(bytes, tile::DetailVertexCount));
}

[[nodiscard]] std::size_t BoundingNodesAt(const std::vector<std::uint8_t>& bytes)
{
    // Rounds up to a multiple of four, as 10 to 12. Detail triangles take four bytes each, so
    // their total is one already.
    const auto align = [](std::size_t size) { return (size + 3) & ~std::size_t{3}; };
    return DetailTrianglesAt(bytes) + align(4 * std::size_t(Int(bytes, tile::DetailTriangleCount)));
}

// One way to damage a tile. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. The function may change bytes or resize the tile.
struct Spoil
{
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    const char* said; // part of the refusal
};

class NavMeshRefusalTest : public ::testing::TestWithParam<Spoil>
{
};

TEST_P(NavMeshRefusalTest, SpoiltTileIsRefusedNamingTheFileTheTileAndTheFault)
{
    const Spoil& c = GetParam();
    tests::NavTestLevel level;
    level.Ground();
    const std::shared_ptr<engine::NavMeshData> good = level.Bake();
    ASSERT_NE(good, nullptr);
    ASSERT_FALSE(good->Tiles().empty());

    // Spoilt on disk, read back through the content system as the game loads it.
    std::vector<engine::NavMeshData::Tile> tiles = good->Tiles();
    // Only the first tile of the copy is damaged, which is why the error has to name tile 0.
    c.spoil(tiles.front().data);
    const engine::NavMeshData spoilt(good->Origin(), good->TileWidth(), good->TileHeight(), tiles);
    tests::TempDir content;
    const std::vector<std::uint8_t> bytes = navbake::WriteNavMeshFile(spoilt);
    content.WriteFile("Scenes/Levels/YardNav.navmesh",
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    engine::Resources resources(content.Path());
    const auto loaded = resources.Load<engine::NavMeshData>("Scenes/Levels/YardNav");
    ASSERT_NE(loaded, nullptr) << "the file itself is well formed; only a tile's inside is spoilt";

    // Captured from here on, so the errors found below come from SetMesh and not from loading the
    // file.
    tests::CapturedLog log;
    // A navigation of its own, as the bake has already put the good mesh in play in the level's.
    engine::NavigationSystem nav;
    EXPECT_FALSE(nav.SetMesh(loaded));
    EXPECT_EQ(nav.Mesh(), nullptr);
    EXPECT_TRUE(log.ContainsError("'Scenes/Levels/YardNav.navmesh'")) << ::testing::PrintToString(
        log.Messages(engine::LogLevel::Error));
    EXPECT_TRUE(log.ContainsError("tile 0 at (0, 0)"));
    EXPECT_TRUE(log.ContainsError(c.said)) << ::testing::PrintToString(log.Messages(engine::LogLevel::Error));
    // Invalid and not Partial: nothing of the refused mesh may be left to search.
    EXPECT_EQ(nav.FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}).Status(), engine::NavPathStatus::Invalid);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NavMeshRefusalTest,
    ::testing::Values(
        Spoil{"NotATile", [](auto& b) { b[tile::Magic] ^= 0xFF; }, "not a navigation tile"},
        Spoil{"OtherFormat", [](auto& b) { SetInt(b, tile::Version, 6); }, "tile format 6"},
        Spoil{"ElsewhereInTheGrid", [](auto& b) { SetInt(b, tile::X, 5); }, "says it is tile (5, 0)"},
        Spoil{"CutShort", [](auto& b) { b.resize(b.size() - 4); }, "bytes of tile data"},
        Spoil{"TooShortForAHeader", [](auto& b) { b.resize(40); }, "cannot hold a tile header"},
        Spoil{"NoRoomForLinks",
              [](auto& b) {
                  // Fewer links and as many bytes fewer: the sizes agree, the free list would start at link -1.
                  const std::int32_t links = Int(b, tile::LinkCount);
                  // The count was read first, since the resize below needs it. With 10 links, 120
                  // bytes come off the end of the tile.
                  SetInt(b, tile::LinkCount, 0);
                  b.resize(b.size() - tile::LinkSize * std::size_t(links));
              },
              "room for no link"},
        Spoil{"VertexPastTheEnd",
              [](auto& b) { SetU16(b, PolygonsAt(b) + 4, std::uint16_t(Int(b, tile::VertexCount) + 5)); },
              "polygon 0 names vertex"},
        Spoil{"NeighbourPastTheEnd",
              [](auto& b) { SetU16(b, PolygonsAt(b) + 16, std::uint16_t(Int(b, tile::PolygonCount) + 10)); },
              "polygon 0 names neighbour"},
        Spoil{"DetailMeshWithoutOutline",
              [](auto& b) {
                  // No detail triangle says which of its edges lie on its polygon's outline.
                  const std::size_t at = DetailTrianglesAt(b);
                  // The last of a triangle's four bytes holds its edge flags; the three before it
                  // are corner indices and stay valid.
                  for (std::int32_t i = 0; i < Int(b, tile::DetailTriangleCount); ++i)
                      b[at + 4 * std::size_t(i) + 3] = 0;
              },
              "has no triangle on its outline"},
        Spoil{"BoundingNodePastThePolygons",
              [](auto& b) { SetInt(b, BoundingNodesAt(b) + 12, Int(b, tile::PolygonCount) + 3); },
              "bounding node 0 names polygon"},
        Spoil{"VertexNotANumber",
              [](auto& b) {
                  // A NaN compares false with everything, so a plain range check could let it
                  // through.
                  const float nan = std::numeric_limits<float>::quiet_NaN();
                  // The first vertex follows the header directly, so this is its x.
                  std::memcpy(b.data() + tile::HeaderSize, &nan, sizeof nan);
              },
              "not a finite point"}),
    [](const ::testing::TestParamInfo<Spoil>& testInfo) { return std::string(testInfo.param.name); });

TEST(NavMeshAsset, RefusedMeshLeavesTheOneInPlayInPlay)
{
    tests::NavTestLevel level;
    level.Ground();
    const std::shared_ptr<engine::NavMeshData> good = level.Bake();
    std::vector<engine::NavMeshData::Tile> tiles = good->Tiles();
    // Changes the copied tiles only; the good mesh in play keeps its own bytes.
    SetInt(tiles.front().data, tile::Version, 1);
    tests::CapturedLog log;
    EXPECT_FALSE(level.Nav().SetMesh(
        std::make_shared<engine::NavMeshData>(good->Origin(), good->TileWidth(), good->TileHeight(), tiles)));
    // This mesh never came from a file, so the error has no path to name and says this instead.
    EXPECT_TRUE(log.ContainsError("(made in code)"));
    EXPECT_EQ(level.Nav().Mesh(), good.get());
    EXPECT_EQ(level.Nav().FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}).Status(), engine::NavPathStatus::Complete);
}

TEST(NavMeshAsset, LevelNavMeshPutsItsBakedFileInPlayWhileEnabled)
{
    tests::NavTestLevel level;
    level.Ground();
    const std::shared_ptr<engine::NavMeshData> baked = level.Bake();
    // Baking put the mesh in play. It is taken out so that a mesh found later can only have come
    // from the component.
    level.Nav().ClearMesh(*baked);
    ASSERT_EQ(level.Nav().Mesh(), nullptr);

    tests::TempDir content;
    const std::vector<std::uint8_t> bytes = navbake::WriteNavMeshFile(*baked);
    content.WriteFile("Scenes/Levels/YardNav.navmesh",
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    engine::Resources resources(content.Path());
    // Read as a level file's component is read, before its object is in play.
    engine::GameObject& root = level.Scene().Spawn("Navigation");
    root.SetActive(false);
    auto& navMesh = root.AddComponent<engine::LevelNavMesh>();
    // The context carries the resources, through which the mesh path in the fields is turned into
    // a loaded mesh.
    engine::FieldReadContext context("Scenes/Levels/Yard.json", engine::FieldReadMode::Authored, &resources);
    engine::FieldsOf<engine::LevelNavMesh>().Read(
        navMesh, engine::Json::parse(R"({"mesh": "Scenes/Levels/YardNav", "bake": {"agentRadius": 0.4}})"),
        context);
    ASSERT_NE(navMesh.mesh, nullptr);
    EXPECT_FLOAT_EQ(navMesh.bake.agentRadius, 0.4f);
    // Reading the fields loads the mesh but must not put it in play; that waits until the object
    // is active.
    EXPECT_EQ(level.Nav().Mesh(), nullptr);

    root.SetActive(true);
    EXPECT_EQ(level.Nav().Mesh(), navMesh.mesh.get());
    EXPECT_EQ(level.Nav().FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}).Status(), engine::NavPathStatus::Complete);
    root.SetActive(false);
    EXPECT_EQ(level.Nav().Mesh(), nullptr);
}

} // namespace
