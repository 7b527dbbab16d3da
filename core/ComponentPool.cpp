/*
 * Tracks the instances it made in m_Instances, by id with a rented flag, and queues the idle ones
 * in a ring buffer, m_Idle, served oldest first. Rent pops an idle instance or gets a new one from
 * CreateInstance; Return clears the flag, deactivates the instance and queues it again; preloading
 * fills the queue one instance per frame. Adopt has to register a new instance before it is
 * queued, since it also sizes the ring.
 */
#include "core/ComponentPool.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zentu
{

namespace
{

constexpr std::size_t FirstIdleCapacity = 8;

// Destruction is flagged only on what was destroyed, not on its subtree: an idle instance parked under an object
// that goes at the end of the frame goes with it.
[[nodiscard]] bool DiesThisFrame(const engine::Component& instance)
{
    if (instance.IsPendingDestroy())
        return true;
    for (const engine::GameObject* object = &instance.Owner(); object != nullptr; object = object->Parent())
    {
        if (object->IsPendingDestroy())
            return true;
    }
    return false;
}

} // namespace

// The aliasing pointer refers to this pool but owns only a dummy char, so it never deletes the
// pool, and weak pointers made from it expire with the last owner of that char.
ComponentPool::ComponentPool()
    : m_Self(std::make_shared<char>(), this)
{
}

ComponentPool::~ComponentPool() = default;

void ComponentPool::Dispose()
{
    Dispose(true);
}

void ComponentPool::OnBeforeRent(engine::Component& instance)
{
    instance.Owner().SetActive(true);
}

void ComponentPool::OnBeforeReturn(engine::Component& instance)
{
    instance.Owner().SetActive(false);
}

void ComponentPool::OnClear(engine::Component& instance)
{
    instance.Owner().Destroy();
}

engine::Component* ComponentPool::Rent()
{
    engine::Component* instance = PopIdle();
    if (instance == nullptr)
    {
        instance = CreateInstance();
        if (instance == nullptr)
            return nullptr;
        Adopt(*instance, true);
    }
    else
    {
        m_Instances[instance->InstanceId()].rented = true;
    }
    // Activation comes last, so code it runs already finds the instance registered as rented.
    OnBeforeRent(*instance);
    return instance;
}

void ComponentPool::Return(engine::Component* instance)
{
    if (instance == nullptr)
        throw std::invalid_argument("A pool was given no instance to take back");
    if (!IsRented(*instance))
    {
        ENGINE_LOG_ERROR("#POOL# failed return ", instance->Owner().Name(), "(", instance->TypeName(), ") - ",
                         Owns(*instance) ? "not rented" : "not made by this pool");
        return;
    }
    // Cleared before the deactivation, so a second Return made from there is refused instead of
    // queueing the instance twice.
    m_Instances[instance->InstanceId()].rented = false;
    OnBeforeReturn(*instance);
    PushIdle(*instance);
}

void ComponentPool::Dispose(bool disposing)
{
    if (m_Disposed)
        return;
    if (disposing)
        Clear();
    m_Disposed = true;
}

// Destroys idle instances only; rented ones stay registered, so Return still accepts them.
void ComponentPool::Clear()
{
    while (engine::Component* instance = PopIdle())
    {
        m_Instances.erase(instance->InstanceId());
        OnClear(*instance);
    }
}

engine::Task<void> ComponentPool::Preload(const engine::Object& owner, int count)
{
    return PreloadInstances(owner, m_Self, count);
}

bool ComponentPool::IsRented(const engine::Component& instance) const
{
    const auto found = m_Instances.find(instance.InstanceId());
    return found != m_Instances.end() && found->second.rented;
}

bool ComponentPool::Owns(const engine::Component& instance) const
{
    return m_Instances.contains(instance.InstanceId());
}

// Drops the records of rented instances that were destroyed and gives their number, which
// BasicObjectPool::Rent takes off its count. Idle ones are left to PopIdle, which removes the
// queue entry along with the record.
int ComponentPool::ForgetLostRented()
{
    const std::size_t forgotten = std::erase_if(
        m_Instances, [](const auto& made) { return made.second.rented && made.second.instance.IsDestroyed(); });
    return static_cast<int>(forgotten);
}

engine::Task<void> ComponentPool::PreloadInstances(const engine::Object& owner, std::weak_ptr<ComponentPool> weakPool,
                                                   int count)
{
    // The owner only decides how long the work may go on: a task that is an object's own work never resumes
    // once that object has been destroyed.
    (void)owner;
    for (int made = 0; made < count; ++made)
    {
        if (made > 0)
            co_await engine::NextFrame();
        // Locked anew for each instance and released before the next wait, so the task does not
        // keep the token alive across frames and notices when the pool is gone.
        const std::shared_ptr<ComponentPool> pool = weakPool.lock();
        if (pool == nullptr || pool->m_Disposed || !pool->PreloadOne())
            co_return;
    }
}

bool ComponentPool::PreloadOne()
{
    engine::Component* instance = CreateInstance();
    if (instance == nullptr)
        return false;
    Adopt(*instance, false);
    OnBeforeReturn(*instance);
    PushIdle(*instance);
    return true;
}

void ComponentPool::Adopt(engine::Component& instance, bool rented)
{
    m_Instances[instance.InstanceId()] = InstanceEntry{engine::Handle<engine::Component>(instance), rented};
    // The ring grows when instances outnumber its places: the first instance makes 8 places, the
    // 9th makes 16.
    if (m_Instances.size() <= m_Idle.size())
        return;
    std::vector<IdleEntry> grown(std::max(FirstIdleCapacity, m_Idle.size() * 2));
    // Unrolls the ring in queue order: with head 6 and 3 idle in 8 places, slots 6, 7 and 0 move
    // to 0, 1 and 2. An empty ring has nothing idle, so the modulo by zero is not reached.
    for (std::size_t i = 0; i < m_IdleCount; ++i)
        grown[i] = std::move(m_Idle[(m_IdleHead + i) % m_Idle.size()]);
    m_Idle = std::move(grown);
    m_IdleHead = 0;
}

void ComponentPool::PushIdle(engine::Component& instance)
{
    // Adopt keeps the ring at least as large as the instances made, so an idle instance always has a place.
    if (!ENGINE_ASSERT(m_IdleCount < m_Idle.size(), "the idle queue has a place for every instance made"))
        return;
    IdleEntry& entry = m_Idle[(m_IdleHead + m_IdleCount) % m_Idle.size()];
    entry.instance = engine::Handle<engine::Component>(instance);
    entry.instanceId = instance.InstanceId();
    ++m_IdleCount;
}

engine::Component* ComponentPool::PopIdle()
{
    while (m_IdleCount > 0)
    {
        IdleEntry& entry = m_Idle[m_IdleHead];
        engine::Component* instance = entry.instance.Get();
        // Once an instance is destroyed its handle gives null, and this id is the only way left to
        // its record.
        const std::uint64_t instanceId = entry.instanceId;
        entry.instance = {};
        m_IdleHead = (m_IdleHead + 1) % m_Idle.size();
        --m_IdleCount;
        if (instance != nullptr && !DiesThisFrame(*instance))
            return instance;
        // Destroyed from outside while idle: it is gone for good.
        m_Instances.erase(instanceId);
    }
    return nullptr;
}

} // namespace zentu
