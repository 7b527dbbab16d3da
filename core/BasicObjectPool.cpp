/*
 * Hands out and takes back copies of one prefab component, adding a size limit and a parent object
 * to the queueing of ComponentPool. Init has to come before the first Rent: it sets the parent and
 * resolves the prefab, without which MakeCopy logs an error and gives null. Rent and preloading in
 * the base both call CreateInstance, which leads to MakeCopy. m_ActiveObjects counts the copies
 * that are out and changes only in Init, Rent and Return.
 */
#include "core/BasicObjectPool.h"

#include "core/IPooledObject.h"

#include "engine/base/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Template.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace zentu
{

namespace
{

// Compares addresses, so two components of the same class on one object are told apart.
[[nodiscard]] std::optional<std::size_t> IndexOn(const engine::GameObject& object, const engine::Component& component)
{
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
    {
        if (&object.ComponentAt(i) == &component)
            return i;
    }
    return std::nullopt;
}

// The copy's component in the prefab's place: same object, same index, same class. A looser match could hand
// out a sibling of another kind.
[[nodiscard]] engine::Component* Counterpart(const engine::Component& prefab, const engine::GameObject& copy)
{
    const std::optional<std::size_t> index = IndexOn(prefab.Owner(), prefab);
    if (!index || *index >= copy.ComponentCount())
        return nullptr;
    engine::Component& candidate = copy.ComponentAt(*index);
    // typeid of a reference gives the dynamic class, so a derived class in that place is refused
    // as well.
    return typeid(candidate) == typeid(prefab) ? &candidate : nullptr;
}

} // namespace

void BasicObjectPool::Prefab::DeclareFields(engine::FieldTable<Prefab>& fields)
{
    fields.Add("template", &Prefab::prefabTemplate);
    fields.Add("component", &Prefab::component);
}

void BasicObjectPool::DeclareFields(engine::FieldTable<BasicObjectPool>& fields)
{
    fields.Add("m_Prefab", &BasicObjectPool::m_Prefab);
    fields.Add("poolName", &BasicObjectPool::poolName);
    fields.Add("preloadCount", &BasicObjectPool::preloadCount).AtLeast(0);
    fields.Add("limitedSize", &BasicObjectPool::limitedSize);
    fields.Add("maximalPoolSize", &BasicObjectPool::maximalPoolSize).AtLeast(0);
}

BasicObjectPool::BasicObjectPool() = default;

BasicObjectPool::BasicObjectPool(std::shared_ptr<engine::Template> templ, engine::Component& prefab)
    : m_PrefabComponent(prefab)
{
    // Read before the move below, which leaves templ empty.
    if (templ != nullptr)
        m_PrefabTypes = &templ->ComponentTypes();
    m_Prefab.prefabTemplate = std::move(templ);
    m_Prefab.component = std::string(prefab.TypeName());
}

BasicObjectPool::BasicObjectPool(engine::Component& prefab, const engine::ComponentRegistry& types)
{
    SetPrefab(prefab, types);
}

BasicObjectPool::~BasicObjectPool() = default;

void BasicObjectPool::Init(engine::GameObject& parent, engine::Container* container)
{
    m_ActiveObjects = 0;
    createdInstances = 0;
    m_Parent = engine::Handle<engine::GameObject>(parent);
    m_Container = container;
    // Has to precede the prefab test: an authored pool has no prefab until this finds it.
    ResolvePrefab();
    if (preloadCount <= 0 || prefab() == nullptr)
        return;
    // With preloadCount 10 and maximalPoolSize 4, a limited pool preloads 4 and an unlimited one
    // 10.
    const int count = limitedSize ? std::min(preloadCount, maximalPoolSize) : preloadCount;
    static_cast<void>(Preload(parent, count));
}

engine::Component* BasicObjectPool::Rent()
{
    if (limitedSize && m_ActiveObjects >= maximalPoolSize)
    {
        // Only here: a copy lost while out would otherwise hold its place for good, and below the limit its place
        // is not needed.
        m_ActiveObjects -= ForgetLostRented();
        // With a limit of 3 and 3 counted out, one freed copy brings the count to 2 and the rent
        // goes on; with none freed it stays at 3 and the caller gets null.
        if (m_ActiveObjects >= maximalPoolSize)
            return nullptr;
    }
    engine::Component* instance = ComponentPool::Rent();
    if (instance != nullptr)
        ++m_ActiveObjects;
    return instance;
}

// The base makes the same check but reports nothing back, so it is repeated here: m_ActiveObjects
// may drop only for a return that will be accepted.
void BasicObjectPool::Return(engine::Component* instance)
{
    if (instance == nullptr)
        throw std::invalid_argument("Pool '" + poolName + "' was given no instance to take back");
    // Queued twice, one copy would be handed to two users.
    if (!IsRented(*instance))
    {
        ENGINE_LOG_ERROR("#POOL# failed return ", poolName, "(", instance->TypeName(), ") - ",
                         Owns(*instance) ? "not rented" : "not made by this pool");
        return;
    }
    --m_ActiveObjects;
    ComponentPool::Return(instance);
}

engine::Component* BasicObjectPool::CreateInstance()
{
    return MakeCopy({});
}

engine::Component* BasicObjectPool::MakeCopy(const engine::InstanceOptions& options)
{
    engine::Component* source = prefab();
    engine::GameObject* parent = m_Parent.Get();
    if (source == nullptr || parent == nullptr || m_PrefabTypes == nullptr)
    {
        ENGINE_LOG_ERROR("#POOL# pool '", poolName, "' cannot make an instance: ",
                         source == nullptr ? "it has no prefab" : "it has no parent object (not initialised, or gone)");
        return nullptr;
    }
    // Counted before the clone is made, so a failed copy uses up its number and the next name
    // skips it.
    ++createdInstances;
    const engine::GameObject& original = source->Owner();
    engine::GameObject* copy = engine::Clone(original, *parent, *m_PrefabTypes, options);
    if (copy == nullptr)
        return nullptr;
    copy->SetName(engine::Concat(original.Name(), " ", createdInstances));
    engine::Component* instance = Counterpart(*source, *copy);
    if (instance == nullptr)
    {
        ENGINE_LOG_ERROR("#POOL# pool '", poolName, "': the copy '", copy->Name(), "' has no ", source->TypeName(),
                         " in the prefab's place, so it is destroyed");
        // The clone already exists under the parent, so returning null alone would leave it there.
        copy->Destroy();
        return nullptr;
    }
    // The aliasing constructor points at this pool but shares ownership with Self(), so no
    // separate owner arises that would delete the pool.
    if (auto* pooled = dynamic_cast<IPooledObject*>(instance))
        pooled->SetPool(std::shared_ptr<BasicObjectPool>(Self(), this));
    return instance;
}

void BasicObjectPool::SetPrefab(engine::Component& prefab, const engine::ComponentRegistry& types)
{
    m_PrefabComponent = engine::Handle<engine::Component>(prefab);
    m_PrefabTypes = &types;
    // Without a template ResolvePrefab has nothing to fall back on, so once the original is gone
    // prefab() stays null until another is set.
    m_Prefab.prefabTemplate = nullptr;
    m_Prefab.component = std::string(prefab.TypeName());
}

// Turns the authored template and type name into a handle and its component registry. A handle
// that is still live is kept, so a repeated Init does no new search. The first component on the
// root with the exact type name wins, and a miss leaves the handle null.
void BasicObjectPool::ResolvePrefab()
{
    if (m_PrefabComponent.Get() != nullptr)
        return;
    const engine::Template* templ = m_Prefab.prefabTemplate.get();
    if (templ == nullptr)
        return;
    const engine::GameObject* root = templ->Root();
    if (root == nullptr)
    {
        ENGINE_LOG_ERROR("#POOL# pool '", poolName, "': template '", templ->Path(),
                         "' is gone with the world that held it; the pool makes nothing");
        return;
    }
    for (std::size_t i = 0; i < root->ComponentCount(); ++i)
    {
        engine::Component& candidate = root->ComponentAt(i);
        if (candidate.TypeName() == m_Prefab.component)
        {
            m_PrefabComponent = engine::Handle<engine::Component>(candidate);
            m_PrefabTypes = &templ->ComponentTypes();
            return;
        }
    }
    ENGINE_LOG_WARNING("#POOL# pool '", poolName, "': template '", templ->Path(), "' has no component '",
                       m_Prefab.component, "' on its root; the pool makes nothing");
}

} // namespace zentu
