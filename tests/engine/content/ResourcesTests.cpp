/*
 * Drives a resource store over small content trees: names are checked and indexed, files are read
 * through registered loaders, results are cached and dropped, and failures are logged. A test
 * first writes its files and then makes the store, because the index is built in the store's
 * constructor. Open registers the loaders and clears the log, so tests about what indexing logs
 * build a store of their own. A failed load by path gives null and one log line, while a failed
 * asynchronous load faults its task.
 */
#include "engine/content/Resources.h"

#include "engine/content/AssetLoadError.h"
#include "engine/content/JsonAssetLoader.h"
#include "engine/content/TextAsset.h"
#include "engine/serial/Json.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using engine::LogLevel;

// A small data asset of the kind the game registers: its numbers, and the asset it refers to.
class WeaponStats final : public engine::Asset
{
    ENGINE_TYPE(WeaponStats)

public:
    int damage = 0;
    // A strong reference: while the stats live, so does the sound, which is why a sweep can free
    // the sound only after them.
    std::shared_ptr<engine::Asset> sound;
};

class OtherAsset final : public engine::Asset
{
    ENGINE_TYPE(OtherAsset)
};

// Turns a parsed document into an asset. A missing damage gives 0 and a missing sound leaves the
// pointer null. A sound that is not a string makes the read throw, which the store reports as a
// failed load; a sound that fails to load comes back as null and the stats are still made.
std::shared_ptr<engine::Asset> ReadWeaponStats(const engine::Json& document, const engine::AssetLoadContext& context)
{
    auto stats = std::make_shared<WeaponStats>();
    stats->damage = document.value("damage", 0);
    if (const auto sound = document.find("sound"); sound != document.end())
        stats->sound = context.resources.LoadAny(sound->get<std::string>());
    return stats;
}

class ResourcesTest : public ::testing::Test
{
protected:
    // Opens the tree as written so far, with the test's loaders, and forgets what the scan logged.
    engine::Resources& Open()
    {
        m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
        // Loaders are matched by the assetType text in the file and not by the name of the C++
        // class: the text Other makes an OtherAsset.
        m_Resources->RegisterJsonType("WeaponStats", ReadWeaponStats);
        m_Resources->RegisterJsonType("Other", [](const engine::Json&, const engine::AssetLoadContext&) {
            return std::make_shared<OtherAsset>();
        });
        // A loader that gives none without saying why.
        m_Resources->RegisterJsonType("Hollow", [](const engine::Json&, const engine::AssetLoadContext&) {
            return std::shared_ptr<engine::Asset>();
        });
        // Tests count the log's entries exactly, so lines from the scan must not be among them.
        m_Log.Clear();
        return *m_Resources;
    }

    tests::ResourcesTestContent m_Content;
    tests::CapturedLog m_Log;
    std::unique_ptr<engine::Resources> m_Resources;
};

TEST_F(ResourcesTest, TheSamePathGivesTheSameAssetWhileItIsHeld)
{
    m_Content.Write("Configurations/HeroesConfig.csv", "id,tier\nx,y\n");
    m_Content.Write("Game/Weapons/Rifle.json", R"({"assetType": "WeaponStats", "damage": 12})");
    engine::Resources& resources = Open();

    const auto table = resources.Load<engine::TextAsset>("Configurations/HeroesConfig");
    const auto rifle = resources.Load<WeaponStats>("Game/Weapons/Rifle");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(rifle, nullptr);

    // Table and rifle are still held here, so these calls must find the cached assets rather than
    // make new ones.
    EXPECT_EQ(resources.Load<engine::TextAsset>("Configurations/HeroesConfig"), table);
    EXPECT_EQ(resources.Load<engine::Asset>("Game/Weapons/Rifle"), rifle) << "a base class takes the same asset";
    EXPECT_EQ(rifle->damage, 12);
    EXPECT_EQ(rifle->Path(), "Game/Weapons/Rifle");
    EXPECT_EQ(rifle->Name(), "Rifle");
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ResourcesTest, TextResourcesGiveTheFileTextWithoutItsByteOrderMark)
{
    // The first three bytes, EF BB BF, are the UTF-8 mark and must go; C3 A9 further on is a
    // letter and must come through unchanged.
    m_Content.Write("Localizations/en.txt", "\xEF\xBB\xBFID_Ok = OK\nID_Hello = H\xC3\xA9llo\n");
    m_Content.Write("Game/MapConfigs/Map_1_1_1.json", R"({"missionNumber": 1})");
    engine::Resources& resources = Open();

    EXPECT_EQ(resources.LoadText("Localizations/en"), "ID_Ok = OK\nID_Hello = H\xC3\xA9llo\n");
    EXPECT_EQ(resources.LoadText("Game/MapConfigs/Map_1_1_1"), R"({"missionNumber": 1})")
        << "a JSON document without an assetType is a text resource";
    EXPECT_TRUE(resources.Exists("Localizations/en"));
    EXPECT_FALSE(resources.Exists("Localizations/fr"));
    EXPECT_FALSE(m_Log.HasProblems()) << "Exists of a missing text is a question, not an error";
}

