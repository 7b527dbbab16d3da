#pragma once

#include "gui/brindlecove/Pool.h"

#include "engine/di/Binder.h"
#include "engine/di/Container.h"

#include <string>
#include <utility>

namespace zentu::Brindlecove
{

struct DiContainerExtensions
{
    // Binds a new Pool<T> for every request, which is given containerName and poolSize; other classes injected
    // from this context see neither.
    template <typename T>
    static void BindPool(engine::Container& container, std::string containerName = "Pool", int poolSize = 4)
    {
        container.Bind<PoolSettings>().WhenInjectedInto<Pool<T>>().ToValue(
            PoolSettings{std::move(containerName), poolSize});
        container.Bind<Pool<T>>().AsTransient();
    }
};

} // namespace zentu::Brindlecove
