/*
 * Exercises bundle downloads through the module and its references: dependencies, shared requests,
 * failures, the manifest and reference counts. The fixture packs two bundles, one depending on the
 * other, and keeps their bytes as replies for the scripted client. A typical test starts the
 * world, asks for a bundle, queues replies in the order of the requests and steps until the task
 * completes. Changes to the files come before the start, except where a manifest is put back to
 * show recovery.
 */
#include "core/bundles/AssetBundleError.h"
#include "core/bundles/AssetBundleReference.h"
#include "core/bundles/AssetBundlesModule.h"
#include "tests/core/bundles/BundleTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/bundle/LoadedBundle.h"
#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using zentu::DownloadProgress;

const std::string ServerUrl = "http://127.0.0.1:9/bundles/";

// Makes the reply body for the scripted client. Building from the range keeps zero bytes, at which
// a C string would end.
std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Fails the test when a download asks the player: these downloads go well, or are not retried.
engine::Task<> NoRetryExpected()
{
    // ADD_FAILURE records the failure without returning, so the faulted task still reaches the
    // download.
    ADD_FAILURE() << "the player was asked to retry";
    return engine::Task<>::FromException(std::make_exception_ptr(std::runtime_error("no retry expected")));
}

// "aliens" (size 3) needs "shared" (size 1); both on the server of the scripted client.
class AssetBundlesModuleTest : public ::testing::Test
{
protected:
    // Packs "shared" first, then "aliens" with "shared" as its dependency. The sizes 1 and 3 add
    // up to the total of 4 that the progress test expects.
    AssetBundlesModuleTest()
    {
        m_Trees.WriteNote("Shared", "Palette", 1);
        m_Trees.WriteNote("Aliens", "Grunt", 300);
        m_Shared = Text(m_Trees.Pack("shared", {"Game/Shared"}));
        m_Aliens = Text(m_Trees.Pack("aliens", {"Game/Aliens"}, {"shared"}));
        m_Trees.WriteReference("shared", {"Game/Shared/Palette"}, 1.0f);
        m_Trees.WriteReference("aliens", {"Game/Aliens/Grunt"}, 3.0f);
    }

    // Kept out of the constructor, because some tests add or remove files before the world starts.
    void Start()
    {
        m_Game = std::make_unique<tests::BundleWorld>(m_Trees, m_Http, ServerUrl, &m_Dialog);
        m_Game->Start();
    }

    // Keeps the order in which the requests were made, which lets a test see that a dependency
    // goes first.
    std::vector<std::string> Urls() const
    {
        std::vector<std::string> urls;
        for (const auto& request : m_Http.Requests())
            urls.push_back(request.url);
        return urls;
    }

    bool StepUntil(const std::function<bool()>& condition) { return m_Game->StepUntil(condition, 300, 0); }

    tests::BundleTrees m_Trees;
    std::string m_Shared;
    std::string m_Aliens;
    engine::FakeHttpClient m_Http;
    tests::ScriptedConfirmationDialog m_Dialog;
    std::unique_ptr<tests::BundleWorld> m_Game;
};

TEST_F(AssetBundlesModuleTest, BundleArrivesWithItsDependenciesAllAtOnceAndProgressCountsThemBySize)
{
    Start();
    std::vector<DownloadProgress> reports;
    const auto aliens = m_Game->Reference("aliens");
    const engine::Task<> download =
        aliens->Download(NoRetryExpected, [&reports](const DownloadProgress& report) { reports.push_back(report); });

    ASSERT_TRUE(StepUntil([&] { return m_Http.Requests().size() == 2; }));
    EXPECT_EQ(Urls(), (std::vector<std::string>{ServerUrl + "shared", ServerUrl + "aliens"}))
        << "the dependency first, then the bundle, both asked for before either arrived";
    // Index 1 is "aliens". Half of its size 3 is 1.5, and "shared" has not moved and adds 0, so
    // 1.5 of 4 is reported.
    m_Http.SetProgress(m_Http.Requests()[1].id, 0.5f);
    m_Game->Step(2);
    ASSERT_FALSE(reports.empty());
    EXPECT_FLOAT_EQ(reports.back().totalSize, 4.0f);
    EXPECT_FLOAT_EQ(reports.back().progress, 1.5f) << "half of the bundle of size 3";

    // Queued in the order of the requests, "shared" first; swapped, each request would get the
    // other bundle's bytes.
    m_Http.QueueReply(200, m_Shared);
    m_Http.QueueReply(200, m_Aliens);
    ASSERT_TRUE(StepUntil([&] { return download.IsCompleted(); }));
    EXPECT_FALSE(download.IsFaulted());
    EXPECT_FLOAT_EQ(reports.back().progress, 4.0f);
    ASSERT_NE(aliens->assetBundle, nullptr);
    // The finished download counts as one use of the bundle, which a later Unload takes back.
    EXPECT_EQ(aliens->referenciesCount, 1);
    EXPECT_NE(m_Game->Reference("shared")->assetBundle, nullptr);

    // Held now: a second request downloads nothing, and the bundles count as done.
    reports.clear();
    const engine::Task<> again =
        aliens->Download(NoRetryExpected, [&reports](const DownloadProgress& report) { reports.push_back(report); });
    ASSERT_TRUE(StepUntil([&] { return again.IsCompleted(); }));
    EXPECT_EQ(m_Http.Requests().size(), 2u);
    ASSERT_FALSE(reports.empty());
    EXPECT_FLOAT_EQ(reports.back().progress, 4.0f);
}

