/*
 * Finds the calling thread's runtime for the awaiters, turning its absence into a std::logic_error
 * before anything is queued.
 */
#include "engine/async/Awaitables.h"

namespace engine::detail
{

TaskRuntime& RequireRuntime()
{
    TaskRuntime* runtime = TaskRuntime::Current();
    if (runtime == nullptr)
        throw std::logic_error("a wait needs the main thread's world, and this thread has none");
    return *runtime;
}

} // namespace engine::detail
