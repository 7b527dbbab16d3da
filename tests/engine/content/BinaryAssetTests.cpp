/*
 * Checks how Resources turns binary files into textures, audio clips, meshes and navigation data,
 * and how it turns down broken ones. Each test writes bytes built in memory into a content root,
 * opens Resources over it and loads by path without the extension. The good files are compared
 * value by value with what was written. The broken ones run through one parameterised test that
 * expects a null asset and a single error line with the file and the reason.
 */
#include "engine/content/AudioClip.h"
#include "engine/content/Mesh.h"
#include "engine/content/NavMeshData.h"
#include "engine/content/Resources.h"
#include "engine/content/Texture.h"

#include "tests/engine/content/BinaryTestFiles.h"
#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// A 2 x 2 image as PNG stores it, top row first: red, green over blue, white.
const std::vector<std::uint8_t> TopDownPixels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

class BinaryAssetTest : public ::testing::Test
{
protected:
    // Opens Resources only when a test asks, since each test writes its own files first. A second
    // call would replace the instance and leave the earlier reference dangling.
    engine::Resources& Open()
    {
        m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
        return *m_Resources;
    }

    // Declared before m_Resources, so the content root is destroyed after the Resources that reads
    // from it.
    tests::ResourcesTestContent m_Content;
    std::unique_ptr<engine::Resources> m_Resources;
};

TEST_F(BinaryAssetTest, PngLoadsBottomRowFirstUnderItsLogicalPath)
{
    m_Content.Write("Art/Hud.png", tests::PngBytes(2, 2, TopDownPixels));
    engine::Resources& resources = Open();

    const engine::ContentEntry* entry = resources.FindEntry("Art/Hud");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, engine::ContentKind::Binary);
    EXPECT_EQ(entry->assetType, "Texture");
    const auto texture = resources.Load<engine::Texture>("Art/Hud");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 2u);
    EXPECT_EQ(texture->Height(), 2u);
    // Row 0 is the bottom of the image while the file starts at the top, so the third pixel
    // written, blue, lands at (0, 0), and the first, red, at (0, 1).
    EXPECT_EQ(texture->Pixel(0, 0), (engine::Color32{0, 0, 255, 255})) << "the bottom-left pixel";
    EXPECT_EQ(texture->Pixel(1, 0), (engine::Color32{255, 255, 255, 128}));
    EXPECT_EQ(texture->Pixel(0, 1), (engine::Color32{255, 0, 0, 255})) << "the top-left pixel";
    // With a width of 2 the last column is 1; x = 2 gives transparent black and does not wrap into
    // the next row.
    EXPECT_EQ(texture->Pixel(2, 0), (engine::Color32{0, 0, 0, 0})) << "outside the image";
    // Compares pointers, not pixels: while the first texture is still held, a second load must
    // hand out the same object.
    EXPECT_EQ(resources.Load<engine::Texture>("Art/Hud"), texture) << "the same path gave another texture";
}

TEST_F(BinaryAssetTest, WavLoadsAsSixteenBitClipOfItsLength)
{
    m_Content.Write("Audio/Fire.wav", tests::WavBytes(1, 8000, 16, tests::Samples16({0, 1000, -1000, 32767})));
    // 8-bit stereo: unsigned bytes around 128, widened.
    m_Content.Write("Audio/Hum.wav", tests::WavBytes(2, 1000, 8, std::string("\x80\xFF\x00\x80", 4)));
    engine::Resources& resources = Open();

    const auto fire = resources.Load<engine::AudioClip>("Audio/Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->Channels(), 1u);
    EXPECT_EQ(fire->SampleRate(), 8000u);
    EXPECT_EQ(fire->Samples(), (std::vector<std::int16_t>{0, 1000, -1000, 32767}));
    // One channel makes each sample a frame, so 4 frames at 8000 per second last 0.0005 seconds.
    EXPECT_DOUBLE_EQ(fire->LengthSeconds(), 4.0 / 8000.0);

    const auto hum = resources.Load<engine::AudioClip>("Audio/Hum");
    ASSERT_NE(hum, nullptr);
    // Four bytes over two channels make 2 frames. The explicit length given with the literal
    // matters: without it the string would end at its zero byte and hold only two samples.
    EXPECT_EQ(hum->FrameCount(), 2u);
    // Each byte b becomes (b - 128) * 256: 0x80 gives 0, 0xFF gives 127 * 256 = 32512 and 0x00
    // gives -32768, the full negative range.
    EXPECT_EQ(hum->Samples(), (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 0}));
}

TEST_F(BinaryAssetTest, MeshLoadsItsVerticesTrianglesAndBounds)
{
    m_Content.Write("Game/Props/Wedge.mesh", tests::TriangleMeshBytes());
    const auto mesh = Open().Load<engine::Mesh>("Game/Props/Wedge");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Positions().size(), 3u);
    EXPECT_EQ(mesh->Normals().size(), 3u);
    EXPECT_EQ(mesh->Uvs()[2], engine::Vector2(0.0f, 1.0f));
    EXPECT_EQ(mesh->TriangleCount(), 1u);
    // The corners are (0, 0, 0), (1, 0, 0) and (0, 2, -1); the bounds take the least and greatest
    // of each axis separately, so neither Min nor Max has to be a vertex.
    EXPECT_EQ(mesh->LocalBounds().Min(), engine::Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(mesh->LocalBounds().Max(), engine::Vector3(1.0f, 2.0f, 0.0f));
}

