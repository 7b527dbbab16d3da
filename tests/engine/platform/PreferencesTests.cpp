/*
 * Checks what the preference stores keep, lose and recover. The usual pattern opens a
 * SqlitePreferences on a temporary folder in an inner scope, changes it, lets it go and opens a
 * second one on the same folder to see what reached the disk. Other tests end or kill a child
 * process between saves, or put altered database bytes in place before the store opens. A captured
 * log shows what the store reported, and the in-memory store is covered last, without a file.
 */
#include "engine/platform/DataFolder.h"
#include "engine/platform/MemoryPreferences.h"
#include "engine/platform/SqlitePreferences.h"

#include "tests/engine/platform/ChildProcess.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace
{

using engine::SqlitePreferences;
using namespace std::string_literals;

class SqlitePreferencesTest : public ::testing::Test
{
protected:
    // Lists the files in the scratch folder whose names carry the marker of a database that was
    // moved out of the way.
    [[nodiscard]] std::vector<std::string> SetAsideNames() const
    {
        std::vector<std::string> names;
        for (const auto& name : m_Scratch.Names())
        {
            if (name.find(".damaged-") != std::string::npos)
                names.push_back(name);
        }
        return names;
    }

    // Must be declared before m_Folder, which is built from its path.
    tests::TempDir m_Scratch;
    engine::DataFolder m_Folder{m_Scratch.Path()};
};

TEST_F(SqlitePreferencesTest, SavedValuesOfEveryTypeSurviveReopening)
{
    // The s suffix takes the length from the literal, so the null character and the text after it
    // are part of the value. A store that handled it as a C string would lose the tail.
    const std::string text = "{\"volume\": 0.5}\n\0tail \xc3\xa9"s;
    {
        SqlitePreferences preferences(m_Folder);
        preferences.SetString("SettingsRawData", text);
        preferences.SetInt("lowest", INT_MIN);
        preferences.SetInt("highest", INT_MAX);
        preferences.SetFloat("volume", 0.3f);
        preferences.SetString("doomed", "x");
        // The same key is set with two types; the later one must replace the first, not sit beside
        // it.
        preferences.SetInt("retyped", 5);
        preferences.SetFloat("retyped", 2.5f);
        ASSERT_TRUE(preferences.Save());
        // The key is already in the file by now, so the second Save has to remove a stored entry
        // and not just forget a pending one.
        preferences.DeleteKey("doomed");
        ASSERT_TRUE(preferences.Save());
    }

    const SqlitePreferences reopened(m_Folder);

    EXPECT_TRUE(reopened.IsPersistent());
    EXPECT_EQ(reopened.GetString("SettingsRawData"), text);
    EXPECT_EQ(reopened.GetInt("lowest"), INT_MIN);
    EXPECT_EQ(reopened.GetInt("highest"), INT_MAX);
    // Exact comparison is intended: a float widened to SQLite's 8-byte real and narrowed again
    // keeps its value.
    EXPECT_EQ(reopened.GetFloat("volume"), 0.3f);
    EXPECT_FALSE(reopened.HasKey("doomed"));
    EXPECT_EQ(reopened.GetFloat("retyped"), 2.5f);
    EXPECT_EQ(reopened.GetInt("retyped", -1), -1) << "a float read as an int must give the default";
    EXPECT_EQ(reopened.GetString("missing", "default"), "default");
}

TEST_F(SqlitePreferencesTest, ChangesAreSeenAtOnceButLostWithoutSave)
{
    {
        SqlitePreferences preferences(m_Folder);
        preferences.SetInt("kept", 1);
        ASSERT_TRUE(preferences.Save());
        preferences.SetInt("kept", 2);
        preferences.SetInt("unsaved", 3);
        EXPECT_EQ(preferences.GetInt("kept"), 2);
        EXPECT_EQ(preferences.GetInt("unsaved"), 3);
    }

    const SqlitePreferences reopened(m_Folder);
    EXPECT_EQ(reopened.GetInt("kept"), 1);
    EXPECT_FALSE(reopened.HasKey("unsaved"));
}

TEST_F(SqlitePreferencesTest, DeleteAllClearsTheFileOnSaveAndKeepsLaterSets)
{
    {
        SqlitePreferences preferences(m_Folder);
        preferences.SetInt("a", 1);
        preferences.SetInt("b", 2);
        ASSERT_TRUE(preferences.Save());
        // Clearing and the new key go into the same Save, so their order counts: if the clearing
        // were applied last, "c" would be lost too.
        preferences.DeleteAll();
        preferences.SetInt("c", 3);
        EXPECT_FALSE(preferences.HasKey("a"));
        ASSERT_TRUE(preferences.Save());
    }

    const SqlitePreferences reopened(m_Folder);
    EXPECT_FALSE(reopened.HasKey("a"));
    EXPECT_FALSE(reopened.HasKey("b"));
    EXPECT_EQ(reopened.GetInt("c"), 3);
}

TEST_F(SqlitePreferencesTest, ProcessEndingWithoutSaveLeavesTheLastSavedState)
{
    const int exitCode = tests::RunInChild([&] {
        SqlitePreferences preferences(m_Folder);
        preferences.SetInt("coins", 100);
        preferences.SetString("name", "first");
        if (!preferences.Save())
            return 1;
        // Covers the three kinds of unsaved change: an overwrite, a deletion and a new key.
        // Returning from the lambda also destroys the store, so its destructor must not save
        // either.
        preferences.SetInt("coins", 999);
        preferences.DeleteKey("name");
        preferences.SetString("late", "never saved");
        return 0;
    });
    ASSERT_EQ(exitCode, 0);

    const SqlitePreferences reopened(m_Folder);
    EXPECT_EQ(reopened.GetInt("coins"), 100);
    EXPECT_EQ(reopened.GetString("name"), "first");
    EXPECT_FALSE(reopened.HasKey("late"));
}

TEST_F(SqlitePreferencesTest, KillDuringSavesLeavesOneWholeSavedGeneration)
{
    constexpr int Keys = 200;
    constexpr int GenerationsBeforeKill = 3;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);

    const ::pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        SqlitePreferences preferences(m_Folder);
        // Every round gives all 200 keys the same number, so a file that mixes two saves can be
        // recognised by keys that disagree.
        for (int generation = 1;; ++generation)
        {
            for (int key = 0; key < Keys; ++key)
                preferences.SetInt("key" + std::to_string(key), generation);
            // The child leaves through _exit so that it does not run the exit handlers and test
            // framework code it inherited from the parent.
            if (!preferences.Save())
                ::_exit(1);
            // Reported only after Save returned, so the parent knows that a generation it has read
            // was completely saved.
            if (::write(pipeEnds[1], &generation, sizeof generation) != sizeof generation)
                ::_exit(2);
        }
    }
    ::close(pipeEnds[1]);
    // The parent has closed its copy of the write end, so if the child dies early, read returns 0
    // and the loop ends instead of blocking. The count then stays below 3 and the assertion after
    // the kill fails.
    int reported = 0;
    while (reported < GenerationsBeforeKill && ::read(pipeEnds[0], &reported, sizeof reported) == sizeof reported)
    {
    }
    // Killed in whatever it is doing now: most likely in the middle of the next Save.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeEnds[0]);
    ASSERT_EQ(reported, GenerationsBeforeKill) << "the writer failed before it was killed";

    tests::CapturedLog log;
    const SqlitePreferences reopened(m_Folder);

    // An interrupted save is not damage: the reopened store must recover from it without a warning
    // or error.
    EXPECT_FALSE(log.HasProblems());
    const int generation = reopened.GetInt("key0");
    // The child keeps saving until the signal arrives, so the file may hold a later generation
    // than 3, but not an earlier one.
    EXPECT_GE(generation, GenerationsBeforeKill);
    for (int key = 1; key < Keys; ++key)
        ASSERT_EQ(reopened.GetInt("key" + std::to_string(key)), generation) << "a torn save at key " << key;
}

