#pragma once

#include "gui/brindlecove/IPoolItem.h"

#include "engine/base/TypeInfo.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace zentu::Brindlecove
{

// What BindPool hands a pool of one item type: the name of the object that holds its items, and how many it makes.
struct PoolSettings
{
    std::string containerName = "Pool";
    int poolSize = 4;
};

// A fixed set of items made through the container, recycled oldest first: Create always succeeds, taking back the
// item handed out longest ago when none is free, so at most the pool's size are live. Items are never handed back
// early. Owns its items; they live under one object of the pool's scene, named after the pool, until Dispose.
template <typename T>
class Pool
{
    static_assert(std::is_base_of_v<IPoolItem, T>, "a pool recycles pool items");

public:
    Pool() = default;
    virtual ~Pool() { Dispose(); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // The container making the pool's items, the scene its object goes in, and the settings BindPool gave it (the
    // defaults without).
    void InjectDependencies(engine::Injector& injector) { injector.Call(*this, &Pool::Construct); }

    // Makes the pool's object and its items, each at rest under it. Once; the pool is empty before.
    virtual void Initialize()
    {
        if (m_initialized || m_disposed)
            return;
        m_initialized = true;
        const std::size_t size = m_poolSize > 0 ? static_cast<std::size_t>(m_poolSize) : 0;
        m_itor.reserve(size);
        m_poolContainer = engine::Handle<engine::GameObject>(
            &m_container->CreateObject(*m_scene, m_poolContainerName, [](engine::GameObject&) {}));
        for (std::size_t i = 0; i < size; ++i)
        {
            std::unique_ptr<T> item = m_container->Create<T>();
            if (item == nullptr)
                throw std::logic_error("a Brindlecove pool's item type has no transient binding in its context");
            if (engine::Transform* transform = item->Transform())
                transform->SetParent(&m_poolContainer.Get()->GetTransform(), false);
            item->OnDestroy();
            m_items.push_back(item.get());
            m_itor.push_back(std::move(item));
        }
    }

    // A free item, Initialise'd and marked in use; when none is free, the one in use longest is taken back first
    // (OnDestroy) and handed out again. Null before Initialize, after Dispose and for a pool of no items.
    virtual T* Create()
    {
        if (m_disposed || m_itor.empty())
            return nullptr;
        if (m_items.empty())
        {
            T* oldest = m_usedItems.front();
            m_usedItems.pop_front();
            oldest->OnDestroy();
            m_items.push_back(oldest);
        }
        T* item = m_items.front();
        m_items.pop_front();
        item->Initialise();
        m_usedItems.push_back(item);
        return item;
    }

    // Ends the pool once: every item's OnDestroy, then the items and the pool's object go. Later calls do nothing.
    virtual void Dispose()
    {
        if (m_disposed)
            return;
        m_disposed = true;
        m_items.clear();
        m_usedItems.clear();
        for (const std::unique_ptr<T>& item : m_itor)
            item->OnDestroy();
        m_itor.clear();
        if (engine::GameObject* holder = m_poolContainer.Get())
            holder->Destroy();
        m_poolContainer = {};
    }

    // Every item, in the order they were made.
    [[nodiscard]] std::size_t Count() const { return m_itor.size(); }
    [[nodiscard]] T& operator[](std::size_t index) const { return *m_itor.at(index); }
    [[nodiscard]] auto begin() const { return Items{m_itor.begin()}; }
    [[nodiscard]] auto end() const { return Items{m_itor.end()}; }

    // The object holding the items; null before Initialize and after Dispose.
    [[nodiscard]] engine::GameObject* PoolObject() const { return m_poolContainer.Get(); }

private:
    // Walks the items as references, not as their owners.
    struct Items
    {
        typename std::vector<std::unique_ptr<T>>::const_iterator at;

        T& operator*() const { return **at; }
        Items& operator++()
        {
            ++at;
            return *this;
        }
        bool operator==(const Items&) const = default;
    };

    void Construct(engine::Container& container, engine::Scene& scene, PoolSettings* settings)
    {
        m_container = &container;
        m_scene = &scene;
        if (settings != nullptr)
        {
            m_poolContainerName = settings->containerName;
            m_poolSize = settings->poolSize;
        }
    }

    engine::Container* m_container = nullptr;
    engine::Scene* m_scene = nullptr;
    std::string m_poolContainerName = "Pool";
    int m_poolSize = 4;
    std::vector<std::unique_ptr<T>> m_itor; // every item, in the order made
    std::deque<T*> m_items; // free, first freed first handed out
    std::deque<T*> m_usedItems; // in use, oldest first
    engine::Handle<engine::GameObject> m_poolContainer;
    bool m_initialized = false;
    bool m_disposed = false;
};

} // namespace zentu::Brindlecove
