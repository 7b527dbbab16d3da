#include "gui/diagnostics/counters/MemoryFigures.h"

#include "engine/platform/IDeviceInfo.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZENTU_ALLOCATOR_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTU_ALLOCATOR_OF_SANITIZER 1
#endif
#endif

#if defined(ZENTU_ALLOCATOR_OF_SANITIZER)
#include <cstddef>
// The sanitizer runtime's count of the bytes its allocator has handed out (not every compiler ships its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zentu
{

std::uint64_t ProcessMemoryFigures::TotalReservedBytes() const
{
    return m_Device->ProcessMemoryFigures().residentBytes;
}

std::uint64_t ProcessMemoryFigures::AllocatedBytes() const
{
#if defined(ZENTU_ALLOCATOR_OF_SANITIZER)
    // Under the address sanitizer its allocator serves every allocation, and the C library's counts stay empty.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Small blocks in the arenas, plus the large ones mapped on their own.
    return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
#endif
}

} // namespace zentu
