/*
 * Tests the file-backed store for secret texts and the move of such a text out of plain
 * preferences. The store tests work on a real folder and open further stores over it, because what
 * counts is what reached the disk: the record's content, its mode and the files around it. The
 * migration tests use in-memory preferences and an in-memory store, both of which can be told to
 * fail. A captured log runs alongside and is searched for the secret values.
 */
#include "engine/platform/CredentialMigration.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileCredentialStore.h"
#include "engine/platform/MemoryCredentialStore.h"
#include "engine/platform/MemoryPreferences.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace
{

using engine::CredentialMigrationResult;
using engine::FileCredentialStore;

// Two different values let a test tell which copy survived, and both are odd enough that a hit in
// the log means a real leak.
constexpr const char* Secret = "tok-5f1e9a77c3";
constexpr const char* OtherSecret = "pw-guest-8d2b";

// Neither the message nor the stack text of any line may carry the value.
void ExpectNoLineContains(const tests::CapturedLog& log, const std::string& value)
{
    for (const auto& entry : log.Entries())
    {
        EXPECT_EQ(entry.message.find(value), std::string::npos) << "logged a secret: " << entry.message;
        EXPECT_EQ(entry.stackTrace.find(value), std::string::npos) << "logged a secret in a stack text";
    }
}

// Members are built in the order written, and m_Folder takes its path from m_Scratch, so m_Scratch
// must stay first. The log comes last but is still in place before a test body opens a store.
class FileCredentialStoreTest : public ::testing::Test
{
protected:
    tests::TempDir m_Scratch;
    engine::DataFolder m_Folder{m_Scratch.Path() / "zentu"};
    tests::CapturedLog m_Log;
};

TEST_F(FileCredentialStoreTest, TextsSurviveReopeningInAPrivateJsonRecord)
{
    // With an empty mask the process takes no permission bits away, so the 0600 checked below must
    // come from the store. Under a mask of 077 a file created with 0666 would end as 0600 too, and
    // the check would prove nothing.
    const ::mode_t oldMask = ::umask(0);
    {
        FileCredentialStore store(m_Folder);
        ASSERT_TRUE(store.Set("PlayerLoginData", Secret));
        ASSERT_TRUE(store.Set("CacheKey", OtherSecret));
        ASSERT_TRUE(store.Set("Doomed", "x"));
        ASSERT_TRUE(store.Delete("Doomed"));
        // Deleting a key that was never set counts as success, since the state asked for already
        // holds.
        EXPECT_TRUE(store.Delete("NeverThere"));
    }
    ::umask(oldMask);

    EXPECT_EQ(m_Scratch.ModeOf("zentu/credentials.json"), 0600u);
    const auto record = nlohmann::json::parse(m_Scratch.ReadFile("zentu/credentials.json"));
    EXPECT_EQ(record, (nlohmann::json{{"PlayerLoginData", Secret}, {"CacheKey", OtherSecret}}));
    EXPECT_EQ(m_Scratch.Names(), (std::vector<std::string>{"zentu", "zentu/credentials.json"}));

    // A second store over the same folder has to read the record from disk, so this does not just
    // ask the first one's memory.
    const FileCredentialStore reopened(m_Folder);
    EXPECT_EQ(reopened.Get("PlayerLoginData"), Secret);
    EXPECT_EQ(reopened.Get("Doomed"), std::nullopt);
    EXPECT_FALSE(m_Log.HasProblems());
    ExpectNoLineContains(m_Log, Secret);
}

TEST_F(FileCredentialStoreTest, CopiesLeftByARunThatDiedMidWriteGoWhenTheStoreOpensUnlessTheyAreFresh)
{
    {
        FileCredentialStore store(m_Folder);
        ASSERT_TRUE(store.Set("PlayerLoginData", Secret));
    }
    // The three leftovers differ in what should save them. Ab3xQ9 has a six-character ending and
    // is made an hour old, so it goes. Zz0fresh is just as old but has eight characters, and
    // Kq7Lm2 has the right length but keeps its fresh time, so both stay.
    m_Scratch.WriteFile("zentu/.credentials.json.tmp-Ab3xQ9", std::string("{\"PlayerLoginData\": \"") + Secret + "\"}");
    m_Scratch.WriteFile("zentu/.credentials.json.tmp-Zz0fresh", "not ours: the wrong length");
    m_Scratch.WriteFile("zentu/.credentials.json.tmp-Kq7Lm2", "another process may be writing this one");
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(m_Scratch.Path() / "zentu/.credentials.json.tmp-Ab3xQ9", longAgo);
    std::filesystem::last_write_time(m_Scratch.Path() / "zentu/.credentials.json.tmp-Zz0fresh", longAgo);

    const FileCredentialStore reopened(m_Folder);

    EXPECT_EQ(reopened.Get("PlayerLoginData"), Secret);
    EXPECT_EQ(m_Scratch.Names(),
              (std::vector<std::string>{"zentu", "zentu/.credentials.json.tmp-Kq7Lm2",
                                        "zentu/.credentials.json.tmp-Zz0fresh", "zentu/credentials.json"}));
    ExpectNoLineContains(m_Log, Secret);
}

TEST_F(FileCredentialStoreTest, UnreadableRecordIsKeptAsideUnloggedAndTheStoreStartsEmpty)
{
    // Each text breaks the rule that a record is one JSON object with only texts as values: cut
    // short, an array, a nested object, bytes that are not UTF-8, and a number among good entries.
    // All of them hold the secret, so an error that quoted the content would be caught.
    const std::vector<std::string> damaged = {
        std::string("{\"PlayerLoginData\": \"") + Secret, // cut short
        std::string("[\"") + Secret + "\"]",
        std::string("{\"PlayerLoginData\": {\"token\": \"") + Secret + "\"}}",
        std::string("\xff\xfe") + Secret,
        // Good entries on either side of a bad one: the whole record is unreadable, not just that entry.
        std::string("{\"CacheKey\": \"read first\", \"PlayerLoginData\": 5, \"Last\": \"") + Secret + "\"}",
    };
    for (const std::string& content : damaged)
    {
        SCOPED_TRACE(content);
        // A folder and a log of its own for each text, so the single error and the single aside
        // file counted below belong to this text alone.
        tests::TempDir scratch;
        const engine::DataFolder folder(scratch.Path());
        scratch.WriteFile("credentials.json", content);
        tests::CapturedLog log;

        FileCredentialStore store(folder);

        EXPECT_EQ(store.Get("PlayerLoginData"), std::nullopt);
        EXPECT_EQ(store.Get("CacheKey"), std::nullopt) << "an entry read before the bad one was kept";
        EXPECT_EQ(store.Get("Last"), std::nullopt);
        ASSERT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u);
        EXPECT_TRUE(log.ContainsError("credentials.json"));
        EXPECT_TRUE(log.ContainsError("starting empty"));
        ExpectNoLineContains(log, Secret);
        std::vector<std::string> aside;
        for (const auto& name : scratch.Names())
        {
            // The stamp is eight digits, a T, six digits and a Z. regex_match must cover the whole
            // name, so neither the live record nor a name with an extra ending is counted.
            if (std::regex_match(name, std::regex(R"(credentials\.json\.damaged-\d{8}T\d{6}Z)")))
                aside.push_back(name);
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(scratch.ReadFile(aside[0]), content);

        // Setting the bad record aside must leave the store usable: a new text is saved and a
        // second store can read it back.
        ASSERT_TRUE(store.Set("PlayerLoginData", OtherSecret));
        EXPECT_EQ(FileCredentialStore(folder).Get("PlayerLoginData"), OtherSecret);
    }
}

TEST_F(FileCredentialStoreTest, FailedWriteKeepsWhatTheStoreHeldAndLogsOnlyTheKey)
{
    // The data folder's place is taken by a file, so nothing can be written there.
    m_Scratch.WriteFile("blocked", "");
    const engine::DataFolder blocked(m_Scratch.Path() / "blocked");
    FileCredentialStore store(blocked);

    // A text that could not be saved must not stay in memory either. Otherwise Get would return a
    // value that is gone after a restart.
    EXPECT_FALSE(store.Set("PlayerLoginData", Secret));

    EXPECT_EQ(store.Get("PlayerLoginData"), std::nullopt);
    EXPECT_TRUE(m_Log.ContainsError("PlayerLoginData"));
    ExpectNoLineContains(m_Log, Secret);
}

TEST_F(FileCredentialStoreTest, TextThatIsNotUtf8IsRefusedWithoutChangingTheRecord)
{
    FileCredentialStore store(m_Folder);
    ASSERT_TRUE(store.Set("CacheKey", OtherSecret));

    // Four ways to break UTF-8: a byte that never occurs in it, an overlong form, an encoded
    // surrogate, and a three-byte sequence that stops after two. Each try aims at a key that
    // already holds a text, so a refusal that still cleared or changed it would show.
    for (const std::string bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "abc\xe2\x82"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(store.Set("CacheKey", bad));
        EXPECT_EQ(store.Get("CacheKey"), OtherSecret);
    }
    // Well-formed sequences of two and four bytes pass, so the refusal is not simply of everything
    // beyond ASCII.
    EXPECT_TRUE(store.Set("CacheKey", "\xc3\xa9\xf0\x9f\x98\x80"));
    EXPECT_EQ(FileCredentialStore(m_Folder).Get("CacheKey"), "\xc3\xa9\xf0\x9f\x98\x80");
}

class CredentialMigrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text is saved as well as set. The tests discard unsaved changes or make saving fail,
        // and both need a saved copy to fall back on.
        m_Preferences.SetString("PlayerLoginData", Secret);
        ASSERT_TRUE(m_Preferences.Save());
    }

    engine::MemoryPreferences m_Preferences;
    engine::MemoryCredentialStore m_Store;
    tests::CapturedLog m_Log;
};

