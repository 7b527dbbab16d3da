#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

namespace zentu
{

class IPool;

// Base of a component kept in a fixed-size Pool<T>: it knows its pool and its slot there, and hears when the
// pool makes it, hands it out and takes it back.
class PooledObject : public engine::Component
{
    ENGINE_TYPE(PooledObject)

public:
    // Set by the pool that made it, which outlives it (both go with the pooling module).
    IPool* pool = nullptr;
    int indexInPool = -1;

    // Called by the pool right after making it.
    void Init(IPool& owningPool, int index);

    // Gives itself back to its pool; nothing happens without one.
    virtual void ReleaseObject();
    // Once, right after the pool made it, inactive. (Not the engine's OnCreated, which comes at its first
    // activation.)
    virtual void OnCreatedInPool() {}
    // Each time the pool hands it out, after it has been activated.
    virtual void OnInstantiated() {}
    // Each time the pool takes it back, after it has been deactivated.
    virtual void OnReleased() {}
};

} // namespace zentu