TEST_F(ResourcesTest, ALoaderFindsTheAssetsItRefersTo)
{
    m_Content.Write("Audio/Shot.txt", "bang");
    m_Content.Write("Game/Weapons/Rifle.json", R"({"assetType": "WeaponStats", "sound": "Audio/Shot"})");
    engine::Resources& resources = Open();

    const auto rifle = resources.Load<WeaponStats>("Game/Weapons/Rifle");

    ASSERT_NE(rifle, nullptr);
    // The rifle holds its sound, so this load gets the very asset the loader found and not a
    // second reading of the file.
    EXPECT_EQ(rifle->sound, resources.Load<engine::TextAsset>("Audio/Shot"));
}

TEST_F(ResourcesTest, TheIndexHoldsOnlyAddressableContentFiles)
{
    // Three files qualify, even the two empty ones. The other three fall out for their extension,
    // their dot folder and the space in their name.
    m_Content.Write("Game/Weapons/Rifle.json", R"({"assetType": "WeaponStats", "labels": ["Weapons"]})");
    m_Content.Write("Localizations/en.txt", "");
    m_Content.Write("Configurations/Energy.csv", "");
    m_Content.Write("Art/readme.md", "not content");
    m_Content.Write(".cache/Hidden.json", "{}");
    m_Content.Write("Game/bad name.json", "{}");

    engine::Resources resources(m_Content.Root());

    EXPECT_EQ(resources.Names(),
              (std::vector<std::string>{"Configurations/Energy", "Game/Weapons/Rifle", "Localizations/en"}));
    const engine::ContentEntry* rifle = resources.FindEntry("Game/Weapons/Rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->kind, engine::ContentKind::Json);
    EXPECT_EQ(rifle->assetType, "WeaponStats");
    EXPECT_EQ(rifle->labels, (std::vector<std::string>{"Weapons"}));
    EXPECT_EQ(resources.FindEntry("Configurations/Energy")->kind, engine::ContentKind::Csv);
    EXPECT_TRUE(m_Log.ContainsWarning("'Game/bad name.json' is left out of the content index"));
}

TEST(Resources, AMissingRootGivesAnEmptyIndexAndSaysSo)
{
    tests::ResourcesTestContent content;
    tests::CapturedLog log;

    engine::Resources resources(content.Folder() / "no-such-folder");

    EXPECT_TRUE(resources.Names().empty());
    EXPECT_TRUE(log.ContainsError("no-such-folder"));
}

struct RefusedName
{
    const char* name;
    // A std::string and not a char pointer, since one case holds a NUL inside it and another is
    // built at run time.
    std::string path;
    std::string quoted; // how the log line shows it
    const char* reason;
};

// GoogleTest finds this by the argument's type and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const RefusedName& refused, std::ostream* out)
{
    *out << refused.name;
}

// Takes the parameter interface alone, because TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class ResourcesRefusedNameTest : public ResourcesTest, public ::testing::WithParamInterface<RefusedName>
{
};

TEST_P(ResourcesRefusedNameTest, IsLoggedAndNeverReachesAFile)
{
    const RefusedName& refused = GetParam();
    // What an unchecked name would reach: a file beside the root, one at the root, and a link leading out.
    m_Content.WriteOutside("secret.txt", "outside");
    m_Content.Write("x.txt", "inside");
    // Escape is a well-formed name, so a check of the name alone lets it pass; the refusal has to
    // come from where its file leads.
    std::filesystem::create_symlink(m_Content.Folder() / "secret.txt", m_Content.Root() / "Escape.txt");
    engine::Resources& resources = Open();

    EXPECT_EQ(resources.Load<engine::TextAsset>(refused.path), nullptr);

    const auto errors = m_Log.Messages(LogLevel::Error);
    ASSERT_EQ(m_Log.Entries().size(), 1u) << "one line per refused load";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("Asset ") + refused.quoted + " cannot be loaded as TextAsset: "),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(refused.reason), std::string::npos) << errors[0];

    // Asked last, after the log was counted, so a line logged by this call cannot disturb the
    // count.
    EXPECT_FALSE(resources.Exists(refused.path));
}