TEST_F(SqlitePreferencesTest, DamagedFileIsSetAsideAndAnEmptyStoreWorksInItsPlace)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    std::string validDatabase;
    {
        tests::TempDir other;
        const engine::DataFolder otherFolder(other.Path());
        SqlitePreferences preferences(otherFolder, "x.sqlite");
        preferences.SetInt("a", 1);
        ASSERT_TRUE(preferences.Save());
        // Copies the main file alone while the store is still open, so the copy is complete only
        // if Save leaves nothing in a side file.
        validDatabase = other.ReadFile("x.sqlite");
    }
    // Another program's database under our name: the stored table definition gets another column name of the same
    // length, so the file stays a sound database.
    std::string foreignTable = validDatabase;
    const auto column = foreignTable.find("kind");
    ASSERT_NE(column, std::string::npos);
    foreignTable.replace(column, 4, "sort");
    std::string corruptPage = validDatabase;
    // Two pages of 4096 bytes are needed. The loop overwrites bytes 4096 to 4159, the start of the
    // second page, and leaves the first page with the file header and table definition intact, so
    // the damage shows only when the second page is read.
    ASSERT_GE(corruptPage.size(), 8192u);
    for (std::size_t i = 4096; i < 4096 + 64; ++i)
        corruptPage[i] = '\x5a';
    // The cases fail at different depths: content that is no database at all, a sound database
    // with the wrong columns, and a database whose header is fine but whose data is not.
    const Case cases[] = {
        {"GarbageBytes", std::string(3000, '\x17') + "not a database"},
        {"TextFile", "volume=0.5\n"},
        {"TableWithoutOurColumns", foreignTable},
        {"CorruptPage", corruptPage},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tests::TempDir scratch;
        const engine::DataFolder folder(scratch.Path());
        scratch.WriteFile("preferences.sqlite", c.content);
        tests::CapturedLog log;

        {
            SqlitePreferences preferences(folder);
            EXPECT_TRUE(preferences.IsPersistent());
            // The two cases made from the valid database once held this key, so finding it would
            // mean that the store still reads the old content.
            EXPECT_FALSE(preferences.HasKey("a"));
            preferences.SetInt("fresh", 7);
            EXPECT_TRUE(preferences.Save());
        }

        const auto errors = log.Messages(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find((scratch.Path() / "preferences.sqlite").string()), std::string::npos) << errors[0];
        std::vector<std::string> aside;
        for (const auto& name : scratch.Names())
        {
            // The whole name must match, down to the final Z after eight and six digits, so a side
            // file with a further suffix would not be counted.
            if (std::regex_match(name, std::regex(R"(preferences\.sqlite\.damaged-\d{8}T\d{6}Z)")))
                aside.push_back(name);
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(scratch.ReadFile(aside[0]), c.content) << "the damaged file was changed";
        EXPECT_EQ(SqlitePreferences(folder).GetInt("fresh"), 7);
    }
}

