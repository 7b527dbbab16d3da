#pragma once

#include "core/IPool.h"
#include "core/PooledObject.h"

#include "engine/base/Log.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Template.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/serial/FieldTable.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace zentu
{

// A pool of a fixed number of copies of one template, each in a slot of its own, made at once when the pool is
// set up; it grows by one copy at a time only when canGrow. Free slots are taken last freed first. Owned by the
// pooling module, its copies under an object of their own beneath the module's.
template <typename T>
class Pool : public IPool
{
    static_assert(std::is_base_of_v<PooledObject, T>, "a pool holds PooledObject kinds");

public:
    std::shared_ptr<engine::Template> prefab; // its root carries a T
    int size = 0; // copies made when set up; at least 0
    bool canGrow = false;

    static void DeclareFields(engine::FieldTable<Pool>& fields)
    {
        fields.Add("prefab", &Pool::prefab);
        fields.Add("size", &Pool::size).AtLeast(0);
        fields.Add("canGrow", &Pool::canGrow);
    }

    Pool() = default;
    ~Pool() override = default;
    // Its slots hold its own copies: a copy of the pool would hand them out twice.
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Makes the pool's object "<template name> Pool" under module's and size inactive copies at the origin under
    // it, every slot free. Without a template that has a T on its root, logs an error and does nothing more.
    void Init(engine::Component& module);
    // The copy of the last freed slot, activated; with none free, one more copy when canGrow, else none (an
    // error logged).
    [[nodiscard]] T* GetObject();
    // Deactivates a copy that is out, puts it back under the pool's object and frees its slot. A copy that is in
    // the pool already, or not from it, is refused with an error.
    void ReleaseObject(PooledObject& pooledObject) override;

private:
    [[nodiscard]] std::string PrefabName() const;
    [[nodiscard]] std::optional<std::size_t> PrefabIndex() const;
    // A new inactive copy given the slot; null when none can be made.
    T* MakeCopy(std::size_t slot);
    void PushFree(int slot);
    [[nodiscard]] T* HandOut(T& object);

    std::vector<engine::Handle<T>> m_Objects; // by slot
    std::vector<int> m_FreeObjectIndices; // a stack, its top at m_LastFreeObjectIndex
    int m_LastFreeObjectIndex = -1;
    engine::Handle<engine::GameObject> m_Transform;
    std::vector<bool> m_IsFree; // by slot: on the free stack
};

template <typename T>
void Pool<T>::Init(engine::Component& module)
{
    if (!PrefabIndex())
    {
        ENGINE_LOG_ERROR("Prefab not set for Pool<", T::StaticTypeName, ">!");
        return;
    }
    m_Transform = engine::Handle<engine::GameObject>(module.Owner().CreateChild(PrefabName() + " Pool"));
    m_Objects.assign(static_cast<std::size_t>(size), engine::Handle<T>());
    m_IsFree.assign(static_cast<std::size_t>(size), false);
    m_FreeObjectIndices.clear();
    m_LastFreeObjectIndex = -1;
    for (int slot = 0; slot < size; ++slot)
    {
        if (MakeCopy(static_cast<std::size_t>(slot)) != nullptr)
            PushFree(slot);
    }
    for (const engine::Handle<T>& object : m_Objects)
    {
        if (T* made = object.Get())
            made->OnCreatedInPool();
    }
}

template <typename T>
T* Pool<T>::GetObject()
{
    while (m_LastFreeObjectIndex >= 0)
    {
        const int slot = m_FreeObjectIndices[static_cast<std::size_t>(m_LastFreeObjectIndex--)];
        m_IsFree[static_cast<std::size_t>(slot)] = false;
        if (T* object = m_Objects[static_cast<std::size_t>(slot)].Get())
            return HandOut(*object);
        // Destroyed from outside: the slot gets a new copy.
        if (T* replacement = MakeCopy(static_cast<std::size_t>(slot)))
        {
            replacement->OnCreatedInPool();
            return HandOut(*replacement);
        }
    }
    if (!canGrow || !m_Transform)
    {
        ENGINE_LOG_ERROR("Pool '", PrefabName(), "' error: Not enough objects in pool!");
        return nullptr;
    }
    const std::size_t slot = m_Objects.size();
    m_Objects.emplace_back();
    m_IsFree.push_back(false);
    T* grown = MakeCopy(slot);
    if (grown == nullptr)
        return nullptr;
    grown->OnCreatedInPool();
    return HandOut(*grown);
}

template <typename T>
void Pool<T>::ReleaseObject(PooledObject& pooledObject)
{
    const int slot = pooledObject.indexInPool;
    const bool fromHere = pooledObject.pool == this && slot >= 0 && static_cast<std::size_t>(slot) < m_Objects.size() &&
                          m_Objects[static_cast<std::size_t>(slot)].Get() == &pooledObject;
    if (!fromHere || m_IsFree[static_cast<std::size_t>(slot)])
    {
        // Freed twice, the slot would be handed to two users.
        ENGINE_LOG_ERROR("Pool '", PrefabName(), "' error: '", pooledObject.Owner().Name(), "' ",
                         fromHere ? "is in the pool already" : "is not from this pool");
        return;
    }
    pooledObject.Owner().SetActive(false);
    if (engine::GameObject* holder = m_Transform.Get())
        static_cast<void>(pooledObject.GetTransform().SetParent(&holder->GetTransform()));
    PushFree(slot);
    pooledObject.OnReleased();
}

template <typename T>
std::string Pool<T>::PrefabName() const
{
    const engine::GameObject* root = prefab != nullptr ? prefab->Root() : nullptr;
    return root != nullptr ? root->Name() : std::string();
}

template <typename T>
std::optional<std::size_t> Pool<T>::PrefabIndex() const
{
    const engine::GameObject* root = prefab != nullptr ? prefab->Root() : nullptr;
    if (root == nullptr)
        return std::nullopt;
    for (std::size_t i = 0; i < root->ComponentCount(); ++i)
    {
        if (dynamic_cast<const T*>(&root->ComponentAt(i)) != nullptr)
            return i;
    }
    return std::nullopt;
}

template <typename T>
T* Pool<T>::MakeCopy(std::size_t slot)
{
    const std::optional<std::size_t> index = PrefabIndex();
    engine::GameObject* holder = m_Transform.Get();
    if (!index || holder == nullptr)
        return nullptr;
    engine::InstanceOptions options;
    options.position = glm::vec3(0.0f);
    options.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    options.inactive = true;
    engine::GameObject* copy = engine::Instantiate(*prefab, *holder, options);
    if (copy == nullptr)
        return nullptr;
    T* object = *index < copy->ComponentCount() ? dynamic_cast<T*>(&copy->ComponentAt(*index)) : nullptr;
    if (object == nullptr)
    {
        copy->Destroy();
        return nullptr;
    }
    object->Init(*this, static_cast<int>(slot));
    m_Objects[slot] = engine::Handle<T>(*object);
    return object;
}

template <typename T>
void Pool<T>::PushFree(int slot)
{
    const auto top = static_cast<std::size_t>(++m_LastFreeObjectIndex);
    if (top == m_FreeObjectIndices.size())
        m_FreeObjectIndices.push_back(slot);
    else
        m_FreeObjectIndices[top] = slot;
    m_IsFree[static_cast<std::size_t>(slot)] = true;
}

template <typename T>
T* Pool<T>::HandOut(T& object)
{
    object.Owner().SetActive(true);
    object.OnInstantiated();
    return &object;
}

} // namespace zentu