// The quoted texts show the escaping: the three characters a, backslash, b are logged with the
// backslash doubled, and the NUL byte as \x00. The NUL case passes a length of 6, because the
// string would otherwise end after the x. The long name has 65 characters, one above the limit of
// 64. A '..' segment gets a reason of its own, although its dots would break the character rule
// too.
INSTANTIATE_TEST_SUITE_P(
    Resources, ResourcesRefusedNameTest,
    ::testing::Values(
        RefusedName{"ParentFolder", "..", "'..'", "'..' segments are not allowed"},
        RefusedName{"ParentOfRoot", "../secret", "'../secret'", "'..' segments are not allowed"},
        RefusedName{"AbsolutePath", "/etc/passwd", "'/etc/passwd'", "an absolute path is not an asset name"},
        RefusedName{"EmptySegment", "a//b", "'a//b'", "it has an empty segment"},
        RefusedName{"Backslash", "a\\b", "'a\\\\b'", "segments hold only"},
        RefusedName{"LongSegment", std::string(65, 'a'), "'" + std::string(65, 'a') + "'", "longer than 64 characters"},
        RefusedName{"ThroughAFolderName", "Resources/../x", "'Resources/../x'", "'..' segments are not allowed"},
        RefusedName{"Nul", std::string("x\0.txt", 6), "'x\\x00.txt'", "segments hold only"},
        RefusedName{"WithExtension", "x.txt", "'x.txt'", "segments hold only"},
        RefusedName{"Empty", "", "''", "the name is empty"},
        RefusedName{"LinkLeavingTheRoot", "Escape", "'Escape'", "its file leads outside the content root"}),
    [](const ::testing::TestParamInfo<RefusedName>& testCase) { return std::string(testCase.param.name); });

TEST(Resources, NamesFromOutsideAreCheckedSegmentBySegment)
{
    tests::CapturedLog log;

    EXPECT_TRUE(engine::Resources::CheckName("Configurations/HeroesConfig"));
    EXPECT_TRUE(engine::Resources::CheckName("Game/Aliens/Types/Alien_Grunt-2"));
    EXPECT_TRUE(engine::Resources::CheckName(std::string(64, 'a')));
    EXPECT_FALSE(log.HasProblems());

    EXPECT_FALSE(engine::Resources::CheckName("Configurations/../../x"));
    EXPECT_FALSE(engine::Resources::CheckName("Configurations/"));
    EXPECT_FALSE(engine::Resources::CheckName("Map 1"));
    // One error for each refused name: the parent segments, the empty segment after the last
    // slash, and the space.
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 3u);

    EXPECT_TRUE(engine::Resources::IsValidSegment("Map_1_1_1"));
    // A segment is the part between slashes, so a path made of two good segments is not one
    // itself.
    EXPECT_FALSE(engine::Resources::IsValidSegment("Game/MapConfigs"));
}

