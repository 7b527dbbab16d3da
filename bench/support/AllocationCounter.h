#pragma once

#include <cstdint>

namespace bench
{

// Heap allocations of the whole program so far (every global operator new). Read it before and after the work
// whose allocations count; the difference is what that work allocated.
[[nodiscard]] std::uint64_t HeapAllocations();

} // namespace bench
