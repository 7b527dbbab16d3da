/*
 * Opens bundle archives through a cache in a temporary folder and loads assets from the bundles it
 * gives back. Opening unpacks the archive into a folder named by its digest under the cache root,
 * and the files are read with the asset types registered on the resources passed in. The tests
 * follow a bundle to its end: unloading it or dropping its last handle lets Clear() remove the
 * folder, while assets already taken stay usable. The digests are made-up strings, not computed
 * from the archives.
 */
#include "engine/bundle/BundleCache.h"

#include "engine/bundle/BundleArchive.h"
#include "engine/bundle/LoadedBundle.h"
#include "engine/content/DataAsset.h"
#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/serial/FieldTable.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// A data asset type of the game's, registered on the game's resources only.
class NoteAsset final : public engine::Asset
{
    ENGINE_TYPE(NoteAsset)

public:
    std::string text;

    static void DeclareFields(engine::FieldTable<NoteAsset>& fields) { fields.Add("text", &NoteAsset::text); }
};

// The note goes into the JSON text unescaped, so it must hold no quotes or backslashes. Names
// carry their extension in the archive but not when loading: Game/Notes/First.json is loaded as
// Game/Notes/First.
engine::BundleArchive Archive(std::string note)
{
    engine::BundleArchive archive;
    const std::string json = R"({"assetType": "NoteAsset", "text": ")" + note + R"("})";
    archive.files.push_back({"Game/Notes/First.json", std::vector<std::uint8_t>(json.begin(), json.end())});
    const std::string text = "plain words";
    archive.files.push_back({"Texts/Words.txt", std::vector<std::uint8_t>(text.begin(), text.end())});
    return archive;
}

class BundleCacheTest : public ::testing::Test
{
protected:
    BundleCacheTest()
        : m_Game(m_GameContent.Path())
        , m_Cache(m_Data.Path() / "AssetBundles")
    {
        // Registered on the same resources that the tests pass to Open(), which is how a bundle
        // comes to know the type.
        engine::RegisterDataAsset<NoteAsset>(m_Game);
    }

    static std::string Digest(char digit) { return std::string(64, digit); }

    // The folders come first, because the resources and the cache are built from their paths and
    // must be destroyed before them.
    tests::TempDir m_GameContent;
    tests::TempDir m_Data;
    engine::Resources m_Game;
    engine::BundleCache m_Cache;
};

TEST_F(BundleCacheTest, OpenedBundleReadsItsFilesAsTheGamesAssetTypes)
{
    const auto bundle = m_Cache.Open("notes", Digest('a'), Archive("from the bundle"), m_Game);
    ASSERT_NE(bundle, nullptr);

    const auto note = std::dynamic_pointer_cast<NoteAsset>(bundle->LoadAny("Game/Notes/First", "NoteAsset"));
    ASSERT_NE(note, nullptr) << "the type registered on the game's resources reads the bundle's file";
    EXPECT_EQ(note->text, "from the bundle");
    const auto words = std::dynamic_pointer_cast<engine::TextAsset>(bundle->LoadAny("Texts/Words"));
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(bundle->Contains("Texts/Words"));
    EXPECT_FALSE(m_Game.Exists("Game/Notes/First")) << "the bundle's assets are not the game's content";
    EXPECT_TRUE(m_Cache.Contains(Digest('a')));
    EXPECT_FALSE(m_Cache.Contains(Digest('b')));
}

TEST_F(BundleCacheTest, ClearLeavesOpenBundlesAndRemovesTheRest)
{
    const auto kept = m_Cache.Open("kept", Digest('a'), Archive("kept"), m_Game);
    auto closed = m_Cache.Open("closed", Digest('b'), Archive("closed"), m_Game);
    auto dropped = m_Cache.Open("dropped", Digest('c'), Archive("dropped"), m_Game);
    ASSERT_TRUE(kept && closed && dropped);
    // Two ways to let go of a bundle: closed is unloaded while its handle lives on, dropped loses
    // its only handle.
    closed->Unload();
    dropped.reset();
    // What an unpacking cut short by a crash leaves behind.
    std::filesystem::create_directories(m_Cache.Root() / ".unpack-leftover");

    // The three are the folders of b and c and the leftover; a stays, as its bundle is still open.
    EXPECT_EQ(m_Cache.Clear(), 3u);
    EXPECT_TRUE(m_Cache.Contains(Digest('a')));
    EXPECT_FALSE(m_Cache.Contains(Digest('b')));
    EXPECT_FALSE(m_Cache.Contains(Digest('c')));
    EXPECT_FALSE(std::filesystem::exists(m_Cache.Root() / ".unpack-leftover"));
    const auto note = std::dynamic_pointer_cast<NoteAsset>(kept->LoadAny("Game/Notes/First", "NoteAsset"));
    ASSERT_NE(note, nullptr) << "an open bundle still loads after a clear";
    EXPECT_EQ(note->text, "kept");
}

TEST_F(BundleCacheTest, UnloadedBundleKeepsTheAssetsTakenAndLoadsNoMore)
{
    tests::CapturedLog log;
    const auto bundle = m_Cache.Open("notes", Digest('a'), Archive("taken"), m_Game);
    ASSERT_NE(bundle, nullptr);
    const auto taken = std::dynamic_pointer_cast<NoteAsset>(bundle->LoadAny("Game/Notes/First", "NoteAsset"));
    ASSERT_NE(taken, nullptr);

    bundle->Unload();
    // Clearing after the unload takes the folder away too, so the text checked below must come
    // from memory.
    m_Cache.Clear();

    EXPECT_EQ(taken->text, "taken");
    EXPECT_EQ(bundle->LoadAny("Texts/Words"), nullptr);
    EXPECT_TRUE(log.ContainsError("the bundle was unloaded"));
}

TEST_F(BundleCacheTest, BundleIsUnpackedAnewOverWhatAnEarlierRunLeft)
{
    // A folder of the same digest with other files in it, as a damaged or altered earlier copy would be.
    std::filesystem::create_directories(m_Cache.Root() / Digest('a') / "Game" / "Notes");
    {
        // The inner block closes both streams at its end, so their text is on disk before Open()
        // meets the folder.
        std::ofstream stale(m_Cache.Root() / Digest('a') / "Game" / "Notes" / "First.json");
        stale << R"({"assetType": "NoteAsset", "text": "altered"})";
        std::ofstream extra(m_Cache.Root() / Digest('a') / "Extra.txt");
        extra << "not in the bundle";
    }
    const auto bundle = m_Cache.Open("notes", Digest('a'), Archive("checked"), m_Game);
    ASSERT_NE(bundle, nullptr);
    const auto note = std::dynamic_pointer_cast<NoteAsset>(bundle->LoadAny("Game/Notes/First", "NoteAsset"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text, "checked");
    // Writing over the old folder would put First.json right but leave Extra.txt behind, so this
    // shows that nothing of the old copy is taken over.
    EXPECT_FALSE(bundle->Contains("Extra"));
}

} // namespace
