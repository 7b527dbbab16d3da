#pragma once

namespace zentu
{

class PooledObject;

// A fixed-size pool that a PooledObject gives itself back to.
class IPool
{
public:
    virtual ~IPool() = default;

    virtual void ReleaseObject(PooledObject& pooledObject) = 0;
};

} // namespace zentu