TEST_F(CredentialMigrationTest, ClearCopyMovesIntoTheStoreAndIsDeletedForGood)
{
    EXPECT_EQ(engine::MoveCredentialFromPreferences(m_Preferences, m_Store, "PlayerLoginData"),
              CredentialMigrationResult::Moved);

    EXPECT_EQ(m_Store.Get("PlayerLoginData"), Secret);
    // Drops whatever was not saved. If the move had removed the key only in memory, the clear copy
    // would be back here.
    m_Preferences.DiscardUnsaved();
    EXPECT_FALSE(m_Preferences.HasKey("PlayerLoginData")) << "the deletion was not saved";
    EXPECT_EQ(engine::MoveCredentialFromPreferences(m_Preferences, m_Store, "PlayerLoginData"),
              CredentialMigrationResult::NothingToMove);
    ExpectNoLineContains(m_Log, Secret);
}

TEST_F(CredentialMigrationTest, NewerCopyInTheStoreWinsAndTheClearOneGoes)
{
    ASSERT_TRUE(m_Store.Set("PlayerLoginData", OtherSecret));

    EXPECT_EQ(engine::MoveCredentialFromPreferences(m_Preferences, m_Store, "PlayerLoginData"),
              CredentialMigrationResult::StoreKept);

    EXPECT_EQ(m_Store.Get("PlayerLoginData"), OtherSecret);
    EXPECT_FALSE(m_Preferences.HasKey("PlayerLoginData"));
}