TEST_F(AssetBundlesModuleTest, RequestsOfOneFrameShareOneDownloadAndItsFailure)
{
    Start();
    zentu::AssetBundlesModule& module = m_Game->Module();
    const auto shared = m_Game->Reference("shared");
    // Both calls come before the world steps, so they fall into one frame and must share a
    // request.
    const engine::Task<> first = module.DownloadAssetAsync(shared, {});
    const engine::Task<> second = module.DownloadAssetAsync(shared, {});
    ASSERT_TRUE(StepUntil([&] { return !m_Http.Requests().empty(); }));
    // Further steps give a second request the chance to show up if the calls were not joined.
    m_Game->Step(3);
    EXPECT_EQ(m_Http.Requests().size(), 1u);

    m_Http.QueueError("Unknown Error (curl 7: Couldn't connect to server)");
    ASSERT_TRUE(StepUntil([&] { return first.IsCompleted() && second.IsCompleted(); }));
    for (const engine::Task<>* request : {&first, &second})
    {
        try
        {
            request->Result();
            ADD_FAILURE() << "a request succeeded without its bundle";
        }
        catch (const zentu::AssetBundleError& error)
        {
            // The client's own text must survive inside the AssetBundleError, so the cause of the
            // failure is not lost.
            EXPECT_NE(std::string(error.what()).find("Couldn't connect"), std::string::npos) << error.what();
        }
    }
    // Left set, the flag would claim a download that no longer runs.
    EXPECT_FALSE(shared->isLoading);

    // The failure is over: the next request downloads anew.
    const engine::Task<> third = module.DownloadAssetAsync(shared, {});
    m_Http.QueueReply(200, m_Shared);
    ASSERT_TRUE(StepUntil([&] { return third.IsCompleted(); }));
    EXPECT_FALSE(third.IsFaulted());
    EXPECT_EQ(m_Http.Requests().size(), 2u);
}

TEST_F(AssetBundlesModuleTest, StreamingBundleComesFromTheGamesOwnFilesEvenWithAServerSet)
{
    m_Trees.WriteNote("Intro", "Scout", 50);
    // The last argument marks the bundle as streaming, and the reference written next carries the
    // same mark.
    m_Trees.Pack("intro", {"Game/Intro"}, {}, true);
    m_Trees.WriteReference("intro", {"Game/Intro/Scout"}, 1.0f, true);
    Start();
    // Secures the premise: with a server set, an empty request list cannot be due to a missing
    // address.
    EXPECT_EQ(m_Game->Module().serverUrl(), ServerUrl);

    // No download comes before this, so Load has to bring in the bundle by itself.
    const engine::Task<std::shared_ptr<tests::AlienNote>> scout = m_Game->Reference("intro")->Load<tests::AlienNote>();
    ASSERT_TRUE(StepUntil([&] { return scout.IsCompleted(); }));
    ASSERT_NE(scout.Result(), nullptr);
    EXPECT_EQ(scout.Result()->hitPoints, 50);
    EXPECT_TRUE(m_Http.Requests().empty()) << "nothing was asked of the server";
}

