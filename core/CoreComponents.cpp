/*
 * Tells the component registry and the resources which concrete classes of the core they can work
 * with, one template call per class. Core, SceneLoader and ZentuCoreManager are not in the list;
 * the installers put them on their objects in code.
 */
#include "core/CoreComponents.h"

#include "core/CoreManager.h"
#include "core/GameInstaller.h"
#include "core/GameManagerInstaller.h"
#include "core/LocalizationModule.h"
#include "core/ModuleManager.h"
#include "core/PersistenceModule.h"
#include "core/PoolingModule.h"
#include "core/Scene.h"
#include "core/SceneInstaller.h"
#include "core/ZentuCoreGameManager.h"
#include "core/ZentuPool.h"
#include "core/bundles/AssetBundleDatabase.h"
#include "core/bundles/AssetBundleReference.h"
#include "core/bundles/AssetBundlesManager.h"
#include "core/bundles/AssetBundlesModule.h"
#include "core/configurations/ConfigurationsData.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/server/ServerModule.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/DataAsset.h"

namespace zentu
{

// A further core component that scene or template files are to name gets its line here; the class
// is the template argument, so its header is included above.
void RegisterCoreComponents(engine::ComponentRegistry& registry)
{
    registry.Register<Scene>();
    registry.Register<SceneInstaller>();
    registry.Register<CoreManager>();
    registry.Register<ModuleManager>();
    registry.Register<GameManagerInstaller>();
    registry.Register<GameInstaller>();
    registry.Register<ZentuCoreGameManager>();
    registry.Register<ServerModule>();
    registry.Register<ConfigurationsModule>();
    registry.Register<PersistenceModule>();
    registry.Register<LocalizationModule>();
    registry.Register<PoolingModule>();
    registry.Register<ZentuPool>();
    registry.Register<AssetBundlesModule>();
    registry.Register<AssetBundlesManager>();
}

// These are data classes read through the resources, not components, so they are registered apart
// from the list above.
void RegisterCoreAssets(engine::Resources& resources)
{
    engine::RegisterDataAsset<ConfigurationsData>(resources);
    engine::RegisterDataAsset<AssetBundleReference>(resources);
    engine::RegisterDataAsset<AssetBundleDatabase>(resources);
}

} // namespace zentu