TEST_F(ResourcesTest, EachFailedLoadGivesNoneAndOneLineNamingThePathAndTheType)
{
    m_Content.Write("Localizations/en.txt", "ID_Ok = OK");
    m_Content.Write("Game/Broken.json", "{\"assetType\": \"WeaponStats\",\n \"damage\": }");
    m_Content.Write("Game/Unknown.json", R"({"assetType": "Spaceship"})");
    m_Content.Write("Game/Throws.json", R"({"assetType": "WeaponStats", "sound": 5})");
    m_Content.Write("Game/Loop.json", R"({"assetType": "WeaponStats", "sound": "Game/Loop"})");
    m_Content.Write("Game/Twice.json", R"({"assetType": "WeaponStats"})");
    m_Content.Write("Game/Twice.txt", "");
    m_Content.Write("Game/Huge.json", R"({"assetType": "WeaponStats", "damage": 1e999})");
    m_Content.Write("Game/Hollow.json", R"({"assetType": "Hollow"})");
    engine::Resources& resources = Open();

    struct Failure
    {
        const char* path;
        std::vector<std::string> logged;
    };
    // The byte count starts at 1. In Broken.json the first line with its line break takes 29
    // bytes, and the closing brace standing where a value is due is byte 12 of the second line, so
    // 29 + 12 = 41. The number 1e999 is well-formed JSON but exceeds the range of a double, which
    // ends near 1.8e308.
    const std::vector<Failure> failures = {
        {"Game/Missing", {"'Game/Missing' cannot be loaded as WeaponStats", "no such asset"}},
        {"Localizations/en", {"'Localizations/en' cannot be loaded as WeaponStats: it is a TextAsset"}},
        {"Game/Broken",
         {"'Game/Broken' cannot be loaded as WeaponStats", "Broken.json", "unreadable JSON at byte 41", "line 2"}},
        {"Game/Unknown", {"'Game/Unknown' cannot be loaded as WeaponStats", "Unknown.json", "'Spaceship'"}},
        {"Game/Throws", {"'Game/Throws' cannot be loaded as WeaponStats", "WeaponStats loader failed", "Throws.json"}},
        {"Game/Twice", {"'Game/Twice' cannot be loaded as WeaponStats", "Game/Twice.json, Game/Twice.txt"}},
        {"Game/Huge", {"'Game/Huge' cannot be loaded as WeaponStats", "Huge.json", "unreadable JSON", "1e999"}},
        {"Game/Hollow", {"'Game/Hollow' cannot be loaded as WeaponStats", "Hollow.json", "Hollow loader made nothing"}},
    };
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.path);
        m_Log.Clear();

        EXPECT_EQ(resources.Load<WeaponStats>(failure.path), nullptr);

        const auto errors = m_Log.Messages(LogLevel::Error);
        // Counts entries of every level, so a load that also warned would fail here.
        ASSERT_EQ(m_Log.Entries().size(), 1u);
        ASSERT_EQ(errors.size(), 1u);
        for (const std::string& text : failure.logged)
            EXPECT_NE(errors[0].find(text), std::string::npos) << errors[0] << "\nlacks: " << text;
    }

    // The self-referring asset fails at its inner load, which its loader takes as a missing sound.
    m_Log.Clear();
    // The outer load runs ReadWeaponStats, which asks for Game/Loop again through LoadAny. That
    // inner call fails and gives null, so the outer one still succeeds with an empty sound. The
    // log says Asset and not WeaponStats because LoadAny asks for no narrower type.
    const auto loop = resources.Load<WeaponStats>("Game/Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->sound, nullptr);
    EXPECT_TRUE(m_Log.ContainsError("'Game/Loop' cannot be loaded as Asset: it refers to itself"));
}

TEST_F(ResourcesTest, DuplicateNamesAndDamagedFilesAreReportedWhenTheIndexIsBuilt)
{
    m_Content.Write("Game/Twice.json", R"({"assetType": "WeaponStats"})");
    m_Content.Write("Game/Twice.txt", "");
    m_Content.Write("Game/Broken.json", "{");
    // The file stops inside a string value, so the text read so far is the parser's last token,
    // and the loop at the end looks for it in entries of every level.
    m_Content.Write("Settings/App.json", R"({"guestPassword": "test-guest-secret)");

    engine::Resources resources(m_Content.Root());

    EXPECT_TRUE(m_Log.ContainsError("'Game/Twice' is refused: it names more than one file"));
    EXPECT_TRUE(m_Log.ContainsWarning("Broken.json' cannot be indexed: unreadable JSON at byte"));
    // A name shared by two files stands for neither of them.
    EXPECT_FALSE(resources.Exists("Game/Twice"));

    EXPECT_EQ(resources.LoadText("Settings/App"), std::nullopt);
    EXPECT_TRUE(m_Log.ContainsError("App.json': unreadable JSON at byte"));
    for (const auto& entry : m_Log.Entries())
        EXPECT_EQ(entry.message.find("guest-secret"), std::string::npos) << "the parser's last token was logged";
}

