/*
 * Passes bundle requests on to the module that serves the reference, and holds the loaded bundle
 * with its count. Construct comes first: it stores the module, which each request then obtains
 * through module(), failing or answering false when there is none.
 */
#include "core/bundles/AssetBundleReference.h"

#include "core/bundles/AssetBundleError.h"
#include "core/bundles/AsyncTools.h"

#include "engine/bundle/LoadedBundle.h"
#include "engine/serial/FieldTable.h"

#include <utility>

namespace zentu
{

void AssetBundleReference::DeclareFields(engine::FieldTable<AssetBundleReference>& fields)
{
    fields.Add("assets", &AssetBundleReference::assets);
    fields.Add("bundleSize", &AssetBundleReference::bundleSize).AtLeast(0.0f);
    fields.Add("streamingAsset", &AssetBundleReference::streamingAsset);
    fields.Add("m_BundleName", &AssetBundleReference::m_BundleName);
    fields.Add("m_Dependencies", &AssetBundleReference::m_Dependencies);
}

void AssetBundleReference::Construct(IBundleModule& module)
{
    isLoading = false;
    m_AssetBundlesModule = &module;
    // The cast gives null for a module that is no engine object. Its end cannot be noticed then,
    // so it has to outlive its use here.
    m_ModuleLife = engine::Handle<engine::Object>(dynamic_cast<engine::Object*>(&module));
}

IBundleModule* AssetBundleReference::module() const
{
    // Asked before the raw pointer is handed out, since that pointer is not reset when the module
    // is destroyed.
    if (m_ModuleLife.IsDestroyed())
        return nullptr;
    return m_AssetBundlesModule;
}

std::exception_ptr AssetBundleReference::NoModule() const
{
    // Packed rather than thrown, so that callers can return it as a failed task.
    return std::make_exception_ptr(
        AssetBundleError("The asset bundle reference '" + std::string(Name()) + "' (bundle '" + m_BundleName +
                         "') is served by no asset-bundles module: it is in no database the module holds"));
}

engine::Task<> AssetBundleReference::Download(RetryMethod retryMethod, Progress<DownloadProgress> progress)
{
    // A reference no module serves would fail every attempt: that is no download to retry.
    if (module() == nullptr)
        return engine::Task<>::FromException(NoModule());
    // Held by the attempt's closure, so the reference stays alive through the retries.
    std::shared_ptr<AssetBundleReference> self = shared_from_this();
    return AsyncTools::Retry(
        [self, progress = std::move(progress)] {
            // Looked up anew for each attempt, because the module may go while the retry method is
            // waiting. progress is passed as a copy, since later attempts need it too.
            IBundleModule* serving = self->module();
            return serving != nullptr ? serving->DownloadAssetAsync(self, progress)
                                      : engine::Task<>::FromException(self->NoModule());
        },
        std::move(retryMethod), -1);
}

engine::Task<> AssetBundleReference::LoadScene()
{
    IBundleModule* serving = module();
    if (serving == nullptr)
        return engine::Task<>::FromException(NoModule());
    return serving->LoadSceneAsync(shared_from_this(), assetName(), {});
}

bool AssetBundleReference::isCached() const
{
    const IBundleModule* serving = module();
    return serving != nullptr && serving->IsAssetBundleCached(*this);
}

void AssetBundleReference::SetLoadedBundle(std::shared_ptr<engine::LoadedBundle> bundle)
{
    isLoading = false;
    assetBundle = std::move(bundle);
    // Set, not added to: a count of 3 becomes 1, and a single Unload then releases the bundle.
    referenciesCount = 1;
}

void AssetBundleReference::Unload()
{
    // Clamped at 0: a count below it would make the next load's count meaningless.
    if (referenciesCount > 0)
        --referenciesCount;
    // From a count of 2, the first call leaves 1 and keeps the bundle; the second reaches 0 and
    // drops it. With no bundle held, a call at 0 changes nothing.
    if (referenciesCount == 0 && assetBundle != nullptr)
    {
        assetBundle->Unload();
        assetBundle.reset();
    }
}

} // namespace zentu