TEST_F(SqlitePreferencesTest, CutShortFileGivesBackTheEntriesItStillHolds)
{
    constexpr int Keys = 300;
    // Derives the value from the key, so each recovered entry can be checked on its own. The 100
    // dots bring the values to about 32,900 bytes, enough to spread over more than eight pages of
    // 4096.
    const auto valueOf = [](int key) { return "record " + std::to_string(key) + std::string(100, '.'); };
    std::string whole;
    {
        tests::TempDir other;
        SqlitePreferences preferences(engine::DataFolder(other.Path()));
        for (int key = 0; key < Keys; ++key)
            preferences.SetString("key" + std::to_string(key), valueOf(key));
        ASSERT_TRUE(preferences.Save());
        whole = other.ReadFile("preferences.sqlite");
    }
    struct Case
    {
        const char* name;
        std::size_t bytesLost;
    };
    // Losing 4096 bytes removes the last page entirely; losing 2000 leaves 2096 bytes of it, so
    // the file ends inside a page.
    for (const Case& c : {Case{"LastPageMissing", 4096}, Case{"LastPageHalfWritten", 2000}})
    {
        SCOPED_TRACE(c.name);
        tests::TempDir scratch;
        const engine::DataFolder folder(scratch.Path());
        // Keeps the loss below a quarter of the file, so that plenty of entries remain to be
        // recovered.
        ASSERT_GT(whole.size(), c.bytesLost * 4);
        const std::string damaged = whole.substr(0, whole.size() - c.bytesLost);
        scratch.WriteFile("preferences.sqlite", damaged);
        tests::CapturedLog log;

        std::vector<std::string> held;
        {
            const SqlitePreferences preferences(folder);
            ASSERT_TRUE(preferences.IsPersistent());
            for (int key = 0; key < Keys; ++key)
            {
                const std::string name = "key" + std::to_string(key);
                // A missing key is acceptable, since its page may be gone, but a key that is
                // present must have its full original value.
                if (!preferences.HasKey(name))
                    continue;
                EXPECT_EQ(preferences.GetString(name), valueOf(key));
                held.push_back(name);
            }
        }

        EXPECT_GE(held.size(), static_cast<std::size_t>(Keys / 2)) << "readable entries were dropped";
        EXPECT_TRUE(log.ContainsError("entries it still held"));
        // Save was not called on the first store, so the recovery itself must have written these
        // entries to the new file.
        const SqlitePreferences reopened(folder);
        for (const std::string& name : held)
            ASSERT_TRUE(reopened.HasKey(name)) << name << " was not saved into the new file";
        const auto names = scratch.Names();
        const auto aside = std::find_if(names.begin(), names.end(), [](const std::string& name) {
            return name.find(".damaged-") != std::string::npos;
        });
        ASSERT_NE(aside, names.end());
        EXPECT_EQ(scratch.ReadFile(*aside), damaged) << "the damaged file was changed";
    }
}