TEST_F(ResourcesTest, LabelLoadsGiveNamedAssetsInPathOrderAndLeaveOutTheBrokenOnes)
{
    m_Content.Write("Game/Aliens/Types/AlienSpitter.json",
                    R"({"assetType": "WeaponStats", "labels": ["AlienConfigs"], "damage": 2})");
    m_Content.Write("Game/Aliens/Types/AlienGrunt.json",
                    R"({"assetType": "WeaponStats", "labels": ["Enemies", "AlienConfigs"], "damage": 3})");
    m_Content.Write("Game/Aliens/Bosses/AlienQueen.json",
                    R"({"assetType": "WeaponStats", "labels": ["AlienConfigs"], "damage": 9})");
    m_Content.Write("Game/Aliens/Types/AlienOther.json", R"({"assetType": "Other", "labels": ["AlienConfigs"]})");
    m_Content.Write("Game/Aliens/Types/AlienDrone.json", R"({"assetType": "WeaponStats", "damage": 1})");
    m_Content.Write("Game/Weapons/Rifle.json", R"({"assetType": "WeaponStats", "labels": ["Weapons"]})");
    engine::Resources& resources = Open();

    const auto aliens = resources.LoadAllWithLabel<WeaponStats>("AlienConfigs");

    std::vector<std::pair<std::string, int>> seen;
    for (const auto& [name, stats] : aliens)
        seen.emplace_back(name, stats->damage);
    // Sorting goes by full path while the pair holds only the last segment, so AlienQueen under
    // Bosses comes before AlienGrunt under Types. AlienOther carries the label but is of another
    // type and is dropped with an error; AlienDrone has no label and is not asked for.
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, int>>{{"AlienQueen", 9}, {"AlienGrunt", 3}, {"AlienSpitter", 2}}));
    EXPECT_TRUE(
        m_Log.ContainsError("'Game/Aliens/Types/AlienOther' cannot be loaded as WeaponStats: it is a OtherAsset"));
    EXPECT_EQ(aliens[1].second, resources.Load<WeaponStats>("Game/Aliens/Types/AlienGrunt"));
    EXPECT_TRUE(resources.LoadAllWithLabel<WeaponStats>("NoSuchLabel").empty());
}

TEST_F(ResourcesTest, UnloadUnusedDropsOnlyWhatNobodyHolds)
{
    m_Content.Write("Audio/Shot.txt", "bang");
    m_Content.Write("Game/Weapons/Rifle.json", R"({"assetType": "WeaponStats", "sound": "Audio/Shot"})");
    m_Content.Write("Localizations/en.txt", "ID_Ok = OK");
    engine::Resources& resources = Open();

    std::shared_ptr<engine::TextAsset> held = resources.Load<engine::TextAsset>("Localizations/en");
    // Weak pointers watch the assets without holding them, so after this line only the cache keeps
    // the rifle.
    std::weak_ptr<WeaponStats> rifle = resources.Load<WeaponStats>("Game/Weapons/Rifle");
    std::weak_ptr<engine::Asset> shot = resources.Load<engine::TextAsset>("Audio/Shot");
    ASSERT_FALSE(rifle.expired());

    // The sound becomes free only once the rifle has gone, so one call has to carry on until
    // nothing more can be dropped.
    EXPECT_EQ(resources.UnloadUnused(), 2u) << "the rifle, and then the sound only the rifle held";
    EXPECT_TRUE(rifle.expired());
    EXPECT_TRUE(shot.expired());
    EXPECT_EQ(resources.Load<engine::TextAsset>("Localizations/en"), held) << "a held asset stays cached";
    EXPECT_EQ(resources.UnloadUnused(), 0u);
}

