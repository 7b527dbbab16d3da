#pragma once

#include "core/BaseModule.h"
#include "core/bundles/IBundleModule.h"

#include "engine/base/TypeInfo.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine
{
class Injector;
class Resources;
} // namespace engine

namespace zentu
{

// Stands in for the asset-bundles module while content is authored: the same calls, answered from the content tree
// the bundles are packed from instead of from downloads. A reference's asset loads straight from the game's content
// under its logical path, downloads and level fetches end a frame later having loaded nothing, and every bundle
// counts as on the device. The asset-bundles module binds it in its place when the switch is on; the game never
// turns the switch on.
class SimulationAssetBundleModule final : public BaseModule, public IBundleModule
{
    ENGINE_TYPE(SimulationAssetBundleModule)

public:
    // Off unless authoring (or a test) turned it on; read when the asset-bundles module makes its bindings.
    [[nodiscard]] static bool SimulateAssetBundleInEditor();
    static void SimulateAssetBundleInEditor(bool simulate);

    void InjectDependencies(engine::Injector& injector) override;

    [[nodiscard]] const std::string& serverUrl() const override { return m_ServerUrl; }
    void serverUrl(std::string url) override { m_ServerUrl = std::move(url); }
    // The reference's asset from the content tree, at once; none (logged) when the content has none.
    [[nodiscard]] engine::Task<std::shared_ptr<engine::Asset>>
    LoadAssetAsync(std::shared_ptr<AssetBundleReference> reference, std::string_view expectedType,
                   Progress<DownloadProgress> progress) override;
    using IBundleModule::LoadAssetAsync;
    [[nodiscard]] engine::Task<> DownloadAssetAsync(std::shared_ptr<AssetBundleReference> reference,
                                                    Progress<DownloadProgress> progress) override;
    [[nodiscard]] engine::Task<> LoadSceneAsync(std::shared_ptr<AssetBundleReference> reference, std::string levelName,
                                                Progress<DownloadProgress> progress) override;
    [[nodiscard]] bool IsAssetBundleCached(const AssetBundleReference& reference) const override;

private:
    void Construct(engine::Resources& resources);
    engine::Task<> OneFrame();

    engine::Resources* m_Resources = nullptr; // injected; outlives the module
    std::string m_ServerUrl;
};

} // namespace zentu
