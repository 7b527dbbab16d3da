/*
 * Files object pools under two keys, the exact class of the template's component and a pool name,
 * and routes rents and returns to the matching pool. Pools come from two sources: the list
 * declared as a field, filed when Construct runs, and templates registered later by resource path.
 * The lookup table holds bare pointers, while the field list and the registered list own the
 * pools. Injection has to come first, because it supplies the scene, the resources and the first
 * entries of the table. A key that matches nothing is logged and gives null or no action, not an
 * exception.
 */
#include "core/ZentuPool.h"

#include "core/ContainerPool.h"
#include "core/Scene.h"
#include "core/SceneInstaller.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/TypeRegistry.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace zentu
{

namespace
{

// The pool kinds a scene file may name in a registry's list.
const engine::TypeRegistry<BasicObjectPool>& PoolKinds()
{
    // Built by the lambda on the first call and shared by later ones, so the reference handed out
    // stays valid.
    static const engine::TypeRegistry<BasicObjectPool> kinds = [] {
        engine::TypeRegistry<BasicObjectPool> registry("object pools");
        registry.Register<BasicObjectPool>("BasicObjectPool");
        registry.Register<ContainerPool>("ContainerPool");
        return registry;
    }();
    return kinds;
}

// The first component on the template's root whose class is exactly type: the key the pool is filed under and
// the class its copies are returned as must be the same.
[[nodiscard]] engine::Component* ExactlyOnRoot(const engine::Template& templ, const std::type_info& type)
{
    const engine::GameObject* root = templ.Root();
    if (root == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < root->ComponentCount(); ++i)
    {
        engine::Component& candidate = root->ComponentAt(i);
        // typeid of a reference gives the object's real class, so a component derived from the
        // wanted type is passed over.
        if (typeid(candidate) == type)
            return &candidate;
    }
    return nullptr;
}

} // namespace

void ZentuPool::DeclareFields(engine::FieldTable<ZentuPool>& fields)
{
    fields.Add("pools", &ZentuPool::pools, PoolKinds());
    fields.Add("alienSkinPool", &ZentuPool::alienSkinPool);
}

void ZentuPool::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &ZentuPool::Construct);
}

void ZentuPool::Construct(Scene& scene, engine::Resources* resources)
{
    m_Scene = engine::Handle<Scene>(scene);
    m_Resources = resources;
    // Entries are dropped before filing, so a repeated injection does not report the listed pools
    // as duplicates of themselves.
    m_Pools.clear();
    engine::Container* container = SceneContainer();
    for (const std::unique_ptr<BasicObjectPool>& pool : pools)
    {
        if (pool == nullptr)
            continue;
        pool->Init(Owner(), container);
        const engine::Component* templateComponent = pool->prefab();
        if (templateComponent == nullptr)
        {
            ENGINE_LOG_ERROR("Null prefab in pool");
            continue;
        }
        // The key is the real class of the template component, not its declared type, to match the
        // lookup made when a copy comes back.
        PoolsByName& named = m_Pools[std::type_index(typeid(*templateComponent))];
        // The first pool with a given class and name wins; a later one has been initialised by now
        // but cannot be reached through the table.
        if (named.contains(pool->poolName))
        {
            ENGINE_LOG_ERROR("#POOL# already contains type: ", templateComponent->TypeName(), " and name ",
                             pool->poolName);
            continue;
        }
        named.emplace(pool->poolName, pool.get());
    }
}

void ZentuPool::Return(engine::Component* instance, std::string_view poolName)
{
    Return(instance, poolName, false);
}

void ZentuPool::Return(engine::Component* instance, std::string_view poolName, bool changeParent)
{
    // Null is the one input that throws: without an instance there is no class to look up. A wrong
    // class or name is only logged.
    if (instance == nullptr)
        throw std::invalid_argument("#POOL# nothing to return to the pool '" + std::string(poolName) + "'");
    BasicObjectPool* pool = FindReturnPool(*instance, poolName);
    if (pool == nullptr)
        return;
    // Only a copy the pool takes back moves: a refused one stays where its user put it.
    if (changeParent && pool->IsRented(*instance))
        static_cast<void>(instance->GetTransform().SetParent(&GetTransform(), true));
    // Called for a copy that is not rented as well, leaving the refusal to the pool itself.
    pool->Return(instance);
}