TEST_F(SqlitePreferencesTest, FileThatCannotBeOpenedIsLeftAloneAndSavesFail)
{
    // A folder where the file should be: not damage, so nothing may be moved.
    ASSERT_TRUE(m_Folder.CreateFolder("preferences.sqlite"));
    tests::CapturedLog log;

    SqlitePreferences preferences(m_Folder);
    preferences.SetInt("coins", 5);

    // With no usable file the store goes on in memory: values can be set and read, but Save
    // returns false so that the caller learns they will not last.
    EXPECT_FALSE(preferences.IsPersistent());
    EXPECT_EQ(preferences.GetInt("coins"), 5);
    EXPECT_FALSE(preferences.Save());
    EXPECT_TRUE(log.ContainsError("preferences.sqlite"));
    EXPECT_TRUE(SetAsideNames().empty());
}

TEST(MemoryPreferences, DiscardingUnsavedChangesReturnsToTheLastSave)
{
    engine::MemoryPreferences preferences;
    preferences.SetInt("coins", 1);
    ASSERT_TRUE(preferences.Save());
    preferences.SetInt("coins", 2);
    preferences.SetString("name", "x");
    // The failed Save below must not count as the last saved state; otherwise discarding would
    // give 2 for "coins" instead of 1.
    preferences.SetSaveFails(true);
    tests::CapturedLog log;
    EXPECT_FALSE(preferences.Save());

    preferences.DiscardUnsaved();

    EXPECT_EQ(preferences.GetInt("coins"), 1);
    EXPECT_FALSE(preferences.HasKey("name"));
    // Two saves were tried and one succeeded, so the count covers successful saves only.
    EXPECT_EQ(preferences.SaveCount(), 1);
    EXPECT_TRUE(log.HasProblems());
}

} // namespace
