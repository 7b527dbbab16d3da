#pragma once

#include "core/GameManager.h"

#include "engine/async/Task.h"
#include "engine/base/TypeInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{
struct AppSettings;
class BundleCache;
class Injector;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class AssetBundleReference;
class IBundleModule;
class IConfirmationDialog;
class LocalizationModule;

// The scene manager that gets a scene's asset bundles before the scene starts: it points the bundles module at the
// configured asset-bundle server, downloads the bundles to preload one after another (asking the player to retry
// after every failure, for as long as it takes) and then fetches the bundles of its levels. Its scene finishes
// starting only once all of them have arrived. A scene holds one only when its authored data puts one there.
class AssetBundlesManager final : public GameManager
{
    ENGINE_TYPE(AssetBundlesManager)

public:
    std::vector<std::shared_ptr<AssetBundleReference>> preloadAssets; // downloaded in order, each retried
    std::vector<std::shared_ptr<AssetBundleReference>> scenes; // fetched in order, not retried

    static void DeclareFields(engine::FieldTable<AssetBundlesManager>& fields);
    AssetBundlesManager();
    ~AssetBundlesManager() override;

    void InjectDependencies(engine::Injector& injector) override;

    // Fails only when a level's bundle cannot be fetched.
    [[nodiscard]] engine::Task<> Init() override;
    // Shows the one-button error dialog and ends once the player has pressed its button.
    [[nodiscard]] engine::Task<> RetryDialog();

private:
    // dialog: the GUI's confirm dialog when one is bound, else a headless one of the manager's own.
    void Construct(IBundleModule& module, IConfirmationDialog* dialog, LocalizationModule& localization,
                   engine::AppSettings& settings, engine::BundleCache* cache);

    IBundleModule* m_AssetBundlesModule = nullptr; // injected; the core scene's, outlives the manager
    IConfirmationDialog* m_ConfirmDialog = nullptr;
    std::unique_ptr<IConfirmationDialog> m_HeadlessDialog; // when no dialog was bound
    LocalizationModule* m_LocalizationModule = nullptr;
    engine::BundleCache* m_Cache = nullptr; // the engine's cache of bundles, when the module binds one
    std::string m_AssetBundleServerUrl; // the setting, ending in "/"
};

} // namespace zentu
