#pragma once

#include "core/bundles/DownloadProgress.h"

#include "engine/async/Task.h"
#include "engine/serial/Asset.h"

#include <memory>
#include <string>
#include <string_view>

namespace zentu
{

class AssetBundleReference;

// What the asset-bundle references and the asset-bundle manager call of the module that serves bundles: the real
// one (AssetBundlesModule) in the game, or the simulation while authoring. Bound in the core scene's context by the
// asset-bundles module. Main thread only.
class IBundleModule
{
public:
    virtual ~IBundleModule() = default;

    // The base address of the asset-bundle server, ending in "/".
    [[nodiscard]] virtual const std::string& serverUrl() const = 0;
    virtual void serverUrl(std::string url) = 0;
    // Loads the reference's bundle with every bundle it needs, then its asset named assetName as any asset type
    // (expectedType names the type asked for, in messages); the task gives none when the bundle has no such asset.
    // It fails when a bundle cannot be had.
    [[nodiscard]] virtual engine::Task<std::shared_ptr<engine::Asset>>
    LoadAssetAsync(std::shared_ptr<AssetBundleReference> reference, std::string_view expectedType,
                   Progress<DownloadProgress> progress) = 0;
    // Loads the reference's bundle with every bundle it needs; fails when one cannot be had.
    [[nodiscard]] virtual engine::Task<> DownloadAssetAsync(std::shared_ptr<AssetBundleReference> reference,
                                                            Progress<DownloadProgress> progress) = 0;
    // Fetches the bundle that holds the level; the level itself is not loaded.
    [[nodiscard]] virtual engine::Task<> LoadSceneAsync(std::shared_ptr<AssetBundleReference> reference,
                                                        std::string levelName, Progress<DownloadProgress> progress) = 0;
    // Whether this device already holds the version of the reference's bundle that the manifest names.
    [[nodiscard]] virtual bool IsAssetBundleCached(const AssetBundleReference& reference) const = 0;

    // The reference's asset as T; none when the bundle has no such asset or it is no T.
    template <typename T>
    [[nodiscard]] engine::Task<std::shared_ptr<T>> LoadAssetAsync(std::shared_ptr<AssetBundleReference> reference,
                                                                  Progress<DownloadProgress> progress = {});

private:
    template <typename T>
    static engine::Task<std::shared_ptr<T>> AsType(engine::Task<std::shared_ptr<engine::Asset>> loading);
};

template <typename T>
engine::Task<std::shared_ptr<T>> IBundleModule::LoadAssetAsync(std::shared_ptr<AssetBundleReference> reference,
                                                               Progress<DownloadProgress> progress)
{
    return AsType<T>(LoadAssetAsync(std::move(reference), T::StaticTypeName, std::move(progress)));
}

template <typename T>
engine::Task<std::shared_ptr<T>> IBundleModule::AsType(engine::Task<std::shared_ptr<engine::Asset>> loading)
{
    co_return std::dynamic_pointer_cast<T>(co_await loading);
}

} // namespace zentu
