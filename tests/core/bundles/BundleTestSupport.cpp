/*
 * Builds the files and the headless game that the bundle tests run on. BundleTrees writes sources,
 * packs them into bundles and keeps the manifest and the reference database in step with what was
 * packed. BundleWorld binds those trees, an HTTP client and an optional dialog into a game, whose
 * core scene and level are then loaded on request. The order is to write and pack first, then
 * construct the world, call Start, and load the level.
 */
#include "tests/core/bundles/BundleTestSupport.h"

#include "core/CoreComponents.h"
#include "core/LocalizationModule.h"
#include "core/SceneEvents.h"
#include "core/bundles/AssetBundleDatabase.h"
#include "core/bundles/AssetBundleReference.h"
#include "core/bundles/AssetBundlesManager.h"
#include "core/bundles/AssetBundlesModule.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tools/bundle/BundlePacker.h"

#include "engine/bundle/BundleManifest.h"
#include "engine/content/DataAsset.h"
#include "engine/content/Resources.h"
#include "engine/di/Binder.h"
#include "engine/loop/FramePhase.h"
#include "engine/platform/IHttpClient.h"
#include "engine/serial/FieldTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tests
{

void AlienNote::DeclareFields(engine::FieldTable<AlienNote>& fields)
{
    // The name has to match the key that WriteNote puts into the JSON.
    fields.Add("hitPoints", &AlienNote::hitPoints);
}

// The clicked dialog stays in the list, so shown.size() counts the dialogs shown so far, answered
// or not.
void ScriptedConfirmationDialog::Click()
{
    if (shown.empty())
        throw std::logic_error("no dialog was shown");
    shown.back().clicked();
}

// Writes the texts behind the dialog's keys and an empty manifest, so a game can start on the
// content before anything is packed.
BundleTrees::BundleTrees()
{
    content.WriteFile(
        "Localizations/en.txt",
        "ID_Error = Error\nID_Ok = OK\nID_DownloadingProblem = There was a problem downloading game data.\n");
    WriteManifest();
}

BundleTrees::~BundleTrees() = default;

void BundleTrees::WriteNote(const std::string& folder, const std::string& name, int hitPoints)
{
    source.WriteFile("Game/" + folder + "/" + name + ".json",
                     R"({"assetType": "AlienNote", "hitPoints": )" + std::to_string(hitPoints) + "}");
}

// Parses the manifest gathered so far, packs against it, writes the bytes and then enters the new
// bundle. A parse or packing error throws before a bundle file or the manifest is touched.
std::vector<std::uint8_t> BundleTrees::Pack(const std::string& bundle, const std::vector<std::string>& folders,
                                            const std::vector<std::string>& dependencies, bool streaming)
{
    std::string error;
    std::optional<engine::BundleManifest> manifest = engine::BundleManifest::Parse(m_ManifestText, error);
    if (!manifest)
        throw std::runtime_error(error);
    const std::optional<zentu::tools::PackedBundle> packed =
        zentu::tools::PackBundle({source.Path(), folders, bundle, dependencies}, *manifest, error);
    if (!packed)
        throw std::runtime_error(error);
    const std::string bytes(packed->bytes.begin(), packed->bytes.end());
    if (streaming)
        content.WriteFile("StreamingAssets/AssetBundles/" + bundle, bytes);
    else
        served.WriteFile(bundle, bytes);
    manifest->Set(packed->entry);
    // The text carries the entries over to the next Pack, so bundles packed one after another
    // share one manifest.
    m_ManifestText = manifest->ToText();
    WriteManifest();
    return packed->bytes;
}

void BundleTrees::WriteReference(const std::string& bundle, const std::vector<std::string>& assets, float size,
                                 bool streaming)
{
    nlohmann::json reference = {{"assetType", "AssetBundleReference"},
                                {"assets", assets},
                                {"bundleSize", size},
                                {"streamingAsset", streaming},
                                {"m_BundleName", bundle}};
    content.WriteFile("AssetBundles/" + bundle + ".json", reference.dump());
    // The path is stored without ".json", the form Reference loads by. It is appended without a
    // check for duplicates, so one call per bundle is expected; the database is rewritten from the
    // whole list each time.
    m_References.push_back("AssetBundles/" + bundle);
    nlohmann::json database = {{"assetType", "AssetBundleDatabase"}, {"m_References", m_References}};
    content.WriteFile("AssetBundles/AssetBundleDatabase.json", database.dump());
}

engine::Resources& BundleTrees::Content()
{
    // Created at the first call and then kept, so the game and the test load through the same
    // object. Asset types are registered before it is handed out.
    if (m_Resources == nullptr)
    {
        m_Resources = std::make_unique<engine::Resources>(content.Path());
        zentu::RegisterCoreAssets(*m_Resources);
        engine::RegisterDataAsset<AlienNote>(*m_Resources);
    }
    return *m_Resources;
}

void BundleTrees::WriteManifest()
{
    content.WriteFile("StreamingAssets/AssetBundles/manifest.json", m_ManifestText);
}

BundleWorld::BundleWorld(BundleTrees& trees, engine::IHttpClient& http, std::string serverUrl,
                         zentu::IConfirmationDialog* dialog)
    : m_Trees(&trees)
    , m_DataFolder(trees.data.Path())
    , m_Http(&http)
{
    // As shipped: the development server's address is the configured one.
    trees.content.WriteFile("AssetBundleServerURL.txt", serverUrl + "\n");
    // Moved from only now, after the file above was written from it.
    m_Settings.assetBundleServerUrl = std::move(serverUrl);
    engine::Container& project = m_World.Project();
    project.Bind<engine::Resources>().ToInstance(trees.Content());
    project.Bind<engine::DataFolder>().ToInstance(m_DataFolder);
    project.Bind<engine::IHttpClient>().ToInstance(http);
    project.Bind<engine::AppSettings>().ToInstance(m_Settings);
    // Without a dialog the interface stays unbound, which lets a test run a game that has none.
    if (dialog != nullptr)
        project.Bind<zentu::IConfirmationDialog>().ToInstance(*dialog);
    // Pumps the client in each frame. The hook captures this, which stays valid because the world
    // cannot be copied.
    m_World.Test().Loop().AddHook(engine::FramePhase::AfterTimeAdvance, [this] { m_Http->Pump(); });
    m_Initialized = m_World.Hub().GetEvent<zentu::SceneInitializedEvent>().Subscribe(
        [this](const zentu::SceneInitializedEvent& initialized) {
            // Stays true once "Level" has been initialized; other scenes do not set it.
            m_LevelInitialized = m_LevelInitialized || initialized.sceneName == "Level";
        });
}

BundleWorld::~BundleWorld() = default;

// The localization module is added ahead of the bundles module, and the database is assigned
// before the Step that runs the first frame.
void BundleWorld::Start()
{
    LoadCoreScene(m_World, [this](CoreSceneParts& parts) {
        parts.AddGameModule<zentu::LocalizationModule>("LocalizationModule");
        m_Module = &parts.AddGameModule<zentu::AssetBundlesModule>("AssetBundlesModule");
        m_Module->assetBundleDatabase =
            m_Trees->Content().Load<zentu::AssetBundleDatabase>("AssetBundles/AssetBundleDatabase");
    });
    Step();
}

// The references are put into the manager's lists while the scene is being set up. Each named
// bundle needs an earlier WriteReference, since Reference loads the file that call wrote.
zentu::AssetBundlesManager& BundleWorld::LoadLevel(std::vector<std::string> preload, std::vector<std::string> levels)
{
    zentu::AssetBundlesManager* manager = nullptr;
    LoadSceneWithRoot(m_World, "Level", [&](engine::Scene& scene) {
        manager = &AddManager<zentu::AssetBundlesManager>(scene.CreateObject("Managers"));
        for (const std::string& bundle : preload)
            manager->preloadAssets.push_back(Reference(bundle));
        for (const std::string& bundle : levels)
            manager->scenes.push_back(Reference(bundle));
    });
    return *manager;
}

std::shared_ptr<zentu::AssetBundleReference> BundleWorld::Reference(const std::string& bundle)
{
    return m_Trees->Content().Load<zentu::AssetBundleReference>("AssetBundles/" + bundle);
}

bool BundleWorld::StepUntil(const std::function<bool()>& condition, int maxFrames, int pauseMilliseconds)
{
    return m_World.StepUntil(condition, maxFrames, pauseMilliseconds);
}

} // namespace tests
