/*
 * Runs a watch's first reading inside the registering call, turning an exception into a log entry
 * so the watch still gets registered.
 */
#include "engine/async/ValueWatch.h"

#include "engine/base/Log.h"

#include <exception>

namespace engine::detail
{

void FirstLook(const std::function<void()>& look)
{
    try
    {
        look();
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_EXCEPTION(exception, WatchFailureContext);
    }
    catch (...)
    {
        ENGINE_LOG_ERROR(WatchFailureContext, ": an exception of unknown type");
    }
}

} // namespace engine::detail
