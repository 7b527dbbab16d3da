/*
 * Exercises the data folder on a real temporary directory: atomic writes, reading, listing,
 * deleting, setting damaged files aside, and the choice of location. Tests look at the result from
 * outside as well, through modes and the full listing of the directory, so a leftover temporary or
 * a stray file shows. The umask and the environment belong to the whole process, so two guard
 * classes put them back for the tests that follow. The test that limits file size does so in a
 * child process for the same reason.
 */
#include "engine/platform/DataFolder.h"

#include "tests/engine/platform/ChildProcess.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace
{

using engine::DataFolder;
using namespace std::string_literals;

// The root lies one level below the scratch directory, so a test can check the root's own mode and
// put files beside it. m_Scratch must stay declared first, because m_Folder is built from its
// path.
class DataFolderTest : public ::testing::Test
{
protected:
    tests::TempDir m_Scratch;
    DataFolder m_Folder{m_Scratch.Path() / "zentu"};
};

// Restores the process's umask when the test ends.
class ScopedUmask final
{
public:
    // umask has no separate way to read the mask; setting the new one returns the old, which is
    // kept for the destructor.
    explicit ScopedUmask(::mode_t mask)
        : m_Old(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_Old); }
    // A copy would put the old mask back a second time, when its own life ends.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    ::mode_t m_Old;
};

TEST_F(DataFolderTest, FolderIsCreatedPrivateOnFirstWriteAndFilesRoundTripEveryByte)
{
    const ScopedUmask openUmask(0);
    // The s suffix keeps the whole literal. Without it the text would end at the zero byte and the
    // test would lose its binary part.
    const std::string content = "line\n\0binary\xff"s;

    ASSERT_TRUE(m_Folder.WriteAtomically("save.bin", content));

    EXPECT_EQ(m_Scratch.ModeOf("zentu"), 0700u);
    EXPECT_EQ(m_Scratch.ModeOf("zentu/save.bin"), 0600u) << "created readable by others";
    EXPECT_EQ(m_Folder.ReadAll("save.bin"), content);
    EXPECT_TRUE(m_Folder.Exists("save.bin"));
}

TEST_F(DataFolderTest, RewriteReplacesTheContentAndTakesTheModeAsked)
{
    ASSERT_TRUE(m_Folder.WriteAtomically("a.txt", "first version, longer"));
    // Owner read and write give 0600 and group read adds 0040, hence 0640. The first write used
    // the default 0600, so the mode must come from this call and not from the file being replaced.
    ASSERT_TRUE(m_Folder.WriteAtomically("a.txt", "second",
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read));

    EXPECT_EQ(m_Folder.ReadAll("a.txt"), "second");
    EXPECT_EQ(m_Scratch.ModeOf("zentu/a.txt"), 0640u);
    EXPECT_EQ(m_Scratch.Names(), (std::vector<std::string>{"zentu", "zentu/a.txt"})) << "a temporary was left";
}

TEST_F(DataFolderTest, SubFoldersAreMadeOnRequestAndWritesNeedThem)
{
    tests::CapturedLog log;
    // A write creates the root when needed but no folder below it, so this fails and the error
    // names the folder.
    EXPECT_FALSE(m_Folder.WriteAtomically("Configurations/abc.cfg", "x"));
    EXPECT_TRUE(log.ContainsError("Configurations"));

    // One call makes both levels, the parent included.
    ASSERT_TRUE(m_Folder.CreateFolder("Configurations/Old"));
    EXPECT_TRUE(m_Folder.CreateFolder("Configurations")) << "an existing folder is success";
    ASSERT_TRUE(m_Folder.WriteAtomically("Configurations/abc.cfg", "x"));

    EXPECT_EQ(m_Scratch.ModeOf("zentu/Configurations/Old"), 0700u);
    EXPECT_EQ(m_Folder.ReadAll("Configurations/abc.cfg"), "x");
}

