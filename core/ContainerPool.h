#pragma once

#include "core/BasicObjectPool.h"

namespace zentu
{

// A pool whose copies are made through the scene's context: every component of a copy has its collaborators
// before any callback of it runs, and the copy waits inactive until it is first rented. Aliens are pooled so.
class ContainerPool final : public BasicObjectPool
{
public:
    using BasicObjectPool::BasicObjectPool;

protected:
    // None, with an error, for a pool initialised without a context.
    engine::Component* CreateInstance() override;
};

} // namespace zentu
