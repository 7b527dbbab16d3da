#pragma once

#include "core/IConfirmationDialog.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/support/TempDir.h"

#include "engine/async/Subscription.h"
#include "engine/content/AppSettings.h"
#include "engine/platform/DataFolder.h"
#include "engine/serial/Asset.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class IHttpClient;
class Resources;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{
class AssetBundleReference;
class AssetBundlesManager;
class AssetBundlesModule;
class LocalizationModule;
} // namespace zentu

namespace tests
{

// The asset the test bundles carry.
class AlienNote final : public engine::Asset
{
    ENGINE_TYPE(AlienNote)

public:
    int hitPoints = 0;

    static void DeclareFields(engine::FieldTable<AlienNote>& fields);
};

// The retry dialog of the tests: it keeps every dialog shown and presses its button when told.
class ScriptedConfirmationDialog final : public zentu::IConfirmationDialog
{
public:
    void ShowOneButton(OneButton dialog) override { shown.push_back(std::move(dialog)); }
    // Presses the button of the latest dialog.
    void Click();

    std::vector<OneButton> shown;
};

// The trees of a test: the content the bundles are packed from, the game's own content (texts, references, the
// database and the streaming assets with the manifest), the server's bundle folder and the data folder.
class BundleTrees
{
public:
    BundleTrees();
    ~BundleTrees();
    BundleTrees(const BundleTrees&) = delete;
    BundleTrees& operator=(const BundleTrees&) = delete;

    // Writes an alien note of the source tree ("Game/<folder>/<name>.json").
    void WriteNote(const std::string& folder, const std::string& name, int hitPoints);
    // Packs the source folders into the bundle, puts it among the served bundles (or the streaming assets) and
    // enters it in the game's manifest; gives its bytes.
    std::vector<std::uint8_t> Pack(const std::string& bundle, const std::vector<std::string>& folders,
                                   const std::vector<std::string>& dependencies = {}, bool streaming = false);
    // The reference asset "AssetBundles/<bundle>" and the database of every reference written so far.
    void WriteReference(const std::string& bundle, const std::vector<std::string>& assets, float size,
                        bool streaming = false);
    // The game's content tree as resources, with the core's asset types and the note; made once, after writing.
    engine::Resources& Content();

    TempDir source;
    TempDir content;
    TempDir served;
    TempDir data;

private:
    void WriteManifest();

    std::vector<std::string> m_References;
    std::string m_ManifestText = R"({"bundles": []})";
    std::unique_ptr<engine::Resources> m_Resources;
};

// A headless game with the localization and asset-bundles modules in its core scene, on the given HTTP client,
// which it pumps every frame as the game does; a level scene can then be loaded with an asset-bundle manager.
class BundleWorld
{
public:
    // serverUrl: the settings' asset-bundle server address, ending in "/".
    BundleWorld(BundleTrees& trees, engine::IHttpClient& http, std::string serverUrl,
                zentu::IConfirmationDialog* dialog);
    ~BundleWorld();
    BundleWorld(const BundleWorld&) = delete;
    BundleWorld& operator=(const BundleWorld&) = delete;

    // Loads the core scene and runs its first frame, which starts the modules.
    void Start();
    // Loads "Level" with an asset-bundle manager that preloads and fetches these references.
    zentu::AssetBundlesManager& LoadLevel(std::vector<std::string> preload, std::vector<std::string> levels = {});
    // The reference asset of that bundle, as the database holds it.
    [[nodiscard]] std::shared_ptr<zentu::AssetBundleReference> Reference(const std::string& bundle);

    [[nodiscard]] zentu::AssetBundlesModule& Module() { return *m_Module; }
    [[nodiscard]] CoreTestWorld& World() { return m_World; }
    [[nodiscard]] bool LevelInitialized() const { return m_LevelInitialized; }

    void Step(int frames = 1) { m_World.Step(frames); }
    // Steps until the condition holds, with wall time between frames for a real server; false when maxFrames went.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 3000, int pauseMilliseconds = 1);

private:
    BundleTrees* m_Trees;
    engine::AppSettings m_Settings;
    engine::DataFolder m_DataFolder;
    CoreTestWorld m_World;
    engine::IHttpClient* m_Http;
    zentu::AssetBundlesModule* m_Module = nullptr;
    bool m_LevelInitialized = false;
    engine::Subscription m_Initialized;
};

} // namespace tests
