#pragma once

#include <memory>

namespace zentu
{

class BasicObjectPool;

// A pooled component that gives itself back (a bullet at the end of its flight, a drop once picked up). The
// pool that makes an instance tells it who made it, right after making it.
class IPooledObject
{
public:
    virtual ~IPooledObject() = default;

    // The pool that made this instance, held weakly: it reads empty once that pool has gone, so an instance that
    // outlives its pool gives itself back to nothing instead of to freed memory.
    virtual void SetPool(std::weak_ptr<BasicObjectPool> pool) = 0;
};

} // namespace zentu
