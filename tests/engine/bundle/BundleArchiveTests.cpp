/*
 * Packs files into a bundle in memory and reads it back, then checks that damaged bundles and
 * unfit file names are refused with a message that says why. The layout the tests count on is a
 * 12-byte header, a table with one entry per file, and then the files' bytes. Each damage case
 * packs the sample files anew, changes the bytes in one way and hands them to the reader. The name
 * cases stop at the writer, which must return nothing and fill in the error.
 */
#include "engine/bundle/BundleArchive.h"

#include "engine/platform/Crypto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

engine::BundleFile File(std::string name, std::string_view content)
{
    return {std::move(name), Bytes(content.begin(), content.end())};
}

// The damage cases use fixed offsets that depend on the first name here and on there being four
// files, so a change to this list can move them. The empty file covers a body of zero bytes.
const std::vector<engine::BundleFile>& SampleFiles()
{
    static const std::vector<engine::BundleFile> files = {
        File("Game/Aliens/Grunt.json", R"({"assetType": "Note", "text": "grunt"})"),
        File("Game/Aliens/Names.txt", "Grunt\nBrute\n"),
        File("Configurations/Waves.csv", "id,count\nint,int\n1,5\n"),
        File("Empty.txt", ""),
    };
    return files;
}

// A failed write is reported here but does not stop the test: the caller goes on with an empty
// vector.
Bytes Pack(const std::vector<engine::BundleFile>& files)
{
    std::string error;
    std::optional<Bytes> bytes = engine::WriteBundleArchive(files, error);
    EXPECT_TRUE(bytes.has_value()) << error;
    return bytes.value_or(Bytes());
}

// The offset of the first file's bytes in a packed bundle.
std::size_t FirstFileOffset(const std::vector<engine::BundleFile>& files)
{
    std::size_t offset = 12;
    // One table entry is the name plus 2, 8 and the digest's bytes. With a 32-byte digest the
    // first sample entry takes 2 + 22 + 8 + 32 = 64 bytes and all four take 64 + 63 + 66 + 51 =
    // 244, so the first body starts at 12 + 244 = 256.
    for (const engine::BundleFile& file : files)
        offset += 2 + file.name.size() + 8 + engine::Sha256Bytes;
    return offset;
}

TEST(BundleArchive, WhatIsPackedReadsBackFileForFileInTableOrder)
{
    const engine::BundleArchiveRead read = engine::ReadBundleArchive(Pack(SampleFiles()));
    ASSERT_TRUE(read.archive.has_value()) << read.error;
    ASSERT_EQ(read.archive->files.size(), SampleFiles().size());
    // The sample names are not in sorted order, so comparing by index also shows that the order
    // given is kept.
    for (std::size_t i = 0; i < SampleFiles().size(); ++i)
    {
        SCOPED_TRACE(SampleFiles()[i].name);
        EXPECT_EQ(read.archive->files[i].name, SampleFiles()[i].name);
        EXPECT_EQ(read.archive->files[i].bytes, SampleFiles()[i].bytes);
    }
    ASSERT_NE(read.archive->Find("Game/Aliens/Names.txt"), nullptr);
    EXPECT_EQ(read.archive->Find("Game/Aliens/Names"), nullptr) << "files are named with their extension";
}

// A damage done to a good bundle, and what the refusal must say.
struct DamageCase
{
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* expected; // a part of the error
};

// Named in the test's output by its case.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class BundleArchiveDamageTest : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(BundleArchiveDamageTest, DamagedBundleIsRefusedSayingWhy)
{
    Bytes bytes = Pack(SampleFiles());
    GetParam().damage(bytes);
    const engine::BundleArchiveRead read = engine::ReadBundleArchive(bytes);
    EXPECT_FALSE(read.archive.has_value());
    EXPECT_NE(read.error.find(GetParam().expected), std::string::npos) << read.error;
}