TEST_F(DataFolderTest, MissingFilesReadAsNoneQuietlyAndDeletingThemSucceeds)
{
    tests::CapturedLog log;
    ASSERT_TRUE(m_Folder.WriteAtomically("gone.txt", "x"));

    EXPECT_TRUE(m_Folder.DeleteFile("gone.txt"));
    // The second delete finds nothing and still succeeds, without a warning or an error in the
    // log.
    EXPECT_TRUE(m_Folder.DeleteFile("gone.txt"));
    EXPECT_FALSE(m_Folder.Exists("gone.txt"));
    EXPECT_EQ(m_Folder.ReadAll("gone.txt"), std::nullopt);
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(DataFolderTest, FailedReplacementOntoAFolderKeepsItAndLeavesNoTemporary)
{
    tests::CapturedLog log;
    ASSERT_TRUE(m_Folder.CreateFolder("Configurations"));

    // A file cannot be renamed over a folder, so the failure comes when the content is already
    // written beside it and has to be cleaned up.
    EXPECT_FALSE(m_Folder.WriteAtomically("Configurations", "x"));

    EXPECT_TRUE(log.ContainsError("Configurations"));
    EXPECT_EQ(m_Scratch.Names(), (std::vector<std::string>{"zentu", "zentu/Configurations"}));
}

TEST_F(DataFolderTest, WriteCutShortByTheDiskKeepsTheOldContentAndLeavesNoTemporary)
{
    const std::string oldContent = "old content";
    ASSERT_TRUE(m_Folder.WriteAtomically("cache.cfg", oldContent));

    // A file size limit makes the write itself fail half-way, as a full disk would; only the child is limited.
    const int written = tests::RunInChild([&] {
        // Going over the size limit raises SIGXFSZ, which by default kills the process. Once it is
        // ignored, the write call returns an error and the folder's own handling runs.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 16 bytes, far below the 4096 to be written. An ordinary
        // process cannot raise a lowered hard limit again, so this must not happen in the test
        // process itself.
        const ::rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit code 1 stands for a write reported as done and 0 for a reported failure. A child
        // that crashed gives -1 and fails the check as well.
        return m_Folder.WriteAtomically("cache.cfg", std::string(4096, 'n')) ? 1 : 0;
    });

    EXPECT_EQ(written, 0) << "the cut-short write was reported as success";
    EXPECT_EQ(m_Folder.ReadAll("cache.cfg"), oldContent);
    EXPECT_EQ(m_Scratch.Names(), (std::vector<std::string>{"zentu", "zentu/cache.cfg"}));
}

TEST_F(DataFolderTest, NamesThatWouldLeaveTheFolderAreRefusedByEveryHelper)
{
    ASSERT_TRUE(m_Folder.WriteAtomically("inside.txt", "x"));
    m_Scratch.WriteFile("outside.txt", "keep");
    // The form of the name decides, not where it leads: "./inside.txt" would reach a file that
    // exists in the folder and is refused all the same. "a//b" and "a/" contain an empty part, and
    // the s suffix keeps the zero byte in the last name.
    const std::vector<std::string> refused = {
        "",  "/etc/passwd", "..",    "../outside.txt", "a/../../outside.txt", "a//b", "a/", "./inside.txt",
        ".", "a/./b",       "a\0b"s,
    };

    for (const std::string& name : refused)
    {
        SCOPED_TRACE("name \"" + name + "\"");
        tests::CapturedLog log;
        EXPECT_FALSE(DataFolder::IsAcceptableName(name));
        EXPECT_FALSE(m_Folder.WriteAtomically(name, "overwritten"));
        EXPECT_FALSE(m_Folder.ReadAll(name).has_value());
        EXPECT_FALSE(m_Folder.Exists(name));
        EXPECT_FALSE(m_Folder.CreateFolder(name));
        EXPECT_FALSE(m_Folder.DeleteFile(name));
        EXPECT_FALSE(m_Folder.SetAside(name).has_value());
        EXPECT_FALSE(m_Folder.PathFor(name).has_value());
        // Seven helpers were called with the name and each refusal is logged once.
        // IsAcceptableName only answers and adds no line.
        EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 7u);
    }
    EXPECT_EQ(m_Scratch.ReadFile("outside.txt"), "keep");
    EXPECT_EQ(m_Scratch.Names(), (std::vector<std::string>{"outside.txt", "zentu", "zentu/inside.txt"}));
}

TEST_F(DataFolderTest, ListingASubFolderGivesItsFilesByNameWithoutTemporariesOrFolders)
{
    ASSERT_TRUE(m_Folder.CreateFolder("Configurations/nested"));
    ASSERT_TRUE(m_Folder.WriteAtomically("Configurations/b.cfg", "2"));
    ASSERT_TRUE(m_Folder.WriteAtomically("Configurations/a.cfg", "1"));
    ASSERT_TRUE(m_Folder.WriteAtomically("Configurations/nested/c.cfg", "3"));
    // Named like the temporary of an unfinished write to a.cfg, so the listing has to skip it.
    m_Scratch.WriteFile("zentu/Configurations/.a.cfg.tmp-Xy12Ab", "torn");
    tests::CapturedLog log;

    // The names come back sorted and relative to the root, with the subfolder in front, so they
    // can be passed straight to DeleteFile below.
    const std::vector<std::string> listed = m_Folder.ListFiles("Configurations");
    const std::vector<std::string> missing = m_Folder.ListFiles("Nothing");
    // This path leads back into the same folder, yet it is refused for its "..". A folder that is
    // merely missing gives an empty list without an error.
    const std::vector<std::string> refused = m_Folder.ListFiles("../zentu/Configurations");

    EXPECT_EQ(listed, (std::vector<std::string>{"Configurations/a.cfg", "Configurations/b.cfg"}));
    for (const std::string& name : listed)
        EXPECT_TRUE(m_Folder.DeleteFile(name)) << name << " is a name the other helpers take";
    // The nested folder and the temporary are still there, but neither counts as a file of the
    // list.
    EXPECT_TRUE(m_Folder.ListFiles("Configurations").empty());
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u) << "only the refused name is an error";
}

