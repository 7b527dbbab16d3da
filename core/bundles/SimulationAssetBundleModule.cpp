/*
 * Answers the bundle calls from the game's content: a load goes to the injected resources at once
 * and comes back as a finished task, while downloads and scene fetches share one coroutine that
 * only waits a frame. InjectDependencies has to run before the first load, because Construct sets
 * the pointer a load needs; the other calls work without it. The switch is one flag for the whole
 * process, not tied to an instance.
 */
#include "core/bundles/SimulationAssetBundleModule.h"

#include "core/bundles/AssetBundleError.h"
#include "core/bundles/AssetBundleReference.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/di/Injector.h"

namespace zentu
{

namespace
{

bool g_Simulate = false;

} // namespace

bool SimulationAssetBundleModule::SimulateAssetBundleInEditor()
{
    return g_Simulate;
}

void SimulationAssetBundleModule::SimulateAssetBundleInEditor(bool simulate)
{
    g_Simulate = simulate;
}

void SimulationAssetBundleModule::InjectDependencies(engine::Injector& injector)
{
    BaseModule::InjectDependencies(injector);
    injector.Call(*this, &SimulationAssetBundleModule::Construct);
}

void SimulationAssetBundleModule::Construct(engine::Resources& resources)
{
    m_Resources = &resources;
}

engine::Task<std::shared_ptr<engine::Asset>>
SimulationAssetBundleModule::LoadAssetAsync(std::shared_ptr<AssetBundleReference> reference,
                                            std::string_view expectedType, Progress<DownloadProgress> progress)
{
    (void)progress;
    // A missing injection is reported through the returned task instead of being thrown here, so
    // the caller meets it where it awaits the load.
    if (m_Resources == nullptr)
        return engine::Task<std::shared_ptr<engine::Asset>>::FromException(std::make_exception_ptr(
            AssetBundleError("The asset bundle simulation on '" + Owner().Name() + "' was never injected")));
    ENGINE_LOG("#AssetBundles# Loading ", reference->assetName(), " from ", reference->bundleName(),
               " bundle (simulated from the content)");
    // LoadAny has already run when the task is made, since this method is no coroutine; an
    // exception out of it would leave this call directly.
    return engine::FromResult(m_Resources->LoadAny(reference->assetName(), expectedType));
}

engine::Task<> SimulationAssetBundleModule::DownloadAssetAsync(std::shared_ptr<AssetBundleReference> reference,
                                                               Progress<DownloadProgress> progress)
{
    (void)reference;
    (void)progress;
    return OneFrame();
}

engine::Task<> SimulationAssetBundleModule::LoadSceneAsync(std::shared_ptr<AssetBundleReference> reference,
                                                           std::string levelName, Progress<DownloadProgress> progress)
{
    (void)reference;
    (void)levelName;
    (void)progress;
    return OneFrame();
}

bool SimulationAssetBundleModule::IsAssetBundleCached(const AssetBundleReference& reference) const
{
    (void)reference;
    // Holds for unknown bundle names too, as the reference is never looked at.
    return true;
}

engine::Task<> SimulationAssetBundleModule::OneFrame()
{
    co_await engine::NextFrame();
}

} // namespace zentu