TEST_F(ResourcesTest, UnloadForgetsOneAssetWhileItsHoldersKeepTheirs)
{
    m_Content.Write("Localizations/en.txt", "ID_Ok = OK");
    engine::Resources& resources = Open();
    const std::shared_ptr<engine::TextAsset> before = resources.Load<engine::TextAsset>("Localizations/en");

    EXPECT_TRUE(resources.Unload("Localizations/en"));
    EXPECT_FALSE(resources.Unload("Localizations/en"));

    const auto after = resources.Load<engine::TextAsset>("Localizations/en");
    ASSERT_NE(after, nullptr);
    // The old asset is still alive, so the new one cannot sit at its address and different
    // pointers do mean a new asset.
    EXPECT_NE(after, before) << "the next load reads the file again";
    EXPECT_EQ(before->Text(), "ID_Ok = OK");
}

// Turns the outcome of a load into text a test can compare. The task is taken by value, so the
// coroutine frame keeps it while suspended. Only AssetLoadError is caught; other exceptions pass
// through.
engine::Task<std::string> FailureOf(engine::Task<std::shared_ptr<engine::TextAsset>> load)
{
    try
    {
        co_await load;
    }
    catch (const engine::AssetLoadError& failure)
    {
        co_return failure.Path() + " | " + failure.what();
    }
    co_return "no failure";
}

TEST_F(ResourcesTest, AnAsynchronousLoadArrivesOnTheNextFrame)
{
    m_Content.Write("Localizations/en.txt", "ID_Ok = OK");
    tests::TestScene scene;
    engine::Resources& resources = Open();

    auto load = resources.LoadAsync<engine::TextAsset>("Localizations/en");
    EXPECT_FALSE(load.IsCompleted()) << "never inside the call";

    scene.Step();
    ASSERT_TRUE(load.IsCompleted());
    EXPECT_EQ(load.Result(), resources.Load<engine::TextAsset>("Localizations/en"));
}

TEST_F(ResourcesTest, AFailedAsynchronousLoadFaultsNamingThePathAndTheType)
{
    tests::TestScene scene;
    engine::Resources& resources = Open();

    auto message = FailureOf(resources.LoadAsync<engine::TextAsset>("Localizations/fr"));
    // Two frames leave room for the load to fault and for the waiting coroutine to take it up.
    scene.Step(2);

    ASSERT_TRUE(message.IsCompleted());
    // The exception names only the path and the type here; the reason goes to the log, as the next
    // check shows.
    EXPECT_EQ(message.Result(), "Localizations/fr | Asset 'Localizations/fr' cannot be loaded as TextAsset");
    EXPECT_TRUE(m_Log.ContainsError("'Localizations/fr' cannot be loaded as TextAsset: there is no such asset"));
}

TEST_F(ResourcesTest, AnAsynchronousLoadThatOutlivesItsResourcesFails)
{
    tests::TestScene scene;
    engine::Resources& resources = Open();
    // No such file was written, so the load would fail in any case; the text checked below tells
    // that the closed store was the cause.
    auto load = resources.LoadAsync<engine::TextAsset>("Localizations/en");
    // Passes a copy of the task, so load can still be asked for its state afterwards.
    auto message = FailureOf(load);

    // From here on the reference named resources dangles and must not be used; the pending load
    // has to notice the loss by itself.
    m_Resources.reset();
    scene.Step(2);

    ASSERT_TRUE(load.IsFaulted());
    EXPECT_NE(message.Result().find("the resources were closed"), std::string::npos) << message.Result();
}

TEST_F(ResourcesTest, AnAsynchronousLabelLoadArrivesOnTheNextFrame)
{
    m_Content.Write("Game/Aliens/Types/AlienGrunt.json", R"({"assetType": "WeaponStats", "labels": ["AlienConfigs"]})");
    tests::TestScene scene;
    engine::Resources& resources = Open();

    auto load = resources.LoadAllWithLabelAsync<WeaponStats>("AlienConfigs");
    EXPECT_FALSE(load.IsCompleted());

    // One step is enough for the whole list, and the pair again carries the last path segment as
    // its name.
    scene.Step();
    ASSERT_TRUE(load.IsCompleted());
    ASSERT_EQ(load.Result().size(), 1u);
    EXPECT_EQ(load.Result()[0].first, "AlienGrunt");
}

} // namespace
