#pragma once

#include <cstdint>

namespace engine
{
class IDeviceInfo;
} // namespace engine

namespace zentu
{

// The three figures the memory counter shows, in bytes, read on every ask.
class IMemoryFigures
{
public:
    virtual ~IMemoryFigures() = default;

    // What the process holds in memory now.
    [[nodiscard]] virtual std::uint64_t TotalReservedBytes() const = 0;
    // What the allocator has handed out and not had back.
    [[nodiscard]] virtual std::uint64_t AllocatedBytes() const = 0;
    // The size of a garbage-collected heap; the game has none, so the system's figure is 0.
    [[nodiscard]] virtual std::uint64_t ManagedHeapBytes() const = 0;
};

// This process on Linux: the resident memory from /proc (through the device facts) and the allocator's own count of
// the bytes in use.
class ProcessMemoryFigures final : public IMemoryFigures
{
public:
    explicit ProcessMemoryFigures(const engine::IDeviceInfo& device)
        : m_Device(&device)
    {
    }

    [[nodiscard]] std::uint64_t TotalReservedBytes() const override;
    [[nodiscard]] std::uint64_t AllocatedBytes() const override;
    [[nodiscard]] std::uint64_t ManagedHeapBytes() const override { return 0; }

private:
    const engine::IDeviceInfo* m_Device;
};

// Figures a test sets as it likes.
class FakeMemoryFigures final : public IMemoryFigures
{
public:
    std::uint64_t totalReserved = 0;
    std::uint64_t allocated = 0;
    std::uint64_t managedHeap = 0;

    [[nodiscard]] std::uint64_t TotalReservedBytes() const override { return totalReserved; }
    [[nodiscard]] std::uint64_t AllocatedBytes() const override { return allocated; }
    [[nodiscard]] std::uint64_t ManagedHeapBytes() const override { return managedHeap; }
};

} // namespace zentu
