/*
 * Turns a request for a bundle or one of its assets into checked downloads. Init starts the
 * manifest load, and a request first waits for that manifest, lists the bundle's dependencies from
 * it, starts all the downloads together and combines their fractions into one progress by size.
 * State is shared in two places: the manifest task on the module, and the bundle, loading flag and
 * task on each reference, through which concurrent requests join one download. InstallBindings
 * must come before any download, since it makes the cache, and both the manifest load and each
 * bundle download need the injected HTTP client.
 */
#include "core/bundles/AssetBundlesModule.h"

#include "core/SceneLoader.h"
#include "core/bundles/AssetBudleDownloadOperation.h"
#include "core/bundles/AssetBundleDatabase.h"
#include "core/bundles/AssetBundleError.h"
#include "core/bundles/AssetBundlePaths.h"
#include "core/bundles/AssetBundleReference.h"
#include "core/bundles/Pair.h"
#include "core/bundles/SimulationAssetBundleModule.h"

#include "engine/async/Awaitables.h"
#include "engine/async/WhenAll.h"
#include "engine/base/Log.h"
#include "engine/bundle/BundleCache.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/LoadedBundle.h"
#include "engine/content/Resources.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/IHttpClient.h"
#include "engine/serial/FieldTable.h"

#include <numeric>
#include <utility>

