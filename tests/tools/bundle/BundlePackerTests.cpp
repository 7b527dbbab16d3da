/*
 * Packs small folders made in a TempDir and checks both results of PackBundle: the archive bytes
 * and the manifest entry. The first test reads the archive back with the engine's own reader and
 * compares names, size, hash and dependencies. The second feeds in requests with one fault each
 * and looks for the reason in the error text.
 */
#include "tools/bundle/BundlePacker.h"

#include "tests/support/TempDir.h"

#include "engine/platform/Crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

engine::BundleManifest EmptyManifest()
{
    std::string error;
    return *engine::BundleManifest::Parse(R"({"bundles": []})", error);
}

TEST(BundlePacker, FilesAreNamedByTheirContentPathsAndTheManifestEntryIsTheBundlesOwn)
{
    tests::TempDir source;
    source.WriteFile("Game/Aliens/Grunt.json", R"({"assetType": "AlienNote"})");
    source.WriteFile("Game/Aliens/Pack/Names.txt", "Grunt");
    source.WriteFile("Game/Aliens/.Grunt.json.swp", "an editor's scratch file");
    source.WriteFile("Game/Other/Left.txt", "not asked for");
    engine::BundleManifest manifest = EmptyManifest();
    // The request below depends on "shared", so the manifest must know that bundle first. The hash
    // is filler of the right length: 32 bytes are 64 hex digits.
    manifest.Set({"shared", 1, std::string(64, 'a'), {}});

    std::string error;
    const std::optional<zentu::tools::PackedBundle> packed =
        zentu::tools::PackBundle({source.Path(), {"Game/Aliens"}, "aliens", {"shared"}}, manifest, error);
    ASSERT_TRUE(packed.has_value()) << error;

    const engine::BundleArchiveRead read = engine::ReadBundleArchive(packed->bytes);
    ASSERT_TRUE(read.archive.has_value()) << read.error;
    std::vector<std::string> names;
    for (const engine::BundleFile& file : read.archive->files)
        names.push_back(file.name);
    // The order counts in this comparison. The dot file inside the requested folder and the file
    // under Game/Other must both be absent.
    EXPECT_EQ(names, (std::vector<std::string>{"Game/Aliens/Grunt.json", "Game/Aliens/Pack/Names.txt"}));
    EXPECT_EQ(packed->entry.name, "aliens");
    EXPECT_EQ(packed->entry.size, packed->bytes.size());
    // Hashes the whole archive as packed, so the entry must describe the final bytes.
    EXPECT_EQ(packed->entry.sha256, engine::HexEncode(*engine::Sha256(packed->bytes).bytes));
    EXPECT_EQ(packed->entry.dependencies, std::vector<std::string>{"shared"});
}

TEST(BundlePacker, WhatCannotBeShippedAsABundleIsRefused)
{
    tests::TempDir source;
    source.WriteFile("Game/Aliens/Grunt.json", "{}");
    source.WriteFile("Game/Tools/run.sh", "#!/bin/sh");
    const struct
    {
        const char* name;
        zentu::tools::PackRequest request;
        const char* expected;
    } cases[] = {
        {"AProgram", {source.Path(), {"Game/Tools"}, "tools", {}}, "of no content kind"},
        {"AMissingFolder", {source.Path(), {"Game/Nothing"}, "aliens", {}}, "is not a folder"},
        {"AnUnknownDependency", {source.Path(), {"Game/Aliens"}, "aliens", {"shared"}}, "pack that bundle first"},
        {"ANameThatIsAPath", {source.Path(), {"Game/Aliens"}, "../aliens", {}}, "no bundle name"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        // Each case gets a fresh empty manifest, which is why "shared" is unknown here though the
        // test above accepts it.
        EXPECT_FALSE(zentu::tools::PackBundle(c.request, EmptyManifest(), error).has_value());
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace
