/*
 * Checks the generated content index: what it lists, that it is reproducible, and when Resources
 * relies on it. The tests write a small tree, make an index of it and often store that as
 * index.json in the root. Opening Resources compares the index with the tree and either takes its
 * entries or scans the tree, with a warning if an index was there but did not fit. Entries taken
 * from an index carry a hash that is held against the file's bytes at load. The order is therefore
 * fixed: write the tree, write the index, spoil something, then open Resources.
 */
#include "engine/content/ContentIndex.h"

#include "engine/content/JsonAssetLoader.h"
#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/serial/Json.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The SHA-256 digest of the three bytes "abc", which are the whole content of Texts/Abc.txt.
constexpr std::string_view AbcSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Writes four content files and two that must be left out, one in a dot directory and one with an
// extension that is no content. Sorted by name, Texts/Abc comes last of the four, and several
// tests reach it as files[3]; a file added here can shift that position.
void WriteSmallTree(const tests::ResourcesTestContent& content)
{
    content.Write("Game/Weapons/Rifle.json", R"({"assetType": "WeaponStats", "labels": ["weapons", "starter"]})");
    content.Write("Texts/Abc.txt", "abc");
    content.Write("Configurations/Heroes.csv", "Id,Name\n1,Scout\n");
    content.Write("Art/Dot.png", "not read by the index");
    content.Write(".hidden/Secret.json", "{}");
    content.Write("Notes.md", "not content");
}

// A failure is recorded with its reason but does not stop the caller, which then gets an empty
// string.
std::string MakeIndex(const fs::path& root)
{
    std::string error;
    const std::optional<std::string> document = engine::MakeContentIndex(root, error);
    EXPECT_TRUE(document) << error;
    return document.value_or("");
}

// The index is made in full before index.json is written, and after the tree's files, so it is not
// older than what it lists.
void WriteIndex(const tests::ResourcesTestContent& content)
{
    content.Write("index.json", MakeIndex(content.Root()));
}

TEST(ContentIndexTest, ListsEveryContentFileByNameWithItsTypeLabelsSizeAndHash)
{
    tests::ResourcesTestContent content;
    WriteSmallTree(content);
    // Kept in a local because files below refers into it.
    const engine::Json document = engine::Json::parse(MakeIndex(content.Root()));
    const engine::Json& files = document.at("files");

    std::vector<std::string> names;
    for (const engine::Json& file : files)
        names.push_back(file.at("name").get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"Art/Dot", "Configurations/Heroes", "Game/Weapons/Rifle", "Texts/Abc"}));

    EXPECT_EQ(files[0].at("file"), "Art/Dot.png");
    EXPECT_EQ(files[0].at("type"), "Texture");
    // A CSV file gets an empty type, while the PNG's comes from its extension, as its bytes are no
    // image, and the JSON file's from its own assetType field.
    EXPECT_EQ(files[1].at("type"), "");
    EXPECT_EQ(files[2].at("type"), "WeaponStats");
    EXPECT_EQ(files[2].at("labels"), (engine::Json{"weapons", "starter"}));
    EXPECT_EQ(files[3].at("file"), "Texts/Abc.txt");
    EXPECT_EQ(files[3].at("size"), 3);
    EXPECT_EQ(files[3].at("sha256"), AbcSha256);
}

TEST(ContentIndexTest, IsTheSameBytesForTheSameTreeHoweverItWasWritten)
{
    tests::ResourcesTestContent first;
    WriteSmallTree(first);
    // The same content files in another order and under another root, without the two ignored
    // ones; none of this may show in the document.
    tests::ResourcesTestContent second;
    second.Write("Texts/Abc.txt", "abc");
    second.Write("Art/Dot.png", "not read by the index");
    second.Write("Configurations/Heroes.csv", "Id,Name\n1,Scout\n");
    second.Write("Game/Weapons/Rifle.json", R"({"assetType": "WeaponStats", "labels": ["weapons", "starter"]})");

    const std::string document = MakeIndex(first.Root());
    EXPECT_EQ(MakeIndex(first.Root()), document);
    EXPECT_EQ(MakeIndex(second.Root()), document);
    // The written index is no content of its own.
    WriteIndex(first);
    EXPECT_EQ(MakeIndex(first.Root()), document);
}

TEST(ContentIndexTest, IsNotMadeOfATreeWithARefusedName)
{
    tests::ResourcesTestContent content;
    content.Write("Game/Rifle.json", "{}");
    // Names drop the extension, so both files would be "Game/Rifle" and neither could be told from
    // the other.
    content.Write("Game/Rifle.txt", "two files, one name");
    tests::CapturedLog log;
    std::string error;
    EXPECT_FALSE(engine::MakeContentIndex(content.Root(), error));
    EXPECT_NE(error.find("asset 'Game/Rifle' is refused"), std::string::npos) << error;
}

TEST(ContentIndexTest, ResourcesFindTheirAssetsThroughAMatchingIndex)
{
    tests::ResourcesTestContent content;
    WriteSmallTree(content);
    // Labels the index alone knows show that the index was read, not the tree.
    engine::Json document = engine::Json::parse(MakeIndex(content.Root()));
    // Changes only the labels of Texts/Abc; names, sizes and hashes still fit the tree, so the
    // index is accepted.
    document["files"][3]["labels"] = engine::Json{"indexed"};
    content.Write("index.json", document.dump(2));

    tests::CapturedLog log;
    engine::Resources resources(content.Root());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
    EXPECT_EQ(resources.NamesWithLabel("indexed"), std::vector<std::string>{"Texts/Abc"});
    EXPECT_EQ(resources.NamesWithLabel("weapons"), std::vector<std::string>{"Game/Weapons/Rifle"});
    const engine::ContentEntry* entry = resources.FindEntry("Texts/Abc");
    ASSERT_NE(entry, nullptr);
    // A scan leaves the hash empty, so this too shows where the entry came from.
    EXPECT_EQ(entry->sha256, AbcSha256);
    EXPECT_EQ(entry->file, content.Root() / "Texts/Abc.txt");
    EXPECT_EQ(resources.LoadText("Texts/Abc"), "abc");
    // index.json lies in the root with a content extension, yet must not turn up as an asset.
    EXPECT_FALSE(resources.Exists("index"));
    EXPECT_FALSE(log.HasProblems());
}

// One way in which an index stops fitting its tree, with the part of the warning that tells why.
struct FallbackCase
{
    const char* name;
    std::function<void(const tests::ResourcesTestContent&)> spoil; // run after the index was written
    std::string_view warning; // empty: no warning at all
};

// Lets GoogleTest print the case by name in its messages.
std::ostream& operator<<(std::ostream& stream, const FallbackCase& fallback)
{
    return stream << fallback.name;
}

// Sets the time outright, 10 seconds past the index: two writes in quick succession can get the
// same time on a file system with coarse stamps.
void SetWrittenAfterIndex(const tests::ResourcesTestContent& content, std::string_view relative)
{
    const fs::file_time_type indexWritten = fs::last_write_time(content.Root() / "index.json");
    fs::last_write_time(content.Root() / relative, indexWritten + std::chrono::seconds(10));
}

class ContentIndexFallbackTest : public ::testing::TestWithParam<FallbackCase>
{
};