TEST_F(CredentialMigrationTest, FailureOnEitherSideKeepsTheClearCopyForALaterTry)
{
    m_Store.SetWritesFail(true);
    EXPECT_EQ(engine::MoveCredentialFromPreferences(m_Preferences, m_Store, "PlayerLoginData"),
              CredentialMigrationResult::Failed);
    EXPECT_EQ(m_Preferences.GetString("PlayerLoginData"), Secret);

    m_Store.SetWritesFail(false);
    // Now the store takes the text but the deletion cannot be saved. The result is still Failed,
    // and the clear copy must be readable again.
    m_Preferences.SetSaveFails(true);
    EXPECT_EQ(engine::MoveCredentialFromPreferences(m_Preferences, m_Store, "PlayerLoginData"),
              CredentialMigrationResult::Failed);
    EXPECT_EQ(m_Preferences.GetString("PlayerLoginData"), Secret);

    // With both sides working, the retry must report Moved and not StoreKept, although an earlier
    // try got as far as a working store.
    m_Preferences.SetSaveFails(false);
    EXPECT_EQ(engine::MoveCredentialFromPreferences(m_Preferences, m_Store, "PlayerLoginData"),
              CredentialMigrationResult::Moved);
    EXPECT_EQ(m_Store.Get("PlayerLoginData"), Secret);
    ExpectNoLineContains(m_Log, Secret);
}

TEST_F(CredentialMigrationTest, ANumberUnderTheKeyIsNotACredential)
{
    // Replaces the text from SetUp under the same key. The move must then leave the number where
    // it is and write nothing to the store.
    m_Preferences.SetInt("PlayerLoginData", 3);

    EXPECT_EQ(engine::MoveCredentialFromPreferences(m_Preferences, m_Store, "PlayerLoginData"),
              CredentialMigrationResult::NothingToMove);
    EXPECT_EQ(m_Store.Get("PlayerLoginData"), std::nullopt);
    EXPECT_EQ(m_Preferences.GetInt("PlayerLoginData"), 3);
}

} // namespace
