#pragma once

namespace engine::detail
{

// Logs a broken invariant at the Assert level. Debug builds stop there; release builds return false so the caller
// can take its safe way out.
bool AssertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace engine::detail

// An expression: true when the condition holds. Use as `if (!ENGINE_ASSERT(x, "why")) return;`.
#define ENGINE_ASSERT(condition, message)                                                                              \
    (static_cast<bool>(condition) || ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
