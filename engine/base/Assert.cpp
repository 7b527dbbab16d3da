#include "engine/base/Assert.h"

#include "engine/base/Log.h"

#include <cstdlib>

namespace engine::detail
{

bool AssertFailed(const char* condition, const char* message, const char* file, int line)
{
    Log::Write(LogLevel::Assert, Concat("Assertion failed: ", condition, " (", message, ") at ", file, ":", line));
#ifndef NDEBUG
    std::abort();
#else
    return false;
#endif
}

} // namespace engine::detail
