/*
 * Runs the game's bundle download over a real HTTP client against a local server process, from the
 * request to the loaded asset. The fixture packs a bundle and its reference into temporary trees,
 * and StartServer then launches the server over them and builds the game on its address. A second
 * client reaches the server's test routes, to plant faults and to read the journal of requests.
 * Tests change the trees or plant faults before loading the level, then step the game and compare
 * dialogs, log, journal and unpacked folders.
 */
#include "core/bundles/AssetBundleReference.h"
#include "core/bundles/AssetBundlesModule.h"
#include "tests/core/bundles/BundleTestSupport.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/support/CapturedLog.h"

#include "engine/bundle/BundleCache.h"
#include "engine/bundle/LoadedBundle.h"
#include "engine/platform/CurlHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace
{

const std::string ServerContent = std::string(ZENTU_SOURCE_DIR) + "/tests/server/fixtures";

// The real client against the real local server, which serves the trees' bundles.
class BundleDownloadServerTest : public ::testing::Test
{
protected:
    // The note has to be written before Pack, which reads the source tree. Its 300 hit points are
    // what GruntHitPoints gives back when the right bundle was loaded, and the size 4 shows up in
    // the logged progress.
    BundleDownloadServerTest()
    {
        m_Trees.WriteNote("Aliens", "Grunt", 300);
        m_Trees.Pack("aliens", {"Game/Aliens"});
        m_Trees.WriteReference("aliens", {"Game/Aliens/Grunt"}, 4.0f);
    }

    // The server comes first because both the control client and the game are built from its base
    // URL. The trees are handed over by path, so files replaced later in the served folder are
    // what the server reads.
    void StartServer()
    {
        std::string error;
        ASSERT_TRUE(m_Server.Start({"--db", ":memory:", "--test-mode", "--content", ServerContent, "--bundles",
                                    m_Trees.served.Path().string()},
                                   error))
            << error;
        m_Control = std::make_unique<tests::HttpTestClient>(m_Server.BaseUrl());
        m_Game = std::make_unique<tests::BundleWorld>(m_Trees, m_Http, m_Server.BaseUrl() + "/bundles/", &m_Dialog);
        m_Game->Start();
    }

    void AddFault(const nlohmann::json& fault)
    {
        const tests::HttpResult added = m_Control->PostJson("/__test/faults", fault);
        ASSERT_EQ(added.status, 200) << added.body;
    }

    // The fault mode of every request the server received for the bundle, "-" for none, in order.
    std::vector<std::string> BundleRequests(const std::string& bundle)
    {
        std::vector<std::string> modes;
        for (const nlohmann::json& entry : m_Control->Get("/__test/journal").Json())
        {
            // An entry without a path reads as empty text and is skipped. A null fault mode
            // becomes "-", so a failed request followed by a good one gives, for example, {"cut",
            // "-"}.
            if (entry.value("path", "") == "/bundles/" + bundle)
                modes.push_back(entry["faultMode"].is_null() ? "-" : entry["faultMode"].get<std::string>());
        }
        return modes;
    }

    // The folders of the data folder's bundle cache.
    std::vector<std::string> Unpacked()
    {
        std::vector<std::string> names;
        const std::filesystem::path cache = m_Trees.data.Path() / "AssetBundles";
        // The folder need not exist while nothing has been unpacked, and iterating a missing
        // directory would throw; that state gives an empty list.
        if (std::filesystem::is_directory(cache))
        {
            for (const auto& entry : std::filesystem::directory_iterator(cache))
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    int GruntHitPoints()
    {
        engine::Task<std::shared_ptr<tests::AlienNote>> loading = m_Game->Reference("aliens")->Load<tests::AlienNote>();
        EXPECT_TRUE(m_Game->StepUntil([&] { return loading.IsCompleted(); }));
        const std::shared_ptr<tests::AlienNote> note = loading.Result();
        // A missing asset gives -1, so the caller's comparison with 300 fails without a null
        // pointer being followed.
        return note != nullptr ? note->hitPoints : -1;
    }

    tests::CapturedLog m_Log;
    tests::BundleTrees m_Trees;
    tests::ScriptedConfirmationDialog m_Dialog;
    tests::ServerProcess m_Server;
    std::unique_ptr<tests::HttpTestClient> m_Control;
    engine::CurlHttpClient m_Http{""};
    // Declared last and so destroyed first: the game holds pointers to the trees, the dialog and
    // the HTTP client above.
    std::unique_ptr<tests::BundleWorld> m_Game;
};

TEST_F(BundleDownloadServerTest, PreloadedBundleArrivesFromTheServerAndItsAssetsLoad)
{
    StartServer();
    m_Game->LoadLevel({"aliens"});
    ASSERT_TRUE(m_Game->StepUntil([&] { return m_Game->LevelInitialized(); }));

    EXPECT_TRUE(m_Dialog.shown.empty());
    // Exactly one request, without a fault: the preload neither asks twice nor goes through a
    // retry.
    EXPECT_EQ(BundleRequests("aliens"), std::vector<std::string>{"-"});
    EXPECT_EQ(GruntHitPoints(), 300) << "the asset comes from the downloaded bundle";
    EXPECT_TRUE(m_Game->Reference("aliens")->isCached());
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Download progress4totalSize:4"));
    EXPECT_FALSE(m_Log.HasProblems());
}

// A download that goes wrong once, by a fault of the server's.
struct FailedDownloadCase
{
    const char* name;
    // Must hold "mode", which the test also expects to find in the journal; the test adds the path
    // and the count itself.
    nlohmann::json fault;
    const char* logged; // a part of the error logged for it
};

// Named in the test's output by its case.
void PrintTo(const FailedDownloadCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedDownloadTest : public BundleDownloadServerTest, public ::testing::WithParamInterface<FailedDownloadCase>
{
};

TEST_P(FailedDownloadTest, FailedDownloadIsNeverLoadedAndIsTriedAgainAfterThePlayerConfirms)
{
    // A copy, since the parameter is constant and the path and count are added to it. The count of
    // 1 limits the fault to the first request, so the retry gets the real bundle.
    nlohmann::json fault = GetParam().fault;
    fault["action"] = "/bundles/aliens";
    fault["count"] = 1;
    StartServer();
    AddFault(fault);
    m_Game->LoadLevel({"aliens"});

    // The dialog is the sign that the attempt has failed; the checks below look at the state
    // before the player answers.
    ASSERT_TRUE(m_Game->StepUntil([&] { return !m_Dialog.shown.empty(); }));
    EXPECT_EQ(m_Dialog.shown.back().title, "Error");
    EXPECT_EQ(m_Dialog.shown.back().text, "There was a problem downloading game data.");
    EXPECT_EQ(m_Dialog.shown.back().button, "OK");
    EXPECT_TRUE(m_Log.ContainsError(std::string("Bundle download error: ")));
    EXPECT_TRUE(m_Log.ContainsError(GetParam().logged));
    EXPECT_EQ(m_Game->Reference("aliens")->assetBundle, nullptr);
    EXPECT_TRUE(Unpacked().empty()) << "nothing of the failed download was unpacked";
    // Thirty more frames without a click must change nothing; a retry on a timer would show a
    // second dialog or initialize the level.
    m_Game->Step(30);
    EXPECT_EQ(m_Dialog.shown.size(), 1u) << "the next attempt waits for the player";
    EXPECT_FALSE(m_Game->LevelInitialized());

    m_Dialog.Click();
    ASSERT_TRUE(m_Game->StepUntil([&] { return m_Game->LevelInitialized(); }));
    EXPECT_EQ(m_Dialog.shown.size(), 1u);
    // Two requests in total: the faulted one and the one made after the click.
    EXPECT_EQ(BundleRequests("aliens"), (std::vector<std::string>{GetParam().fault["mode"].get<std::string>(), "-"}));
    EXPECT_EQ(GruntHitPoints(), 300);
    EXPECT_EQ(Unpacked().size(), 1u);
}

// The rows fail at different stages. A cut body and a closed connection break the transfer, where
// curl's code 18 means a partial file; 503 is a complete reply with an error status; the other
// bytes arrive whole and are caught by comparison with the manifest.
INSTANTIATE_TEST_SUITE_P(
    , FailedDownloadTest,
    ::testing::Values(
        FailedDownloadCase{"CutOffMidBody", {{"mode", "cut"}, {"bytes", 60}}, "Unknown Error (curl 18"},
        FailedDownloadCase{
            "OtherBytes", {{"mode", "body"}, {"body", "not the bundle"}}, "is not the one the manifest names"},
        FailedDownloadCase{"ServerError", {{"mode", "status"}, {"status", 503}, {"body", "busy"}}, "HTTP 503"},
        FailedDownloadCase{"ConnectionDropped", {{"mode", "close"}}, "Unknown Error"}),
    [](const ::testing::TestParamInfo<FailedDownloadCase>& tested) { return std::string(tested.param.name); });

TEST_F(BundleDownloadServerTest, WellFormedBundleThatIsNotTheShippedOneIsRefusedBeforeItIsOpened)
{
    // The server holds a sound bundle of the same name with other content: not the one the manifest names.
    const std::string shipped = m_Trees.served.ReadFile("aliens");
    // The second set of trees has a manifest of its own. Copying just its bundle leaves the game's
    // manifest describing the shipped bytes, so a valid file with 9999 hit points still has to be
    // refused.
    tests::BundleTrees other;
    other.WriteNote("Aliens", "Grunt", 9999);
    other.Pack("aliens", {"Game/Aliens"});
    m_Trees.served.WriteFile("aliens", other.served.ReadFile("aliens"));
    StartServer();
    m_Game->LoadLevel({"aliens"});

    ASSERT_TRUE(m_Game->StepUntil([&] { return !m_Dialog.shown.empty(); }));
    EXPECT_TRUE(m_Log.ContainsError("is not the one the manifest names"));
    EXPECT_TRUE(Unpacked().empty()) << "the stranger's bundle was unpacked";
    m_Game->Step(10);
    EXPECT_EQ(m_Dialog.shown.size(), 1u);

    // Once the server holds the shipped bundle again, the player's retry gets it.
    m_Trees.served.WriteFile("aliens", shipped);
    // The served file was put back before the click, because the click is what lets the next
    // request go out.
    m_Dialog.Click();
    ASSERT_TRUE(m_Game->StepUntil([&] { return m_Game->LevelInitialized(); }));
    EXPECT_EQ(GruntHitPoints(), 300);
}

} // namespace
