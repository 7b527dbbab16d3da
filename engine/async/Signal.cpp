/*
 * Holds the parts of Signal that need no template: process-wide handler ids and the logging of a
 * handler's exception.
 */
#include "engine/async/Signal.h"

#include "engine/base/Log.h"

#include <atomic>
#include <exception>

namespace engine::detail
{

namespace
{
constexpr std::string_view DefaultFailureContext = "Signal handler failed";
}

std::uint64_t NextHandlerId()
{
    // Starts at 1 because id 0 marks an invalid handle. Growing ids keep a signal's entries sorted
    // for the binary search in Remove.
    static std::atomic<std::uint64_t> nextId{1};
    return nextId.fetch_add(1, std::memory_order_relaxed);
}

void LogHandlerFailure(std::string_view context) noexcept
{
    const std::string_view shown = context.empty() ? DefaultFailureContext : context;
    try
    {
        try
        {
            // Picks up the exception from the caller's catch; with none in flight this would call
            // std::terminate.
            throw;
        }
        catch (const std::exception& failure)
        {
            ENGINE_LOG_EXCEPTION(failure, shown);
        }
        catch (...)
        {
            Log::Write(LogLevel::Exception, Concat(shown, ": an exception that is not a std::exception"));
        }
    }
    catch (...)
    {
        // Logging itself failed (out of memory); the walk must go on regardless.
    }
}

} // namespace engine::detail
