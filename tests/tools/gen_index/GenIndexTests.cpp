/*
 * Runs the content index writer on small trees in a TempDir and checks its three results: Written,
 * Unchanged and Failed. File times are set by hand, because the writer's decision depends on
 * whether the content is newer than the index as well as on the index text. After each write the
 * index is read back through the engine, which must accept it. The last test compares the index
 * stored in the source tree with a fresh scan of that tree.
 */
#include "tools/gen_index/IndexWriter.h"

#include "engine/content/ContentIndex.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

TEST(GenIndexTest, WritesTheIndexOnceAndAgainOnlyWhenTheTreeChanges)
{
    tests::TempDir content;
    content.WriteFile("Game/Rifle.json", R"({"assetType": "WeaponStats"})");
    content.WriteFile("Texts/Abc.txt", "abc");
    std::string error;
    ASSERT_EQ(tools::WriteContentIndex(content.Path(), error), tools::IndexWrite::Written) << error;
    const std::string first = content.ReadFile("index.json");
    std::string made;
    EXPECT_EQ(engine::MakeContentIndex(content.Path(), made), first);
    EXPECT_TRUE(engine::ReadContentIndex(content.Path()).scan);
    EXPECT_EQ(content.ModeOf("index.json"), 0644u);

    // Nothing to do: the file is not touched.
    const fs::path index = content.Path() / "index.json";
    // Puts the index one hour back and both content files two hours back, so the index is clearly
    // the newest. Files written moments apart could otherwise share a time or fall in the wrong
    // order.
    const fs::file_time_type past = fs::last_write_time(index) - std::chrono::hours(1);
    fs::last_write_time(index, past);
    fs::last_write_time(content.Path() / "Texts/Abc.txt", past - std::chrono::hours(1));
    fs::last_write_time(content.Path() / "Game/Rifle.json", past - std::chrono::hours(1));
    EXPECT_EQ(tools::WriteContentIndex(content.Path(), error), tools::IndexWrite::Unchanged);
    // An index rewritten with the same bytes would carry the current time, so the old time shows
    // that the file was left alone.
    EXPECT_EQ(fs::last_write_time(index), past);

    // A file written since, with the same bytes, leaves the same index but one newer than it.
    content.WriteFile("Texts/Abc.txt", "abc");
    // Equal text is not enough to skip the write: Abc.txt is now newer than the index, which still
    // has its time of an hour ago. Writing again brings the index up to date, and its bytes stay
    // as they were.
    EXPECT_EQ(tools::WriteContentIndex(content.Path(), error), tools::IndexWrite::Written);
    EXPECT_EQ(content.ReadFile("index.json"), first);
    EXPECT_TRUE(engine::ReadContentIndex(content.Path()).scan);

    content.WriteFile("Texts/New.txt", "new");
    EXPECT_EQ(tools::WriteContentIndex(content.Path(), error), tools::IndexWrite::Written);
    // Assets are listed without their extension, so Texts/New.txt appears as "Texts/New".
    EXPECT_NE(content.ReadFile("index.json").find("\"Texts/New\""), std::string::npos);
    EXPECT_TRUE(engine::ReadContentIndex(content.Path()).scan);
    // No temporary is left beside it.
    EXPECT_EQ(content.Names(), (std::vector<std::string>{"Game", "Game/Rifle.json", "Texts", "Texts/Abc.txt",
                                                         "Texts/New.txt", "index.json"}));
}

TEST(GenIndexTest, FailsNamingTheProblemAndLeavesTheOldIndex)
{
    tests::TempDir content;
    content.WriteFile("Texts/Abc.txt", "abc");
    std::string error;
    ASSERT_EQ(tools::WriteContentIndex(content.Path(), error), tools::IndexWrite::Written) << error;
    const std::string old = content.ReadFile("index.json");
    // Abc.txt and Abc.json both give the asset name Texts/Abc once the extension is gone, so the
    // tree can't be indexed.
    content.WriteFile("Texts/Abc.json", "{}");
    tests::CapturedLog log;
    EXPECT_EQ(tools::WriteContentIndex(content.Path(), error), tools::IndexWrite::Failed);
    EXPECT_NE(error.find("asset 'Texts/Abc' is refused: it names more than one file"), std::string::npos) << error;
    // A failed run must not replace or empty the index that was there.
    EXPECT_EQ(content.ReadFile("index.json"), old);

    EXPECT_EQ(tools::WriteContentIndex(content.Path() / "missing", error), tools::IndexWrite::Failed);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

TEST(GenIndexTest, TheBuildsIndexOfTheShippedContentListsEveryFile)
{
    const fs::path root = fs::path(ZENTU_SOURCE_DIR) / "content";
    const engine::ContentIndexRead read = engine::ReadContentIndex(root);
    ASSERT_TRUE(read.present);
    ASSERT_TRUE(read.scan) << read.problem;
    const engine::ContentScan scanned = engine::ScanContent(root);
    // The loop below walks both lists by one index, so they must have the same length and the same
    // order. A file added without rebuilding the index stops the test here.
    ASSERT_EQ(read.scan->entries.size(), scanned.entries.size());
    for (std::size_t i = 0; i < scanned.entries.size(); ++i)
    {
        SCOPED_TRACE(scanned.entries[i].name);
        EXPECT_EQ(read.scan->entries[i].name, scanned.entries[i].name);
        EXPECT_EQ(read.scan->entries[i].assetType, scanned.entries[i].assetType);
        EXPECT_EQ(read.scan->entries[i].labels, scanned.entries[i].labels);
    }
}

} // namespace
