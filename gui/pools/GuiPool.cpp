/*
 * Finds the pool for an item by the exact class of its component and rents, returns or looks up
 * templates through it. Injection runs Construct, which starts each listed pool and fills m_Pools;
 * until then every lookup misses. The map holds plain pointers into pools, so that list must keep
 * its pools for as long as the map is used.
 */
#include "gui/pools/GuiPool.h"

#include "core/Scene.h"
#include "core/SceneInstaller.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/TypeRegistry.h"

#include <stdexcept>

namespace zentu
{

namespace
{

// The pool kinds a scene file may name in a menu's list.
const engine::TypeRegistry<BasicGuiPool>& GuiPoolKinds()
{
    // Built on the first call and then shared; a further pool kind has to be registered here
    // before a list can name it.
    static const engine::TypeRegistry<BasicGuiPool> kinds = [] {
        engine::TypeRegistry<BasicGuiPool> registry("GUI pools");
        registry.Register<BasicGuiPool>("BasicGuiPool");
        return registry;
    }();
    return kinds;
}

} // namespace

void GuiPool::DeclareFields(engine::FieldTable<GuiPool>& fields)
{
    fields.Add("pools", &GuiPool::pools, GuiPoolKinds());
}

void GuiPool::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &GuiPool::Construct);
}

void GuiPool::Construct(Scene& scene)
{
    // Emptied first, so that a repeated injection does not take its own earlier entries for
    // duplicates.
    m_Pools.clear();
    engine::Container* container = SceneContainer(scene);
    for (const std::unique_ptr<BasicGuiPool>& pool : pools)
    {
        if (pool == nullptr)
            continue;
        // Init comes before the template check, so a pool without a template is started too but
        // never enters the map.
        pool->Init(Owner(), container);
        const engine::Component* templateComponent = pool->prefab();
        if (templateComponent == nullptr)
        {
            ENGINE_LOG_ERROR("#GuiPool# pool '", pool->poolName, "' on '", Owner().Name(),
                             "' has no template component, so it hands out nothing");
            continue;
        }
        // The first pool of a class serves; a later one's preloaded items are never handed out.
        if (!m_Pools.try_emplace(std::type_index(typeid(*templateComponent)), pool.get()).second)
            ENGINE_LOG_ERROR("#GuiPool# already contains type: ", templateComponent->TypeName());
    }
}

// Gives null when the scene has no installer, and Construct passes that on to Init.
engine::Container* GuiPool::SceneContainer(const Scene& scene)
{
    const SceneInstaller* installer = scene.installer.Get();
    return installer != nullptr ? installer->GetContainer() : nullptr;
}

BasicGuiPool* GuiPool::Find(const std::type_info& type, std::string_view typeName) const
{
    const auto found = m_Pools.find(std::type_index(type));
    if (found != m_Pools.end())
        return found->second;
    ENGINE_LOG_ERROR("#GuiPool# doesnt contain type: ", typeName);
    return nullptr;
}

// A missing pool has been logged by Find, while a pool that gives no item returns null without a
// message from here. The parent is set before activation, so callbacks run on activation already
// see the item in its place.
engine::Component* GuiPool::RentOf(const std::type_info& type, std::string_view typeName, engine::Transform* parent)
{
    BasicGuiPool* pool = Find(type, typeName);
    if (pool == nullptr)
        return nullptr;
    engine::Component* item = pool->Rent();
    if (item == nullptr)
        return nullptr;
    if (parent != nullptr)
        static_cast<void>(item->GetTransform().SetParent(parent, true));
    item->Owner().SetActive(true);
    return item;
}

void GuiPool::Return(engine::Component* item)
{
    if (item == nullptr)
        throw std::invalid_argument("#GuiPool# nothing to return to the pools on '" + Owner().Name() + "'");
    // typeid looks at the object itself, not at the pointer's declared type, so an item passed as
    // a plain Component still finds its pool.
    const auto found = m_Pools.find(std::type_index(typeid(*item)));
    if (found == m_Pools.end())
        return;
    found->second->Return(item);
}

const engine::Component* GuiPool::PrefabOf(const std::type_info& type, std::string_view typeName) const
{
    const BasicGuiPool* pool = Find(type, typeName);
    return pool != nullptr ? pool->prefab() : nullptr;
}

} // namespace zentu
