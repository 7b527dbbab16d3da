#pragma once

#include "core/BasicObjectPool.h"
#include "core/IAlienSkinPool.h"

#include "engine/async/Task.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine
{
class Injector;
class Resources;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class MissionSetup;
class Scene;
class SpawnPoints;

// The game scene's pools, by the exact class of the pooled component and then by pool name: the mission, the
// aliens and the weapons rent and return through it. Bound in the game scene's context; its pools live as long as
// it does, their copies under its object. Every refusal is a "#POOL#" error and a result of none (or false).
class ZentuPool final : public engine::Component
{
    ENGINE_TYPE(ZentuPool)

public:
    // BasicObjectPool and ContainerPool entries; filed under their prefab's class and their name when injected.
    std::vector<std::unique_ptr<BasicObjectPool>> pools;
    engine::Handle<IAlienSkinPool> alienSkinPool;

    static void DeclareFields(engine::FieldTable<ZentuPool>& fields);
    void InjectDependencies(engine::Injector& injector) override;

    // A copy from the pool of exactly T with that name (none is the empty name); none when there is no such pool
    // (an error logged) or a size-limited one is exhausted.
    template <typename T>
    [[nodiscard]] T* Rent(std::string_view poolName = {})
    {
        return static_cast<T*>(RentOf(typeid(T), T::StaticTypeName, poolName));
    }
    // The component that pool's copies are made of; none (an error logged) when there is no such pool.
    template <typename T>
    [[nodiscard]] const T* GetPrefab(std::string_view poolName = {}) const
    {
        const BasicObjectPool* pool = FindPool(typeid(T), T::StaticTypeName, poolName);
        return pool != nullptr ? static_cast<const T*>(pool->prefab()) : nullptr;
    }
    // Gives a copy back to the pool of its own exact class and that name. A copy that finds no pool is left as it
    // is (an error logged). Throws std::invalid_argument for none.
    void Return(engine::Component* instance, std::string_view poolName = {});
    // The same; with changeParent, a copy that its pool takes back first goes back under the registry's object,
    // keeping its world pose.
    void Return(engine::Component* instance, std::string_view poolName, bool changeParent);
    // Makes an unlimited pool named path of the template at path, whose root has a component of exactly T, and
    // preloads count copies. True when the pool exists afterwards (made now or before); false, an error logged,
    // when the template cannot be loaded or has no T on its root.
    template <typename T>
    [[nodiscard]] bool RegisterFromResources(std::string_view path, int count)
    {
        return RegisterFromResourcesOf(typeid(T), T::StaticTypeName, path, count);
    }
    // Has the alien skin pool pool the skins the mission can spawn, and finishes as that does. Fails at once (an
    // error logged) when the registry has no alien skin pool or no scene. The arguments must outlive the task.
    [[nodiscard]] engine::Task<void> FillAlienSkinPool(const SpawnPoints& spawnPoints,
                                                       const MissionSetup& missionSetup);

private:
    // By name, without making a text of the name for the lookup.
    using PoolsByName = std::map<std::string, BasicObjectPool*, std::less<>>;

    void Construct(Scene& scene, engine::Resources* resources);
    [[nodiscard]] engine::Container* SceneContainer() const;
    [[nodiscard]] BasicObjectPool* FindPool(const std::type_info& type, std::string_view typeName,
                                            std::string_view poolName) const;
    [[nodiscard]] engine::Component* RentOf(const std::type_info& type, std::string_view typeName,
                                            std::string_view poolName);
    [[nodiscard]] BasicObjectPool* FindReturnPool(const engine::Component& instance, std::string_view poolName) const;
    [[nodiscard]] bool RegisterFromResourcesOf(const std::type_info& type, std::string_view typeName,
                                               std::string_view path, int count);

    engine::Resources* m_Resources = nullptr; // injected when bound; outlives every scene
    engine::Handle<Scene> m_Scene;
    std::unordered_map<std::type_index, PoolsByName> m_Pools;
    // The pools registered from resources, which the authored list does not hold.
    std::vector<std::unique_ptr<BasicObjectPool>> m_RegisteredPools;
};

} // namespace zentu