engine::Task<void> ZentuPool::FillAlienSkinPool(const SpawnPoints& spawnPoints, const MissionSetup& missionSetup)
{
    IAlienSkinPool* skins = alienSkinPool.Get();
    Scene* scene = m_Scene.Get();
    if (skins == nullptr || scene == nullptr)
    {
        const std::string reason =
            engine::Concat("#POOL# the pools on '", Owner().Name(), "' cannot fill the alien skin pool: ",
                           skins == nullptr ? "alienSkinPool refers to no alien skin pool" : "they have no scene");
        ENGINE_LOG_ERROR(reason);
        // The failure is logged at once and also travels in the task, so the caller meets it there
        // and not as a throw from this call.
        return engine::Task<void>::FromException(std::make_exception_ptr(std::runtime_error(reason)));
    }
    return skins->FillAlienSkinPool(*scene, spawnPoints, missionSetup);
}

engine::Container* ZentuPool::SceneContainer() const
{
    // Each link may be missing, the scene, its installer or the container; the result is then
    // null, which is passed on to Init as it is.
    const Scene* scene = m_Scene.Get();
    const SceneInstaller* installer = scene != nullptr ? scene->installer.Get() : nullptr;
    return installer != nullptr ? installer->GetContainer() : nullptr;
}

BasicObjectPool* ZentuPool::FindPool(const std::type_info& type, std::string_view typeName,
                                     std::string_view poolName) const
{
    // The class is looked up before the name, so the log tells an unknown class from a known class
    // without a pool of that name.
    const auto typed = m_Pools.find(std::type_index(type));
    if (typed == m_Pools.end())
    {
        ENGINE_LOG_ERROR("#POOL# doesnt contain type: ", typeName);
        return nullptr;
    }
    const auto named = typed->second.find(poolName);
    if (named == typed->second.end())
    {
        ENGINE_LOG_ERROR("#POOL# ", typeName, " doesn't containt name ", poolName);
        return nullptr;
    }
    return named->second;
}

engine::Component* ZentuPool::RentOf(const std::type_info& type, std::string_view typeName, std::string_view poolName)
{
    BasicObjectPool* pool = FindPool(type, typeName, poolName);
    return pool != nullptr ? pool->Rent() : nullptr;
}

BasicObjectPool* ZentuPool::FindReturnPool(const engine::Component& instance, std::string_view poolName) const
{
    // Uses the instance's own class, while renting uses the class the caller asked for; the two
    // meet because pools are filed by exact class.
    const auto typed = m_Pools.find(std::type_index(typeid(instance)));
    if (typed == m_Pools.end())
    {
        ENGINE_LOG_ERROR("#POOL# failed return ", poolName, "(", instance.TypeName(), ") - wrong type");
        return nullptr;
    }
    const auto named = typed->second.find(poolName);
    if (named == typed->second.end())
    {
        ENGINE_LOG_ERROR("#POOL# failed return ", poolName, "(", instance.TypeName(), ") - wrong pool name");
        return nullptr;
    }
    return named->second;
}

bool ZentuPool::RegisterFromResourcesOf(const std::type_info& type, std::string_view typeName, std::string_view path,
                                        int count)
{
    // The path doubles as the pool name. Registering "fx/spark" with count 5 files a pool of that
    // name with preloadCount 5; a second call with 20 for the same class returns true and leaves
    // the 5 as it was.
    const auto typed = m_Pools.find(std::type_index(type));
    if (typed != m_Pools.end() && typed->second.contains(path))
    {
        ENGINE_LOG("#POOL# try register already registered item ", path, "(", typeName, ")");
        return true;
    }
    // Does not return here: the template stays null, so the load failure below is logged too and
    // the result is false.
    if (m_Resources == nullptr)
        ENGINE_LOG_ERROR("#POOL# the pools on '", Owner().Name(), "' have no resources to load templates from");
    const std::shared_ptr<engine::Template> templ =
        m_Resources != nullptr ? m_Resources->Load<engine::Template>(path) : nullptr;
    engine::Component* templateComponent = templ != nullptr ? ExactlyOnRoot(*templ, type) : nullptr;
    if (templateComponent == nullptr)
    {
        ENGINE_LOG_ERROR("#POOL# failed to load prefab ", path, "(", typeName, ")");
        return false;
    }
    auto pool = std::make_unique<BasicObjectPool>(templ, *templateComponent);
    // Name and count are set before Init, and the name must be final before the pool is filed
    // under it.
    pool->poolName = std::string(path);
    pool->preloadCount = count;
    pool->Init(Owner(), SceneContainer());
    // The bare pointer is taken before the move below; moving the unique_ptr leaves the pool at
    // the same address, so the entry stays valid.
    m_Pools[std::type_index(type)].emplace(pool->poolName, pool.get());
    m_RegisteredPools.push_back(std::move(pool));
    return true;
}

} // namespace zentu
