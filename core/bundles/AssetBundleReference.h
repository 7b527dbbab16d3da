#pragma once

#include "core/bundles/DownloadProgress.h"
#include "core/bundles/IBundleModule.h"

#include "engine/async/Task.h"
#include "engine/object/Handle.h"
#include "engine/object/Object.h"
#include "engine/serial/Asset.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine
{
template <typename T>
class FieldTable;
class LoadedBundle;
} // namespace engine

namespace zentu
{

// The authored description of one asset bundle (a data asset named after its bundle), with the bundle's run-time
// state: the bundle once loaded, its count, and the download under way. Every part of the game that names the
// bundle holds this one shared asset. The asset-bundle database hands it its module; main thread only.
class AssetBundleReference final : public engine::Asset, public std::enable_shared_from_this<AssetBundleReference>
{
    ENGINE_TYPE(AssetBundleReference)

public:
    // What the retry of a failed download awaits before the next attempt (the player's answer to a dialog).
    using RetryMethod = std::function<engine::Task<>()>;

    std::vector<std::string> assets; // names of the assets in the bundle, as logical paths; the first is assetName
    float bundleSize = 0.0f; // the bundle's share of a download's progress, at least 0
    bool streamingAsset = false; // shipped with the game's streaming assets instead of on the server
    std::string m_BundleName;
    std::vector<std::string> m_Dependencies; // authored; downloads take the dependencies from the manifest

    // Run time.
    std::shared_ptr<engine::LoadedBundle> assetBundle; // none until loaded
    std::int32_t referenciesCount = 0; // 1 once loaded, never below 0
    bool isLoading = false; // a download of this bundle is under way
    // That download, shared with every request made while it runs; valid while isLoading.
    engine::Task<std::shared_ptr<engine::LoadedBundle>> loading;

    static void DeclareFields(engine::FieldTable<AssetBundleReference>& fields);

    // Not loading, served by module from now on.
    void Construct(IBundleModule& module);

    [[nodiscard]] std::string assetName() const { return assets.empty() ? std::string() : assets.front(); }
    [[nodiscard]] const std::string& bundleName() const { return m_BundleName; }
    [[nodiscard]] const std::vector<std::string>& depenedencies() const { return m_Dependencies; }
    // The module serving this reference; null before the database handed it one and after it went.
    [[nodiscard]] IBundleModule* module() const;

    // Loads the bundle with every bundle it needs, trying again for as long as it takes: after each failure
    // retryMethod runs to its end, then the next attempt starts from the beginning.
    [[nodiscard]] engine::Task<> Download(RetryMethod retryMethod, Progress<DownloadProgress> progress = {});
    // Fetches the bundle of the level named assetName, without a retry and without progress.
    [[nodiscard]] engine::Task<> LoadScene();
    // The asset assetName as T, loading the bundle first.
    template <typename T>
    [[nodiscard]] engine::Task<std::shared_ptr<T>> Load(Progress<DownloadProgress> progress = {});
    [[nodiscard]] bool isCached() const;

    // Not loading any more, the bundle kept, the count 1.
    void SetLoadedBundle(std::shared_ptr<engine::LoadedBundle> bundle);
    // Lowers the count, never below 0; at 0 a held bundle is unloaded (the assets already taken from it stay) and
    // dropped.
    void Unload();
    // Nothing to do: a reference loads when asked.
    void PreLoad() {}

private:
    // The failure of a request made of a reference that no module serves.
    [[nodiscard]] std::exception_ptr NoModule() const;

    IBundleModule* m_AssetBundlesModule = nullptr;
    engine::Handle<engine::Object> m_ModuleLife; // tells when a module that is an engine object has gone
};

template <typename T>
engine::Task<std::shared_ptr<T>> AssetBundleReference::Load(Progress<DownloadProgress> progress)
{
    IBundleModule* serving = module();
    if (serving == nullptr)
        return engine::Task<std::shared_ptr<T>>::FromException(NoModule());
    return serving->LoadAssetAsync<T>(shared_from_this(), std::move(progress));
}

} // namespace zentu