TEST_F(AssetBundlesModuleTest, ManifestThatCouldNotBeReadFailsTheRequestsAndTheNextLoadsItAnew)
{
    tests::CapturedLog log;
    // Saved so that the same manifest can be put back later in the test.
    const std::string manifest = m_Trees.content.ReadFile("StreamingAssets/AssetBundles/manifest.json");
    // Removed before Start, so the module's first attempt to read it fails.
    std::filesystem::remove(m_Trees.content.Path() / "StreamingAssets/AssetBundles/manifest.json");
    Start();
    const auto shared = m_Game->Reference("shared");
    const engine::Task<> refused = m_Game->Module().DownloadAssetAsync(shared, {});
    ASSERT_TRUE(StepUntil([&] { return refused.IsCompleted(); }));
    EXPECT_TRUE(refused.IsFaulted()) << "a request without the manifest must fail, not hang or succeed";
    EXPECT_FALSE(m_Game->Module().IsManifestLoaded());
    EXPECT_TRUE(log.ContainsError("manifest.json' cannot be read"));
    EXPECT_TRUE(m_Http.Requests().empty()) << "no bundle is fetched that could not be checked";

    // Put back while the same game runs. If the module remembered its failure, the next request
    // would fail too.
    m_Trees.content.WriteFile("StreamingAssets/AssetBundles/manifest.json", manifest);
    const engine::Task<> loaded = m_Game->Module().DownloadAssetAsync(shared, {});
    m_Http.QueueReply(200, m_Shared);
    ASSERT_TRUE(StepUntil([&] { return loaded.IsCompleted(); }));
    EXPECT_FALSE(loaded.IsFaulted());
    EXPECT_TRUE(m_Game->Module().IsManifestLoaded());
}

TEST_F(AssetBundlesModuleTest, DependencyTheDatabaseDoesNotHoldFailsTheRequest)
{
    // Separate trees, because the fixture's own already hold a reference for "shared". Here both
    // bundles are packed, but only "aliens" gets a reference.
    tests::BundleTrees trees;
    trees.WriteNote("Shared", "Palette", 1);
    trees.WriteNote("Aliens", "Grunt", 300);
    trees.Pack("shared", {"Game/Shared"});
    trees.Pack("aliens", {"Game/Aliens"}, {"shared"});
    trees.WriteReference("aliens", {"Game/Aliens/Grunt"}, 3.0f);
    // Uses the fixture's client and dialog. m_Game stays null in this test, so the stepping goes
    // through `game`.
    tests::BundleWorld game(trees, m_Http, ServerUrl, &m_Dialog);
    game.Start();

    const engine::Task<> download = game.Module().DownloadAssetAsync(game.Reference("aliens"), {});
    ASSERT_TRUE(game.StepUntil([&] { return download.IsCompleted(); }, 100, 0));
    // The inner catch checks the message and throws on, so the outer check still sees the type. An
    // exception of another type skips the inner catch and fails the outer check.
    EXPECT_THROW(
        {
            try
            {
                download.Result();
            }
            catch (const zentu::AssetBundleError& error)
            {
                EXPECT_NE(std::string(error.what()).find("holds no bundle 'shared'"), std::string::npos);
                throw;
            }
        },
        zentu::AssetBundleError);
    // Not even "aliens" is requested: the gap must be found before anything is fetched.
    EXPECT_TRUE(m_Http.Requests().empty());
}

TEST_F(AssetBundlesModuleTest, UnloadDropsTheBundleAtZeroAndNeverCountsBelow)
{
    Start();
    const auto shared = m_Game->Reference("shared");
    // Unloading at 0 must change nothing. A count of -1 would make the next download end at 0
    // while the bundle is in use.
    shared->Unload();
    EXPECT_EQ(shared->referenciesCount, 0) << "a reference never loaded stays at 0";
    EXPECT_FALSE(shared->isCached()) << "nothing is on the device yet";

    const engine::Task<> download = shared->Download(NoRetryExpected);
    m_Http.QueueReply(200, m_Shared);
    ASSERT_TRUE(StepUntil([&] { return download.IsCompleted(); }));
    // A second owner keeps the object alive after the reference lets go of it, so IsLoaded can
    // still be asked.
    const std::shared_ptr<engine::LoadedBundle> bundle = shared->assetBundle;
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(shared->isCached());

    // The count goes from 1 to 0, which clears the pointer and unloads the bundle, even though the
    // test still holds the object.
    shared->Unload();
    EXPECT_EQ(shared->referenciesCount, 0);
    EXPECT_EQ(shared->assetBundle, nullptr);
    EXPECT_FALSE(bundle->IsLoaded());
    shared->Unload();
    EXPECT_EQ(shared->referenciesCount, 0);
}

} // namespace
