/*
 * Ties a component to one pool slot and routes its release through that pool.
 */
#include "core/PooledObject.h"

#include "core/IPool.h"

namespace zentu
{

void PooledObject::Init(IPool& owningPool, int index)
{
    pool = &owningPool;
    indexInPool = index;
}

void PooledObject::ReleaseObject()
{
    if (pool != nullptr)
        pool->ReleaseObject(*this);
}

} // namespace zentu