TEST_F(DataFolderTest, OrdinaryNamesWithDotsAreAccepted)
{
    // Only a part that is exactly "." or ".." is refused. Dots inside a longer part, as in "..a"
    // or "a..b", are ordinary letters.
    for (const std::string name : {"a", "Configurations/abc.cfg", "..a", "a..b", ".hidden", "a/b.c/d"})
    {
        SCOPED_TRACE("name \"" + name + "\"");
        EXPECT_TRUE(DataFolder::IsAcceptableName(name));
    }
}

TEST_F(DataFolderTest, SetAsideKeepsEachDamagedCopyUnderItsOwnStampedName)
{
    ASSERT_TRUE(m_Folder.WriteAtomically("prefs.db", "first"));
    const auto firstAside = m_Folder.SetAside("prefs.db");
    ASSERT_TRUE(m_Folder.WriteAtomically("prefs.db", "second"));
    // Both calls will usually fall into the same second, so the stamp alone cannot keep the names
    // apart. The pattern below allows a number after it, as in "-1".
    const auto secondAside = m_Folder.SetAside("prefs.db");

    ASSERT_TRUE(firstAside && secondAside);
    EXPECT_TRUE(std::regex_match(*firstAside, std::regex(R"(prefs\.db\.damaged-\d{8}T\d{6}Z(-\d+)?)"))) << *firstAside;
    EXPECT_NE(*firstAside, *secondAside);
    EXPECT_EQ(m_Folder.ReadAll(*firstAside), "first");
    EXPECT_EQ(m_Folder.ReadAll(*secondAside), "second");
    EXPECT_FALSE(m_Folder.Exists("prefs.db"));
}

// Sets or clears an environment variable for one test.
class ScopedEnvironment final
{
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_Name(name)
    {
        // The old text is copied before Apply runs, because setenv may invalidate the pointer from
        // getenv. A variable that was not set leaves m_Old empty, so the destructor removes it
        // again instead of setting it to an empty text.
        if (const char* old = std::getenv(name))
            m_Old = old;
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(m_Old ? m_Old->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Null means unset and "" means set but empty, two states the location cases tell apart. The
    // last argument of setenv makes it overwrite a value already there.
    void Apply(const char* value)
    {
        if (value != nullptr)
            ::setenv(m_Name.c_str(), value, 1);
        else
            ::unsetenv(m_Name.c_str());
    }

    std::string m_Name;
    std::optional<std::string> m_Old;
};

TEST(DataFolderLocation, FollowsXdgDataHomeThenHome)
{
    struct Case
    {
        const char* name;
        const char* dataHome;
        const char* home;
        std::optional<std::string> expected;
    };
    // Only an absolute path counts. An XDG value that is unset, empty or relative falls back to
    // .local/share under HOME, and without an absolute HOME there is no folder at all.
    const Case cases[] = {
        {"XdgDataHomeWins", "/data/xdg", "/home/p", "/data/xdg/zentu"},
        {"UnsetXdgFallsBackToHome", nullptr, "/home/p", "/home/p/.local/share/zentu"},
        {"EmptyXdgFallsBackToHome", "", "/home/p", "/home/p/.local/share/zentu"},
        {"RelativeXdgIsIgnored", "data", "/home/p", "/home/p/.local/share/zentu"},
        {"NeitherGivesNone", nullptr, nullptr, std::nullopt},
        {"RelativeHomeGivesNone", nullptr, "home", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both guards end with each pass of the loop, so every case starts from the environment
        // the process really has.
        const ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        const ScopedEnvironment home("HOME", c.home);
        tests::CapturedLog log;

        const auto folder = DataFolder::FromEnvironment();

        if (c.expected)
        {
            ASSERT_TRUE(folder.has_value());
            EXPECT_EQ(folder->Root(), std::filesystem::path(*c.expected));
        }
        else
        {
            EXPECT_FALSE(folder.has_value());
            EXPECT_TRUE(log.ContainsError("--data-dir"));
        }
    }
}

TEST(DataFolderLocation, ExplicitRelativeFolderIsFixedWhenMade)
{
    // The root comes out absolute with the ".." resolved, so saves/../saves becomes saves under
    // the current folder. A root kept relative would point elsewhere after a change of working
    // directory.
    const DataFolder folder(std::filesystem::path("saves") / ".." / "saves");
    EXPECT_EQ(folder.Root(), std::filesystem::current_path() / "saves");
}

} // namespace
