#pragma once

#include "core/BaseModule.h"
#include "core/bundles/DownloadProgress.h"
#include "core/bundles/IBundleModule.h"

#include "engine/async/Task.h"
#include "engine/base/TypeInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class BundleCache;
class BundleManifest;
class Container;
class IHttpClient;
class Injector;
class LoadedBundle;
class Resources;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class AssetBudleDownloadOperation;
class AssetBundleDatabase;
class SceneLoader;

// Downloads asset bundles, each with every bundle it needs, from the asset-bundle server or from the game's own
// streaming assets, reports a download's progress by size, and loads assets out of them. A module of the core
// scene; only the asset-bundle references and the asset-bundle manager call it, through IBundleModule.
//
// The manifest that ships in the streaming assets ("AssetBundles/<platform>/manifest.json") names each bundle's
// dependencies and the SHA-256 of its bytes: a downloaded bundle is opened only when it is exactly that one, so a
// partial or damaged download fails (and its caller may try again) and is never loaded. Bundles hold data only.
// The transfers follow the game's HTTP rules: plain http to a loopback host only, https to the pinned server only.
class AssetBundlesModule final : public BaseModule, public IBundleModule
{
    ENGINE_TYPE(AssetBundlesModule)

public:
    static constexpr std::string_view StreamingAssetsBundles = "AssetBundles/";
    static constexpr std::string_view ManifestFileName = "manifest.json";
    // Under the data folder: the bundles unpacked on this device.
    static constexpr std::string_view CacheFolder = "AssetBundles";

    AssetBundlesModule();
    ~AssetBundlesModule() override;

    std::shared_ptr<AssetBundleDatabase> assetBundleDatabase; // authored: every bundle reference the game knows
    std::string platform; // the platform folder of bundles; empty where there is none (set at Init)
    std::string streamingAssetsUrl; // the streaming assets + "AssetBundles/" (set at Init)

    static void DeclareFields(engine::FieldTable<AssetBundlesModule>& fields);
    void InjectDependencies(engine::Injector& injector) override;

    // Hands the database's references this module (or the simulation, when it is switched on, which is then what
    // IBundleModule gives) and binds IBundleModule and the engine's bundle cache.
    void InstallBindings(engine::Container& container) override;
    // Sets the addresses (the server's from the text resource "AssetBundleServerURL") and starts loading the
    // manifest, without waiting for it.
    void Init(ModuleManager& moduleManager) override;

    [[nodiscard]] const std::string& serverUrl() const override { return m_ServerUrl; }
    void serverUrl(std::string url) override { m_ServerUrl = std::move(url); }
    [[nodiscard]] engine::Task<std::shared_ptr<engine::Asset>>
    LoadAssetAsync(std::shared_ptr<AssetBundleReference> reference, std::string_view expectedType,
                   Progress<DownloadProgress> progress) override;
    using IBundleModule::LoadAssetAsync;
    [[nodiscard]] engine::Task<> DownloadAssetAsync(std::shared_ptr<AssetBundleReference> reference,
                                                    Progress<DownloadProgress> progress) override;
    [[nodiscard]] engine::Task<> LoadSceneAsync(std::shared_ptr<AssetBundleReference> reference, std::string levelName,
                                                Progress<DownloadProgress> progress) override;
    // No while the manifest is not loaded; else whether this device holds the bundle of the manifest's digest.
    [[nodiscard]] bool IsAssetBundleCached(const AssetBundleReference& reference) const override;

    // The references of every bundle the manifest says the named one needs, directly or not, in the manifest's
    // order; throws AssetBundleError while the manifest is not loaded and for a name the database does not hold.
    [[nodiscard]] std::vector<std::shared_ptr<AssetBundleReference>> GetDependencies(std::string_view bundleName) const;
    // The reference's bundle, downloaded after the manifest has loaded together with everything it needs, all at
    // once, reporting the bytes done of them all (a bundle held already counts as done). Fails with the first
    // failure of any of them.
    [[nodiscard]] engine::Task<std::shared_ptr<engine::LoadedBundle>>
    DownloadBundleWithDependencies(std::shared_ptr<AssetBundleReference> reference,
                                   Progress<DownloadProgress> progress);
    // One bundle: the one the reference holds, or the download under way for it (its result or failure shared with
    // every request made meanwhile), or a new download, reporting the fraction received.
    [[nodiscard]] engine::Task<std::shared_ptr<engine::LoadedBundle>>
    DownloadAssetBundleInternal(std::shared_ptr<AssetBundleReference> reference, Progress<float> progress);
    // One file by address, as it is, without progress (the manifest's form).
    [[nodiscard]] engine::Task<std::shared_ptr<AssetBudleDownloadOperation>>
    DownloadAssetBundleInternal(std::string url);
    // The named asset of the bundle as T; none when the bundle has none or it is no T. Complete when returned.
    template <typename T>
    [[nodiscard]] engine::Task<std::shared_ptr<T>> LoadAsset(const std::shared_ptr<engine::LoadedBundle>& bundle,
                                                             std::string_view assetName);
    // streamingAssetsUrl or serverUrl, as the reference ships.
    [[nodiscard]] const std::string& GetUrl(const AssetBundleReference& reference) const;
    // The bundle the named reference holds right now; none, with an error logged, when it holds none.
    [[nodiscard]] std::shared_ptr<engine::LoadedBundle> GetCachedAsset(std::string_view bundleName) const;

    [[nodiscard]] bool IsManifestLoaded() const { return m_AssetBundleManifest != nullptr; }

private:
    void Construct(engine::IHttpClient& http, engine::Resources& resources, SceneLoader* sceneLoader);

    void StartManifestLoad();
    engine::Task<> LoadManifest();
    // The manifest once loaded; fails with the load's failure, after which the next request loads it anew.
    engine::Task<std::shared_ptr<const engine::BundleManifest>> WaitForManifest();
    engine::Task<std::shared_ptr<engine::LoadedBundle>> LoadOneBundle(std::shared_ptr<AssetBundleReference> reference,
                                                                      Progress<float> progress);
    [[nodiscard]] std::shared_ptr<engine::Asset> LoadAssetOfType(const std::shared_ptr<engine::LoadedBundle>& bundle,
                                                                 std::string_view assetName,
                                                                 std::string_view expectedType);
    // The platform's folder with its "/", or nothing where there is none.
    [[nodiscard]] std::string PlatformFolder() const;
    [[nodiscard]] AssetBundleDatabase& Database() const;

    engine::IHttpClient* m_Http = nullptr; // injected; outlives the module
    engine::Resources* m_Resources = nullptr; // injected; the asset types bundles are read with
    SceneLoader* m_SceneLoader = nullptr; // injected when there is one; bundles load no level yet
    std::unique_ptr<engine::BundleCache> m_Cache; // made with the bindings, rooted in the data folder
    std::string m_ServerUrl;
    std::shared_ptr<const engine::BundleManifest> m_AssetBundleManifest; // none until loaded
    engine::Task<> m_ManifestLoad; // empty until Init
    bool m_ManifestFailureSeen = false; // a request failed with the load's failure: the next one loads anew
};

template <typename T>
engine::Task<std::shared_ptr<T>> AssetBundlesModule::LoadAsset(const std::shared_ptr<engine::LoadedBundle>& bundle,
                                                               std::string_view assetName)
{
    return engine::FromResult(std::dynamic_pointer_cast<T>(LoadAssetOfType(bundle, assetName, T::StaticTypeName)));
}

} // namespace zentu