TEST_P(ContentIndexFallbackTest, ScansTheTreeInsteadWithOneWarningNamingTheIndexAndWhy)
{
    tests::ResourcesTestContent content;
    WriteSmallTree(content);
    WriteIndex(content);
    GetParam().spoil(content);

    // Must exist before Resources is made, since the index is judged, and the warning given, in
    // the constructor.
    tests::CapturedLog log;
    engine::Resources resources(content.Root());
    const std::vector<std::string> warnings = log.Messages(engine::LogLevel::Warning);
    if (GetParam().warning.empty())
    {
        EXPECT_TRUE(warnings.empty());
        // Having no index is an ordinary state and is told at the plain log level; only an index
        // that is present but unusable earns a warning.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Log, "has no generated content index; it is scanned"));
    }
    else
    {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("Content index '" + (content.Root() / "index.json").string() + "' is not used"),
                  std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find(GetParam().warning), std::string::npos) << warnings[0];
    }
    // Scanned: every file is there as the tree has it, with no hash to hold it to.
    EXPECT_EQ(resources.NamesWithLabel("weapons"), std::vector<std::string>{"Game/Weapons/Rifle"});
    ASSERT_NE(resources.FindEntry("Texts/Abc"), nullptr);
    // The empty hash proves the scan: a rejected index must not leave some of its entries behind.
    EXPECT_TRUE(resources.FindEntry("Texts/Abc")->sha256.empty());
    // Asks only that the text loads, as some cases have rewritten this file.
    EXPECT_TRUE(resources.LoadText("Texts/Abc"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentIndexFallbackTest,
    ::testing::Values(
        FallbackCase{"Missing", [](const auto& content) { fs::remove(content.Root() / "index.json"); }, ""},
        FallbackCase{"Unparsable", [](const auto& content) { content.Write("index.json", "{\"files\": ["); },
                     "it is malformed: unreadable JSON"},
        FallbackCase{"NoFileList", [](const auto& content) { content.Write("index.json", "[]"); },
                     "it has no \"files\" list"},
        FallbackCase{"NameNotOfItsFile",
                     [](const auto& content) {
                         engine::Json document = engine::Json::parse(content.ReadIndex());
                         // The entry still points to Texts/Abc.txt, whose name can only be
                         // Texts/Abc, so the two fields contradict each other.
                         document["files"][3]["name"] = "Texts/Other";
                         content.Write("index.json", document.dump());
                     },
                     "does not name its file"},
        FallbackCase{"NewFile", [](const auto& content) { content.Write("Texts/New.txt", "new"); },
                     "'Texts/New.txt' is not in it"},
        FallbackCase{"GoneFile", [](const auto& content) { fs::remove(content.Root() / "Art/Dot.png"); },
                     "it lists 'Art/Dot.png', which is not there"},
        FallbackCase{"OtherSize", [](const auto& content) { content.Write("Texts/Abc.txt", "abcd"); },
                     "'Texts/Abc.txt' is 4 bytes, it lists 3"},
        FallbackCase{"WrittenAfter",
                     [](const auto& content) {
                         // Three bytes like the "abc" before, so the size still agrees and the
                         // time has to give the change away.
                         content.Write("Texts/Abc.txt", "xyz");
                         // Has to follow the write, which would otherwise set the file's time
                         // anew.
                         SetWrittenAfterIndex(content, "Texts/Abc.txt");
                     },
                     "'Texts/Abc.txt' was written after it"}),
    [](const ::testing::TestParamInfo<FallbackCase>& testCase) { return std::string(testCase.param.name); });

TEST(ContentIndexTest, AFileChangedBehindTheIndexIsRefusedAtLoadNamingIt)
{
    tests::ResourcesTestContent content;
    WriteSmallTree(content);
    WriteIndex(content);
    // The same size and an older time than the index: only its bytes tell.
    const fs::path rifle = content.Root() / "Game/Weapons/Rifle.json";
    // Taken before the rewrite and put back after it, so that opening finds nothing amiss.
    const fs::file_time_type written = fs::last_write_time(rifle);
    // Only the case of one letter differs, "starter" to "Starter", which keeps the length.
    content.Write("Game/Weapons/Rifle.json", R"({"assetType": "WeaponStats", "labels": ["weapons", "Starter"]})");
    fs::last_write_time(rifle, written);

    // Makes a fresh Resources for each call, because the index is looked at only when one is made.
    // The JSON type is registered so that a null result comes from the refusal and not from an
    // unknown type.
    const auto open = [&] {
        auto resources = std::make_unique<engine::Resources>(content.Root());
        resources->RegisterJsonType("WeaponStats", [](const engine::Json&, const engine::AssetLoadContext&) {
            return std::make_shared<engine::TextAsset>("made");
        });
        return resources;
    };
    tests::CapturedLog log;
    const std::unique_ptr<engine::Resources> opened = open();
    engine::Resources& resources = *opened;
    // No warning means the index was accepted; the mismatch comes out only when the file's bytes
    // are read.
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
    EXPECT_EQ(resources.LoadAny("Game/Weapons/Rifle"), nullptr);
    EXPECT_TRUE(log.ContainsError("'" + rifle.string() + "' does not match the content index"));
    // Its untouched neighbours load as ever.
    EXPECT_EQ(resources.LoadText("Texts/Abc"), "abc");
    EXPECT_TRUE(resources.Load<engine::TextAsset>("Configurations/Heroes"));

    // Scanned without the index, the changed file loads as it now is.
    fs::remove(content.Root() / "index.json");
    // Needs a new instance: the one opened above still holds the entries, and the hash, of the
    // removed index.
    EXPECT_NE(open()->LoadAny("Game/Weapons/Rifle"), nullptr);
}

} // namespace
