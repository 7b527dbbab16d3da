/*
 * Runs the bundle manager in a small game world with a scripted HTTP client, so downloads,
 * failures and retries need no network. The fixture packs the bundle "aliens" and keeps its bytes
 * as a reply. A test calls Start, loads a level that needs the bundle, queues replies or errors
 * and steps until a condition holds, then looks at the requests, the dialogs and whether the level
 * was initialized. The last test has a simulation answer the same calls from content files.
 */
#include "core/ConfirmationRequestedEvent.h"
#include "core/bundles/AssetBundleReference.h"
#include "core/bundles/AssetBundlesManager.h"
#include "core/bundles/AssetBundlesModule.h"
#include "core/bundles/IBundleModule.h"
#include "core/bundles/SimulationAssetBundleModule.h"
#include "tests/core/bundles/BundleTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/Resources.h"
#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Ends in a slash, because a request's address is expected to be this text directly followed by
// the bundle's name.
const std::string ServerUrl = "http://127.0.0.1:9/bundles/";

class AssetBundlesManagerTest : public ::testing::Test
{
protected:
    AssetBundlesManagerTest()
    {
        // Written before Pack, which takes the files from this folder.
        m_Trees.WriteNote("Aliens", "Grunt", 300);
        const std::vector<std::uint8_t> bytes = m_Trees.Pack("aliens", {"Game/Aliens"});
        m_Aliens.assign(bytes.begin(), bytes.end());
        m_Trees.WriteReference("aliens", {"Game/Aliens/Grunt"}, 2.0f);
    }

    // Kept out of the constructor, so a test can prepare files first and choose the dialog; null
    // means that no window can ask the player.
    void Start(zentu::IConfirmationDialog* dialog)
    {
        m_Game = std::make_unique<tests::BundleWorld>(m_Trees, m_Http, ServerUrl, dialog);
        m_Game->Start();
    }

    // Needs Start first, as m_Game is null until then.
    bool StepUntil(const std::function<bool()>& condition) { return m_Game->StepUntil(condition, 300, 0); }

    tests::CapturedLog m_Log;
    tests::BundleTrees m_Trees;
    std::string m_Aliens;
    engine::FakeHttpClient m_Http;
    tests::ScriptedConfirmationDialog m_Dialog;
    // Declared last and so destroyed first, while the trees, the client and the dialog it was
    // built with still exist.
    std::unique_ptr<tests::BundleWorld> m_Game;
};

TEST_F(AssetBundlesManagerTest, ManagerFetchesFromTheConfiguredServerAfterClearingWhatEarlierRunsLeft)
{
    // Created before Start, since the clearing takes place as the manager starts.
    const std::filesystem::path stale = m_Trees.data.Path() / "AssetBundles" / std::string(64, 'e');
    std::filesystem::create_directories(stale);
    Start(&m_Dialog);
    m_Game->Module().serverUrl("http://127.0.0.1:7/elsewhere/");

    m_Game->LoadLevel({"aliens"});
    // Waits for the request before any reply is queued, which keeps the download open while the
    // address and the cache are checked.
    ASSERT_TRUE(StepUntil([&] { return !m_Http.Requests().empty(); }));
    EXPECT_EQ(m_Http.Requests().front().url, ServerUrl + "aliens") << "the settings' address, not the module's";
    EXPECT_FALSE(std::filesystem::exists(stale)) << "the bundle cache is cleared as the manager starts";
    m_Http.QueueReply(200, m_Aliens);
    ASSERT_TRUE(StepUntil([&] { return m_Game->LevelInitialized(); }));
    EXPECT_TRUE(m_Dialog.shown.empty());
}

TEST_F(AssetBundlesManagerTest, BundleHeldAlreadyIsPreloadedWithoutADownloadOrTheDialog)
{
    Start(&m_Dialog);
    // Fetching through the reference first leaves the bundle held, so the level load that follows
    // must not add a second request.
    const engine::Task<> first = m_Game->Reference("aliens")->Download([] { return engine::CompletedTask(); });
    m_Http.QueueReply(200, m_Aliens);
    ASSERT_TRUE(StepUntil([&] { return first.IsCompleted(); }));
    ASSERT_EQ(m_Http.Requests().size(), 1u);

    m_Game->LoadLevel({"aliens"});
    ASSERT_TRUE(StepUntil([&] { return m_Game->LevelInitialized(); }));
    EXPECT_EQ(m_Http.Requests().size(), 1u);
    EXPECT_TRUE(m_Dialog.shown.empty());
    const engine::Task<std::shared_ptr<tests::AlienNote>> grunt = m_Game->Reference("aliens")->Load<tests::AlienNote>();
    ASSERT_TRUE(StepUntil([&] { return grunt.IsCompleted(); }));
    ASSERT_NE(grunt.Result(), nullptr) << "the held bundle's files survive the cache's clearing";
    EXPECT_EQ(grunt.Result()->hitPoints, 300);
}