// Writes the lowest byte first, as the header stores its numbers: 5 becomes 05 00 00 00. Four
// bytes must exist from the offset on, since they are overwritten and the vector does not grow.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The header has the version at byte 4, the flags at 6 and the file count at 8; the first name
// starts at 12 + 2 = 14. Cutting to 10 bytes ends inside the header, cutting to 40 inside the
// first table entry, which runs from 12 to 76. FileChanged turns the 's' at 256 + 3 = 259 into
// 'S', so the sizes still agree and only the digest can tell. A count of 5 over four files sends
// the table read on into the files' bytes.
INSTANTIATE_TEST_SUITE_P(
    Damage, BundleArchiveDamageTest,
    ::testing::Values(DamageCase{"Empty", [](Bytes& b) { b.clear(); }, "does not start with"},
                      DamageCase{"WrongMagic", [](Bytes& b) { b[0] = 'P'; }, "does not start with"},
                      DamageCase{"HeaderCutShort", [](Bytes& b) { b.resize(10); }, "truncated: the header"},
                      DamageCase{"LaterVersion", [](Bytes& b) { b[4] = 2; }, "format version 2"},
                      DamageCase{"UnknownFlags", [](Bytes& b) { b[6] = 1; }, "unknown flags"},
                      DamageCase{"HugeFileCount", [](Bytes& b) { PutU32(b, 8, 0xFFFFFFFFu); }, "at most 4096"},
                      DamageCase{"TableCutShort", [](Bytes& b) { b.resize(40); }, "truncated: the table"},
                      DamageCase{"OneFileMoreThanTheTableHolds", [](Bytes& b) { PutU32(b, 8, 5); }, "truncated"},
                      DamageCase{"BodyCutShort", [](Bytes& b) { b.pop_back(); }, "truncated: its table promises"},
                      DamageCase{"BytesAfterTheLastFile", [](Bytes& b) { b.push_back(0); }, "the bundle has"},
                      DamageCase{"FileChanged", [](Bytes& b) { b[FirstFileOffset(SampleFiles()) + 3] ^= 0x20; },
                                 "does not match its SHA-256"},
                      DamageCase{"NameLeavesTheTree",
                                 [](Bytes& b) {
                                     // "Game/Aliens/Grunt.json" becomes "../..Aliens/Grunt.json", of the same length.
                                     const std::string escape = "../..";
                                     std::copy(escape.begin(), escape.end(), b.begin() + 14);
                                 },
                                 "no content path"},
                      DamageCase{"NameOfNoContentKind",
                                 [](Bytes& b) { b[14 + 18] = 'x'; }, // "Grunt.json" becomes "Grunt.xson"
                                 "of no content kind"}),
    [](const ::testing::TestParamInfo<DamageCase>& tested) { return std::string(tested.param.name); });

// Names the writer refuses, as the reader would.
struct NameCase
{
    const char* name;
    std::vector<engine::BundleFile> files;
    const char* expected;
};

// Named in the test's output by its case.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class BundleArchiveNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(BundleArchiveNameTest, BundleCarriesOnlyContentFilesUnderTheRoot)
{
    std::string error;
    EXPECT_FALSE(engine::WriteBundleArchive(GetParam().files, error).has_value());
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// OneLogicalPathTwice has two different file names, but without their extensions both are
// Game/Grunt, so a load by that path could mean either. The shared library has no bytes at all, so
// its name alone must be enough for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Names, BundleArchiveNameTest,
    ::testing::Values(NameCase{"Absolute", {File("/etc/passwd.txt", "x")}, "no content path"},
                      NameCase{"ParentSegment", {File("Game/../../x.json", "{}")}, "no content path"},
                      NameCase{"Backslash", {File("Game\\x.json", "{}")}, "no content path"},
                      NameCase{"Program", {File("Game/run.sh", "#!/bin/sh")}, "of no content kind"},
                      NameCase{"SharedLibrary", {File("libgame.so", "")}, "of no content kind"},
                      NameCase{"NoExtension", {File("Game/Grunt", "{}")}, "has no extension"},
                      NameCase{"OneLogicalPathTwice",
                               {File("Game/Grunt.json", "{}"), File("Game/Grunt.txt", "")},
                               "two files are named"}),
    [](const ::testing::TestParamInfo<NameCase>& tested) { return std::string(tested.param.name); });

} // namespace
