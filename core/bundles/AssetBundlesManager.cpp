/*
 * Fetches the authored preload bundles and then the level bundles, one at a time. Injection has to
 * come before Init, because Construct supplies the module, dialog, texts, server address and cache
 * that the loading uses. A failed preload download runs RetryDialog, which waits for the button
 * before the next attempt; levels are requested without a retry.
 */
#include "core/bundles/AssetBundlesManager.h"

#include "core/HeadlessConfirmationDialog.h"
#include "core/IConfirmationDialog.h"
#include "core/LocalizationModule.h"
#include "core/bundles/AssetBundleReference.h"
#include "core/bundles/IBundleModule.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/bundle/BundleCache.h"
#include "engine/content/AppSettings.h"
#include "engine/di/Injector.h"
#include "engine/serial/FieldTable.h"

namespace zentu
{

AssetBundlesManager::AssetBundlesManager() = default;
// Defined here, where HeadlessConfirmationDialog is a complete type, as deleting the owned dialog
// requires.
AssetBundlesManager::~AssetBundlesManager() = default;

void AssetBundlesManager::DeclareFields(engine::FieldTable<AssetBundlesManager>& fields)
{
    fields.Add("preloadAssets", &AssetBundlesManager::preloadAssets);
    fields.Add("scenes", &AssetBundlesManager::scenes);
}

void AssetBundlesManager::InjectDependencies(engine::Injector& injector)
{
    // The base goes first: Construct may read m_EventAggregator, which is not among its arguments
    // and must be set by then.
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &AssetBundlesManager::Construct);
}

void AssetBundlesManager::Construct(IBundleModule& module, IConfirmationDialog* dialog,
                                    LocalizationModule& localization, engine::AppSettings& settings,
                                    engine::BundleCache* cache)
{
    m_AssetBundlesModule = &module;
    m_LocalizationModule = &localization;
    m_AssetBundleServerUrl = settings.assetBundleServerUrl;
    m_Cache = cache;
    // Without a bound dialog the manager makes and owns a headless one, so RetryDialog can use
    // m_ConfirmDialog without a null test.
    if (dialog == nullptr)
    {
        m_HeadlessDialog = std::make_unique<HeadlessConfirmationDialog>(*m_EventAggregator);
        dialog = m_HeadlessDialog.get();
    }
    m_ConfirmDialog = dialog;
}

engine::Task<> AssetBundlesManager::Init()
{
    // Ends the task normally, so an awaiting caller carries on and the log is the only sign.
    if (m_AssetBundlesModule == nullptr)
    {
        ENGINE_LOG_ERROR("#AssetBundles# the manager on '", Owner().Name(), "' was never injected: it loads nothing");
        co_return;
    }
    // The address is set and the cache cleared before the first request, so that no request runs
    // against the old address and no bundle fetched below is cleared away.
    m_AssetBundlesModule->serverUrl(m_AssetBundleServerUrl);
    if (m_Cache != nullptr)
        m_Cache->Clear();
    // Copies: the lists are authored and stay as they are, but a wait is no place to hold on to an element.
    const std::vector<std::shared_ptr<AssetBundleReference>> preload = preloadAssets;
    const std::vector<std::shared_ptr<AssetBundleReference>> levels = scenes;
    for (const std::shared_ptr<AssetBundleReference>& reference : preload)
    {
        if (reference == nullptr)
            continue;
        const Progress<DownloadProgress> progress = [](const DownloadProgress& download) {
            ENGINE_LOG("Download progress", download.progress, "totalSize:", download.totalSize);
        };
        // Download retries without limit, so a bundle that keeps failing holds up the ones after
        // it. The retry closure captures a plain this, so the manager must stay alive until the
        // wait ends.
        co_await reference->Download([this] { return RetryDialog(); }, progress);
    }
    for (const std::shared_ptr<AssetBundleReference>& reference : levels)
    {
        // A failure here is thrown out of Init, and the remaining levels are not requested.
        if (reference != nullptr)
            co_await reference->LoadScene();
    }
}

engine::Task<> AssetBundlesManager::RetryDialog()
{
    // Shared with the dialog, which may keep its callback after this wait ended.
    auto pressed = std::make_shared<bool>(false);
    // The flag exists before the dialog is shown, so an answer given during this very call is
    // still seen by the wait below.
    m_ConfirmDialog->ShowOneButton({m_LocalizationModule->Localize("ID_Error"),
                                    m_LocalizationModule->Localize("ID_DownloadingProblem"),
                                    m_LocalizationModule->Localize("ID_Ok"), [pressed] { *pressed = true; }});
    // A named awaiter: GCC 12 mishandles closures with owning captures in a co_await's temporaries.
    auto buttonPressed = engine::WaitUntil([flag = pressed.get()] { return *flag; });
    // The awaiter holds a raw pointer to the flag; the local pressed keeps the flag alive for the
    // whole wait.
    co_await buttonPressed;
}

} // namespace zentu