TEST_F(AssetBundlesManagerTest, WithoutAWindowTheRetryDialogIsAConfirmationOnTheHub)
{
    Start(nullptr);
    // Holds copies of the events. Confirm is called on such a copy later and must still reach the
    // waiting download.
    std::vector<zentu::ConfirmationRequestedEvent> asked;
    const engine::Subscription subscription =
        m_Game->World().Hub().GetEvent<zentu::ConfirmationRequestedEvent>().Subscribe(
            [&asked](const zentu::ConfirmationRequestedEvent& request) { asked.push_back(request); });
    m_Http.QueueError("Unknown Error (curl 7: Couldn't connect to server)");
    m_Game->LoadLevel({"aliens"});

    ASSERT_TRUE(StepUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked.front().title(), "Error");
    EXPECT_EQ(asked.front().text(), "There was a problem downloading game data.");
    EXPECT_EQ(asked.front().button(), "OK");
    EXPECT_TRUE(m_Log.ContainsWarning("Confirm dialog (no window shows it)"));
    // Twenty idle steps would reveal a retry that runs on its own.
    m_Game->Step(20);
    EXPECT_EQ(m_Http.Requests().size(), 1u) << "no attempt before the confirmation";

    // Queued before the confirmation, so that the second attempt finds its reply.
    m_Http.QueueReply(200, m_Aliens);
    asked.front().Confirm();
    asked.front().Confirm(); // a second press of the same dialog changes nothing
    ASSERT_TRUE(StepUntil([&] { return m_Game->LevelInitialized(); }));
    // One failed attempt and one after the confirmation make 2; the repeated Confirm must not add
    // a third.
    EXPECT_EQ(m_Http.Requests().size(), 2u);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(AssetBundlesManagerTest, LevelBundleThatCannotBeFetchedFailsTheStartWithoutARetry)
{
    Start(&m_Dialog);
    m_Http.QueueError("Unknown Error (curl 7: Couldn't connect to server)");
    // The bundle is in the second list here. A failed download from the first list leads to the
    // retry dialog, while this one must fail the level's start without asking.
    m_Game->LoadLevel({}, {"aliens"});
    ASSERT_TRUE(StepUntil(
        [&] { return m_Log.Contains(engine::LogLevel::Exception, "A manager of scene 'Level' failed to start"); }));
    m_Game->Step(20);
    EXPECT_FALSE(m_Game->LevelInitialized());
    EXPECT_TRUE(m_Dialog.shown.empty());
    EXPECT_EQ(m_Http.Requests().size(), 1u);
}

// Switches the simulation on for one test.
class SimulationSwitch final
{
public:
    SimulationSwitch() { zentu::SimulationAssetBundleModule::SimulateAssetBundleInEditor(true); }
    // The setting is static and would outlast the test. The destructor resets it even when an
    // ASSERT leaves the test early.
    ~SimulationSwitch() { zentu::SimulationAssetBundleModule::SimulateAssetBundleInEditor(false); }
};

TEST_F(AssetBundlesManagerTest, SimulationAnswersTheSameCallsFromTheContentTheBundlesArePackedFrom)
{
    // Authoring: the game's content is the tree the bundles are packed from.
    m_Trees.content.WriteFile("Game/Aliens/Grunt.json", m_Trees.source.ReadFile("Game/Aliens/Grunt.json"));
    // Comes before Start, so the world starts with the simulation on.
    const SimulationSwitch simulate;
    Start(&m_Dialog);
    auto* serving = m_Game->World().TryResolveInCoreScene<zentu::IBundleModule>();
    ASSERT_NE(dynamic_cast<zentu::SimulationAssetBundleModule*>(serving), nullptr);

    const auto aliens = m_Game->Reference("aliens");
    const engine::Task<std::shared_ptr<tests::AlienNote>> grunt = aliens->Load<tests::AlienNote>();
    ASSERT_TRUE(grunt.IsCompleted()) << "the simulation loads at once";
    ASSERT_NE(grunt.Result(), nullptr);
    // Compares pointers: it must be the very object the content gives, not an equal copy.
    EXPECT_EQ(grunt.Result(), m_Trees.Content().Load<tests::AlienNote>("Game/Aliens/Grunt"))
        << "the content's own asset";
    EXPECT_TRUE(aliens->isCached());

    const engine::Task<> download = aliens->Download([] { return engine::CompletedTask(); });
    // Still pending right after the call, so callers have to wait for it as they do for a real
    // download.
    EXPECT_FALSE(download.IsCompleted());
    EXPECT_TRUE(m_Game->StepUntil([&] { return download.IsCompleted(); }, 3, 0)) << "a frame later, or so";
    m_Game->LoadLevel({"aliens"}, {"aliens"});
    ASSERT_TRUE(StepUntil([&] { return m_Game->LevelInitialized(); }));
    EXPECT_TRUE(m_Http.Requests().empty()) << "nothing is downloaded while simulating";
    EXPECT_TRUE(m_Dialog.shown.empty());
    // The simulation makes no bundle object, so this stays null even after loads and a download.
    EXPECT_EQ(aliens->assetBundle, nullptr);
}

} // namespace