namespace zentu
{

namespace
{

// An exception_ptr cannot be read directly, so it is thrown again and caught by type. The pointer
// must not be null: rethrowing a null one is undefined behaviour, which is why LoadOneBundle tests
// it first.
std::string Describe(const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    catch (...)
    {
        return "an unknown failure";
    }
}

} // namespace

// Defined here, not in the header, because destroying the unique_ptr to the bundle cache needs the
// complete type, which the header only forward-declares.
AssetBundlesModule::AssetBundlesModule() = default;
AssetBundlesModule::~AssetBundlesModule() = default;

void AssetBundlesModule::DeclareFields(engine::FieldTable<AssetBundlesModule>& fields)
{
    fields.Add("assetBundleDatabase", &AssetBundlesModule::assetBundleDatabase);
}

void AssetBundlesModule::InjectDependencies(engine::Injector& injector)
{
    BaseModule::InjectDependencies(injector);
    injector.Call(*this, &AssetBundlesModule::Construct);
}

void AssetBundlesModule::Construct(engine::IHttpClient& http, engine::Resources& resources, SceneLoader* sceneLoader)
{
    m_Http = &http;
    m_Resources = &resources;
    // May be null: it is taken as a pointer because a scene loader is optional, unlike the other
    // two dependencies.
    m_SceneLoader = sceneLoader;
}

void AssetBundlesModule::InstallBindings(engine::Container& container)
{
    BaseModule::InstallBindings(container);
    IBundleModule* serving = this;
    if (SimulationAssetBundleModule::SimulateAssetBundleInEditor())
        serving = &Owner().AddComponent<SimulationAssetBundleModule>();
    // Comes after the choice of the serving module, so that the references and the IBundleModule
    // binding below lead to the same object. A missing database is only a warning here; Database()
    // throws later, when a reference is looked up by name.
    if (assetBundleDatabase != nullptr)
        assetBundleDatabase->Init(*serving);
    else
        ENGINE_LOG_WARNING("#AssetBundles# the module on '", Owner().Name(),
                           "' has no asset bundle database: no bundle can be found by name");
    container.Bind<IBundleModule>().ToInstance(*serving);

    // The cache lives in the data folder, which the project context gives before anything is injected.
    if (const engine::DataFolder* dataFolder = container.TryResolve<engine::DataFolder>())
    {
        m_Cache = std::make_unique<engine::BundleCache>(dataFolder->Root() / std::string(CacheFolder));
        // The container is given the object that m_Cache owns, so m_Cache must not be replaced
        // while the binding is in use.
        container.Bind<engine::BundleCache>().ToInstance(*m_Cache);
    }
    else
        ENGINE_LOG_ERROR("#AssetBundles# there is no data folder to keep bundles in: every bundle download fails");
}

void AssetBundlesModule::Init(ModuleManager& moduleManager)
{
    BaseModule::Init(moduleManager);
    // Null here means that Construct never ran, and the address lookups below dereference this
    // pointer.
    if (m_Resources == nullptr)
    {
        ENGINE_LOG_ERROR("#AssetBundles# the module on '", Owner().Name(), "' was never injected: it loads nothing");
        return;
    }
    m_ServerUrl = AssetBundlePaths::GetDevelopmentAssetBundleServer(*m_Resources);
    streamingAssetsUrl = AssetBundlePaths::GetStreamingAssetsPath(*m_Resources) + std::string(StreamingAssetsBundles);
    platform = AssetBundlePaths::GetPlatformName();
    // Has to stay last: LoadManifest builds its address from streamingAssetsUrl and platform, set
    // just above.
    StartManifestLoad();
}

void AssetBundlesModule::StartManifestLoad()
{
    // The flag describes the load held in m_ManifestLoad, so a new load starts with no failure
    // reported to anyone.
    m_ManifestFailureSeen = false;
    m_ManifestLoad = LoadManifest();
}

engine::Task<> AssetBundlesModule::LoadManifest()
{
    // With a platform of "P" the address is streamingAssetsUrl + "P/manifest.json"; with an empty
    // platform the file is looked for directly under streamingAssetsUrl.
    const std::shared_ptr<AssetBudleDownloadOperation> download =
        co_await DownloadAssetBundleInternal(streamingAssetsUrl + PlatformFolder() + std::string(ManifestFileName));
    const std::vector<std::uint8_t>& bytes = download->data();
    std::string error;
    // Parse reads the downloaded bytes through a view without copying them first; the local
    // download pointer keeps them alive meanwhile.
    std::optional<engine::BundleManifest> manifest = engine::BundleManifest::Parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (!manifest)
    {
        ENGINE_LOG_ERROR("#AssetBundles# the manifest at ", download->url(), " cannot be read: ", error);
        throw AssetBundleError("The asset bundle manifest at " + download->url() + " cannot be read: " + error);
    }
    // Set only after a successful parse, so a manifest that is not null is a complete one. The
    // other methods use that as their test for "loaded".
    m_AssetBundleManifest = std::make_shared<const engine::BundleManifest>(std::move(*manifest));
    ENGINE_LOG("#AssetBundles# AssetBundleManifest was loaded");
}

engine::Task<std::shared_ptr<const engine::BundleManifest>> AssetBundlesModule::WaitForManifest()
{
    // A request made before Init waits for it.
    while (!m_ManifestLoad.IsValid())
        co_await engine::NextFrame();
    // A failed load is reported once before it is repeated. If the load from Init fails, the first
    // request receives that failure and sets the flag, and the second request finds the flag set
    // and starts a new load.
    if (m_ManifestLoad.IsFaulted() && m_ManifestFailureSeen)
        StartManifestLoad();
    // A copy, because another request may put a new load in m_ManifestLoad while this one is
    // waiting.
    const engine::Task<> load = m_ManifestLoad;
    std::exception_ptr failure;
    try
    {
        co_await load;
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure != nullptr)
    {
        // The flag is about the current load, so it is set only when the state of the load waited
        // for matches that of the one now in m_ManifestLoad.
        if (load.GetState() == m_ManifestLoad.GetState())
            m_ManifestFailureSeen = true;
        std::rethrow_exception(failure);
    }
    co_return m_AssetBundleManifest;
}

engine::Task<std::shared_ptr<engine::Asset>>
AssetBundlesModule::LoadAssetAsync(std::shared_ptr<AssetBundleReference> reference, std::string_view expectedType,
                                   Progress<DownloadProgress> progress)
{
    const std::string type(expectedType); // the view may not outlive the first wait
    ENGINE_LOG("#AssetBundles# Loading ", reference->assetName(), " from ", reference->bundleName(), " bundle");
    const std::shared_ptr<engine::LoadedBundle> bundle =
        co_await DownloadBundleWithDependencies(reference, std::move(progress));
    // The two kinds of failure differ for the caller: a bundle that cannot be had has already
    // thrown above, while an asset missing from the bundle gives null.
    co_return LoadAssetOfType(bundle, reference->assetName(), type);
}

engine::Task<> AssetBundlesModule::DownloadAssetAsync(std::shared_ptr<AssetBundleReference> reference,
                                                      Progress<DownloadProgress> progress)
{
    ENGINE_LOG("#AssetBundles# Loading ", reference->assetName(), " from ", reference->bundleName(), " bundle");
    // The returned bundle is dropped here because LoadOneBundle has handed it to the reference,
    // where later requests find it.
    co_await DownloadBundleWithDependencies(reference, std::move(progress));
}

engine::Task<> AssetBundlesModule::LoadSceneAsync(std::shared_ptr<AssetBundleReference> reference,
                                                  std::string levelName, Progress<DownloadProgress> progress)
{
    ENGINE_LOG("Loading ", levelName, " from ", reference->Name(), " (", reference->TypeName(), ") bundle");
    // The level name serves the log line only; the work is the same as in DownloadAssetAsync.
    co_await DownloadBundleWithDependencies(reference, std::move(progress));
}

bool AssetBundlesModule::IsAssetBundleCached(const AssetBundleReference& reference) const
{
    if (m_AssetBundleManifest == nullptr || m_Cache == nullptr)
        return false;
    // The cache is asked by digest, not by name, so an older copy of a bundle with the same name
    // counts as not cached. Only the bundle itself is looked at, not its dependencies.
    const engine::BundleManifest::Entry* entry = m_AssetBundleManifest->Find(reference.bundleName());
    return entry != nullptr && m_Cache->Contains(entry->sha256);
}

std::vector<std::shared_ptr<AssetBundleReference>>
AssetBundlesModule::GetDependencies(std::string_view bundleName) const
{
    if (m_AssetBundleManifest == nullptr)
        throw AssetBundleError("The dependencies of the bundle '" + std::string(bundleName) +
                               "' are not known yet: the asset bundle manifest is not loaded");
    std::vector<std::shared_ptr<AssetBundleReference>> references;
    // The database is reached only inside the loop, so a bundle without dependencies can be loaded
    // even when the module has no database.
    for (const std::string& name : m_AssetBundleManifest->AllDependencies(bundleName))
        references.push_back(Database().GetBundle(name));
    return references;
}

engine::Task<std::shared_ptr<engine::LoadedBundle>>
AssetBundlesModule::DownloadBundleWithDependencies(std::shared_ptr<AssetBundleReference> reference,
                                                   Progress<DownloadProgress> progress)
{
    // The result is not needed, because GetDependencies reads the member that the load has set.
    // Without this wait it would throw.
    co_await WaitForManifest();
    std::vector<std::shared_ptr<AssetBundleReference>> list = GetDependencies(reference->bundleName());
    // The requested bundle goes last; the final line of this method relies on that to pick it out
    // of the results.
    list.push_back(reference);
    const float totalSize = std::accumulate(list.begin(), list.end(), 0.0f,
                                            [](float sum, const auto& entry) { return sum + entry->bundleSize; });

    // Each bundle's (progress, bytes done); all made before the first download starts, since a bundle that is held
    // already reports at once.
    using Share = Pair<Progress<float>, float>;
    // Shared so that the callbacks can reach it by weak pointer. This local is the owner and lives
    // until all downloads have ended.
    auto shares = std::make_shared<std::vector<Share>>();
    shares->reserve(list.size());
    for (std::size_t index = 0; index < list.size(); ++index)
    {
        const float size = list[index]->bundleSize;
        // Weak, because the callback is stored inside this very vector: a strong pointer would
        // form a cycle and the vector would never be freed.
        std::weak_ptr<std::vector<Share>> weakShares = shares;
        // Example: dependencies of size 2 and 3 and a requested bundle of size 5 give a total of
        // 10. With both dependencies done and the requested one half done, the sum is 2 + 3 + 2.5,
        // so 7.5 of 10 is reported. Each call overwrites its own share, so repeated reports do not
        // add up twice.
        Progress<float> fraction = [weakShares, index, size, totalSize, progress](const float& done) {
            const std::shared_ptr<std::vector<Share>> all = weakShares.lock();
            if (all == nullptr)
                return;
            (*all)[index].value2 = size * done;
            if (progress)
                progress(DownloadProgress(
                    totalSize, std::accumulate(all->begin(), all->end(), 0.0f,
                                               [](float sum, const Share& share) { return sum + share.value2; })));
        };
        shares->emplace_back(std::move(fraction), 0.0f);
    }
    std::vector<engine::Task<std::shared_ptr<engine::LoadedBundle>>> downloads;
    downloads.reserve(list.size());
    for (std::size_t index = 0; index < list.size(); ++index)
        downloads.push_back(DownloadAssetBundleInternal(list[index], (*shares)[index].value1));
    // Every download has been started by now, so they run side by side and not one after another.
    std::vector<std::shared_ptr<engine::LoadedBundle>> bundles = co_await engine::WhenAll(downloads);
    co_return bundles.back();
}

engine::Task<std::shared_ptr<engine::LoadedBundle>>
AssetBundlesModule::DownloadAssetBundleInternal(std::shared_ptr<AssetBundleReference> reference,
                                                Progress<float> progress)
{
    if (reference->assetBundle != nullptr)
    {
        // Held already: done, as far as the download's progress goes.
        if (progress)
            progress(1.0f);
        co_return reference->assetBundle;
    }
    // LoadOneBundle clears the flag when it fails, so a later request gets a fresh attempt instead
    // of the old failure. The test of the task covers a flag that is set with no task behind it.
    if (!reference->isLoading || !reference->loading.IsValid())
    {
        // Set before the call: a load that fails before its first wait clears the flag at once,
        // and setting it afterwards would leave the failed task looking like a download under way.
        reference->isLoading = true;
        reference->loading = LoadOneBundle(reference, std::move(progress));
    }
    // The download under way, whoever started it: its bundle, or its failure, is every requester's.
    const engine::Task<std::shared_ptr<engine::LoadedBundle>> loading = reference->loading;
    // Waits on the local copy, so a new attempt stored in the reference meanwhile does not change
    // what this request receives.
    co_return co_await loading;
}

engine::Task<std::shared_ptr<engine::LoadedBundle>>
AssetBundlesModule::LoadOneBundle(std::shared_ptr<AssetBundleReference> reference, Progress<float> progress)
{
    std::exception_ptr failure;
    std::shared_ptr<engine::LoadedBundle> bundle;
    try
    {
        const std::string& name = reference->bundleName();
        // Checked before the name is used for the manifest lookup and the download address.
        if (!engine::BundleManifest::IsBundleName(name))
            throw AssetBundleError("The asset bundle reference '" + std::string(reference->Name()) +
                                   "' names the bundle '" + name +
                                   "', which is no bundle name (1 to 64 of A-Z, a-z, 0-9, '_' and '-')");
        const engine::BundleManifest::Entry* expected =
            m_AssetBundleManifest != nullptr ? m_AssetBundleManifest->Find(name) : nullptr;
        // Without a manifest entry there is no digest to compare with, so the download is refused
        // before any transfer starts.
        if (expected == nullptr)
            throw AssetBundleError("The bundle '" + name + "' is not in the asset bundle manifest" +
                                   (m_AssetBundleManifest == nullptr ? " (it is not loaded)" : "") +
                                   ", so a download of it cannot be checked");
        if (m_Http == nullptr || m_Cache == nullptr)
            throw AssetBundleError("The asset bundles module on '" + Owner().Name() + "' was never injected");
        // The base is read at this moment, so a server address set after Init applies to every
        // download started later. For a platform "P" and a bundle "b" the address is the base
        // followed by "P/b".
        const std::string address = GetUrl(*reference) + PlatformFolder() + name;
        auto download = std::make_shared<AssetBudleDownloadOperation>(
            address, *m_Http, AssetBudleDownloadOperation::BundleCheck{*expected, m_Cache.get(), m_Resources});
        co_await download->Download(std::move(progress));
        bundle = download->assetBundle;
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure != nullptr)
    {
        // The checks above throw inside the try block, so they are logged and reset the reference
        // in the same way as a failed transfer.
        ENGINE_LOG_ERROR(Describe(failure));
        reference->isLoading = false;
        std::rethrow_exception(failure);
    }
    // Reached only on success, so a failed attempt never changes the bundle that the reference
    // holds.
    reference->SetLoadedBundle(bundle);
    co_return bundle;
}

engine::Task<std::shared_ptr<AssetBudleDownloadOperation>>
AssetBundlesModule::DownloadAssetBundleInternal(std::string url)
{
    if (m_Http == nullptr)
        throw AssetBundleError("The asset bundles module on '" + Owner().Name() + "' was never injected");
    // Made without a BundleCheck, since the manifest is what supplies the digests and has no entry
    // to be checked against.
    auto download = std::make_shared<AssetBudleDownloadOperation>(std::move(url), *m_Http);
    co_await download->Download();
    co_return download;
}

std::shared_ptr<engine::Asset> AssetBundlesModule::LoadAssetOfType(const std::shared_ptr<engine::LoadedBundle>& bundle,
                                                                   std::string_view assetName,
                                                                   std::string_view expectedType)
{
    if (bundle == nullptr)
        return nullptr;
    if (!bundle->Contains(assetName))
    {
        ENGINE_LOG_WARNING("#AssetBundles# the bundle '", bundle->Name(), "' has no asset ",
                           engine::Resources::Quote(assetName));
        return nullptr;
    }
    // The result is a plain asset; the cast to the wanted type is made by the templates LoadAsset
    // and IBundleModule::AsType, which give null on a mismatch.
    return bundle->LoadAny(assetName, expectedType);
}

const std::string& AssetBundlesModule::GetUrl(const AssetBundleReference& reference) const
{
    // Returns a reference to a member, so a caller that keeps it sees later changes of the
    // address.
    return reference.streamingAsset ? streamingAssetsUrl : m_ServerUrl;
}

std::shared_ptr<engine::LoadedBundle> AssetBundlesModule::GetCachedAsset(std::string_view bundleName) const
{
    std::shared_ptr<engine::LoadedBundle> bundle;
    if (assetBundleDatabase != nullptr)
    {
        try
        {
            // An unknown name throws and the empty handler below swallows it, so it ends like a
            // known bundle that is not held: null and a logged error. No download is started.
            bundle = assetBundleDatabase->GetBundle(bundleName)->assetBundle;
        }
        catch (const AssetBundleError&)
        {
        }
    }
    if (bundle == nullptr)
        ENGINE_LOG_ERROR("Asset bundle not downloaded immediately/cached: ", bundleName);
    return bundle;
}

std::string AssetBundlesModule::PlatformFolder() const
{
    // The slash is added only to a real folder name, so that an empty platform does not put a
    // double slash in the address.
    return platform.empty() ? std::string() : platform + "/";
}

AssetBundleDatabase& AssetBundlesModule::Database() const
{
    // Throws so that callers can use the result unchecked. GetCachedAsset tests the pointer itself
    // because it answers with null instead of failing.
    if (assetBundleDatabase == nullptr)
        throw AssetBundleError("The asset bundles module on '" + Owner().Name() + "' has no asset bundle database");
    return *assetBundleDatabase;
}

} // namespace zentu