TEST_F(BinaryAssetTest, NavigationMeshKeepsEachTilesBytesUnread)
{
    m_Content.Write("Scenes/Levels/OutpostNav.navmesh",
                    tests::NavMeshBytes({{0, 0, std::string("\x01\x02\x03\x04", 4)}, {1, 0, "tile"}}, 2));
    // The tile bytes are arbitrary, so this load succeeds only if the loader copies them through
    // without interpreting them.
    const auto nav = Open().Load<engine::NavMeshData>("Scenes/Levels/OutpostNav");
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->Origin(), engine::Vector3(-10.0f, 0.0f, -20.0f));
    EXPECT_EQ(nav->TileWidth(), 32.0f);
    ASSERT_EQ(nav->Tiles().size(), 2u);
    EXPECT_EQ(nav->Tiles()[1].x, 1);
    EXPECT_EQ(std::string(nav->Tiles()[1].data.begin(), nav->Tiles()[1].data.end()), "tile");
}

// One way to spoil a file and the error it must lead to. The extension in the file name picks the
// loader, and the path to load is derived from it.
struct BrokenFileCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* file; // under the content root
    // A function, so the bytes are built while the test runs; a throw from the PNG writer then
    // fails that one case and not the registration of the whole table.
    std::function<std::string()> bytes;
    const char* reason; // part of the error line after the file
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages in
// place of the struct's raw bytes.
void PrintTo(const BrokenFileCase& brokenCase, std::ostream* out)
{
    *out << brokenCase.name;
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from BinaryAssetTest.
class BrokenBinaryFileTest : public BinaryAssetTest, public ::testing::WithParamInterface<BrokenFileCase>
{
};

TEST_P(BrokenBinaryFileTest, GivesNoneAndAnErrorNamingTheFileAndTheFault)
{
    const BrokenFileCase& c = GetParam();
    m_Content.Write(c.file, c.bytes());
    engine::Resources& resources = Open();
    // Drops the extension, from the last dot on: "Art/Hud.png" becomes "Art/Hud", the name the
    // asset is loaded by.
    const std::string path = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
    // Begins after Open, so the count below covers the load alone.
    tests::CapturedLog log;

    EXPECT_EQ(resources.LoadAny(path), nullptr);

    const std::vector<std::string> errors = log.Messages(engine::LogLevel::Error);
    // Must be an ASSERT: errors[0] below would read past the end of an empty list.
    ASSERT_EQ(errors.size(), 1u) << "one line per failed load";
    EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
}

// Keeps the first bytes of a file; a keep beyond the end returns the whole string.
std::string Cut(const std::string& bytes, std::size_t keep)
{
    return bytes.substr(0, keep);
}

// Each case spoils one thing and leaves the checks before it satisfied, so that the expected
// reason is the one reported. Where the reason holds numbers, they follow from the layout the byte
// builders write: a mesh has 16 header bytes, 36 for positions, 36 for normals, 24 for texture
// coordinates and 12 for indices, 124 together. WavPartFrame has 6 bytes where a stereo 16-bit
// frame takes 4, one and a half frames.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenBinaryFileTest,
    ::testing::Values(
        BrokenFileCase{"PngTruncated", "Art/Hud.png",
                       [] {
                           const std::string png = tests::PngBytes(2, 2, TopDownPixels);
                           // The closing IEND chunk takes 12 bytes, so cutting 20 also reaches
                           // into the chunk before it, while the header stays whole.
                           return Cut(png, png.size() - 20);
                       },
                       "its image data cannot be read"},
        BrokenFileCase{"PngHeaderOnly", "Art/Hud.png", [] { return Cut(tests::PngBytes(2, 2, TopDownPixels), 20); },
                       "not a readable PNG file"},
        BrokenFileCase{"PngHeaderLiesAboutItsSize", "Art/Hud.png",
                       [] { return tests::WithPngSize(tests::PngBytes(2, 2, TopDownPixels), 64, 64); },
                       "its image data cannot be read (64 x 64)"},
        BrokenFileCase{"PngHeaderClaimsAHugeImage", "Art/Hud.png",
                       [] { return tests::WithPngSize(tests::PngBytes(2, 2, TopDownPixels), 100000, 2); },
                       "claims 100000 x 2 pixels"},
        BrokenFileCase{"PngThatIsText", "Art/Hud.png", [] { return std::string("hello"); }, "not a readable PNG"},
        BrokenFileCase{"WavTruncated", "Audio/Fire.wav",
                       [] {
                           const std::string wav = tests::WavBytes(1, 8000, 16, tests::Samples16({1, 2, 3, 4}));
                           // The RIFF size still counts the 3 lost bytes: the file was 64 bytes
                           // long and is now 61.
                           return Cut(wav, wav.size() - 3);
                       },
                       "truncated: its RIFF header promises"},
        BrokenFileCase{"WavDataChunkLies", "Audio/Fire.wav",
                       [] {
                           std::string wav = tests::WavBytes(1, 8000, 16, tests::Samples16({1, 2, 3, 4}));
                           // Only the chunk's own size changes. The RIFF size still fits the file,
                           // so the error has to come from the chunk: its 8 header bytes start at
                           // 48, and 64 - 56 leaves 8.
                           tests::SetU32(wav, tests::WavDataSizeAt, 4000);
                           return wav;
                       },
                       "\"data\" chunk at byte 48 says 4000 bytes, but only 8 are left"},
        BrokenFileCase{"WavFormatDisagrees", "Audio/Fire.wav",
                       [] {
                           std::string wav = tests::WavBytes(2, 8000, 16, tests::Samples16({1, 2, 3, 4}));
                           // Two channels of 2 bytes at 8000 Hz need 32000 bytes a second, so 1234
                           // contradicts the other fields.
                           tests::SetU32(wav, 28, 1234); // the byte rate
                           return wav;
                       },
                       "its format disagrees with itself"},
        BrokenFileCase{"WavOf24Bits", "Audio/Fire.wav",
                       [] { return tests::WavBytes(1, 8000, 24, std::string(6, '\0')); }, "24 bits"},
        BrokenFileCase{"WavPartFrame", "Audio/Fire.wav",
                       [] { return tests::WavBytes(2, 8000, 16, std::string(6, '\0')); },
                       "not a whole number of 4-byte sample frames"},
        BrokenFileCase{"MeshTruncated", "Game/Wedge.mesh", [] { return Cut(tests::TriangleMeshBytes(), 60); },
                       "truncated: its header promises 3 vertices and 3 indices (124 bytes), the file has 60"},
        BrokenFileCase{"MeshHeaderLiesAboutItsVertices", "Game/Wedge.mesh", [] { return tests::TriangleMeshBytes(30); },
                       "truncated: its header promises 30 vertices"},
        BrokenFileCase{"MeshIndexPastItsVertices", "Game/Wedge.mesh", [] { return tests::TriangleMeshBytes(3, 7); },
                       "index 2 names vertex 7, but the mesh has 3"},
        BrokenFileCase{"MeshOfAnotherVersion", "Game/Wedge.mesh",
                       [] {
                           std::string mesh = tests::TriangleMeshBytes();
                           // Byte 4, right after the four-letter tag, is the low byte of the
                           // little-endian version; the high byte stays 0, so the version reads as
                           // 9.
                           mesh[4] = 9;
                           return mesh;
                       },
                       "mesh format version 9"},
        BrokenFileCase{"MeshHeaderCutOff", "Game/Wedge.mesh", [] { return std::string("ZMSH\x01"); },
                       "the header needs 16 bytes"},
        BrokenFileCase{"NavTileTruncated", "Scenes/Nav.navmesh",
                       [] {
                           const std::string nav = tests::NavMeshBytes({{0, 0, "tiledata"}}, 1);
                           // The file header takes 32 bytes and the tile's own 16, so its data
                           // starts at 48; 54 bytes in total leave 6 of the 8.
                           return Cut(nav, nav.size() - 2);
                       },
                       "truncated: tile 0 at byte 32 says 8 bytes, but only 6 are left"},
        BrokenFileCase{"NavHeaderLiesAboutItsTiles", "Scenes/Nav.navmesh",
                       [] {
                           // Even empty tiles take 16 bytes each, so 60000 would need 960000, and
                           // only 24 follow the header. The error must name the header's count,
                           // not the first tile that is not there.
                           return tests::NavMeshBytes({{0, 0, "tiledata"}}, 60000);
                       },
                       "truncated: its header promises 60000 tiles"},
        BrokenFileCase{"NavTwoTilesAtOnePlace", "Scenes/Nav.navmesh",
                       [] {
                           // The data differs, so it is the shared position alone that makes the
                           // second tile a duplicate.
                           return tests::NavMeshBytes({{3, 4, "a"}, {3, 4, "b"}}, 2);
                       },
                       "tile 1 is a second tile at (3, 4)"},
        BrokenFileCase{"NavBytesAfterTheLastTile", "Scenes/Nav.navmesh",
                       [] {
                           return tests::NavMeshBytes({{0, 0, "a"}}, 1) + "xx";
                       },
                       "2 bytes after its last tile"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(BinaryAssetTest, AskedForAsAnotherTypeIsRefusedNamingWhatItIs)
{
    // The file itself is valid; the requested type is the only ground for refusing it.
    m_Content.Write("Audio/Fire.wav", tests::WavBytes(1, 8000, 16, tests::Samples16({1})));
    engine::Resources& resources = Open();
    tests::CapturedLog log;
    EXPECT_EQ(resources.Load<engine::Texture>("Audio/Fire"), nullptr);
    EXPECT_TRUE(log.ContainsError("cannot be loaded as Texture: it is a AudioClip"));
}

} // namespace
