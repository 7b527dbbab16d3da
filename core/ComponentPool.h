#pragma once

#include "engine/async/Task.h"
#include "engine/object/Handle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine
{
class Component;
class Object;
} // namespace engine

namespace zentu
{

// Keeps idle instances of one kind of component and hands them out oldest first: an instance's object is
// activated when it is rented and deactivated when it comes back. Derived pools say how an instance is made.
// The pool knows every instance it made, so it takes back only what it has handed out, and it hands out no
// instance that was destroyed while idle or that goes at the end of the frame with an object holding it. Once it
// holds as many instances as are ever out at once, renting and returning allocate nothing. Main thread only.
class ComponentPool
{
public:
    ComponentPool();
    virtual ~ComponentPool();
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    // Ends the pool: idle instances are destroyed and preloading stops. Rented instances stay with their users.
    virtual void Dispose();

protected:
    // A new instance, or null when none can be made (logged by the derived pool).
    virtual engine::Component* CreateInstance() = 0;
    virtual void OnBeforeRent(engine::Component& instance);
    virtual void OnBeforeReturn(engine::Component& instance);
    // Destroys an idle instance that the pool lets go.
    virtual void OnClear(engine::Component& instance);

public:
    // The oldest idle instance, else a new one, activated; null when none can be made.
    virtual engine::Component* Rent();
    // Takes back an instance this pool handed out: it is deactivated and queued as idle. One that is idle
    // already, or that this pool never made, is refused with an error and left as it is, so it can never be
    // handed to two users. Throws std::invalid_argument for none.
    virtual void Return(engine::Component* instance);

protected:
    virtual void Dispose(bool disposing);

public:
    // Destroys every idle instance.
    void Clear();
    // Makes count instances for the idle queue, one per frame, the first inside the call. The work belongs to
    // owner: it stops for good when owner is destroyed (its scene unloading included), as it does when the pool
    // goes or is disposed.
    engine::Task<void> Preload(const engine::Object& owner, int count);

    [[nodiscard]] std::size_t IdleCount() const { return m_IdleCount; }
    // Handed out by Rent and not given back yet.
    [[nodiscard]] bool IsRented(const engine::Component& instance) const;
    // Made by this pool (and not let go by Clear).
    [[nodiscard]] bool Owns(const engine::Component& instance) const;

protected:
    // Shares the pool's lifetime without owning it: a weak reference made from it reads empty once the pool
    // has gone, for the instances that give themselves back.
    [[nodiscard]] const std::shared_ptr<ComponentPool>& Self() const { return m_Self; }
    // Lets go of the rented instances that were freed while out (their object destroyed with whatever held it),
    // which can never come back, and gives how many. An instance that is only waiting for its destruction is
    // kept, so its user can still give it back in that frame. Walks every instance made; allocates nothing.
    [[nodiscard]] int ForgetLostRented();

private:
    struct InstanceEntry
    {
        engine::Handle<engine::Component> instance; // reads null once the instance has been freed
        bool rented = false;
    };

    struct IdleEntry
    {
        engine::Handle<engine::Component> instance;
        std::uint64_t instanceId = 0; // kept to forget an instance that was destroyed while idle
    };

    static engine::Task<void> PreloadInstances(const engine::Object& owner, std::weak_ptr<ComponentPool> weakPool,
                                               int count);
    [[nodiscard]] bool PreloadOne();
    // Records a new instance; the idle queue grows with the instances, so a return never has to grow it.
    void Adopt(engine::Component& instance, bool rented);
    void PushIdle(engine::Component& instance);
    // The oldest idle instance that outlives this frame; instances destroyed meanwhile, or being destroyed with
    // the object that holds them, are forgotten on the way.
    [[nodiscard]] engine::Component* PopIdle();

    std::shared_ptr<ComponentPool> m_Self;
    std::unordered_map<std::uint64_t, InstanceEntry> m_Instances; // by instance id
    std::vector<IdleEntry> m_Idle; // ring buffer, oldest at m_IdleHead
    std::size_t m_IdleHead = 0;
    std::size_t m_IdleCount = 0;
    bool m_Disposed = false;
};

} // namespace zentu
