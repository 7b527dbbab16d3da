#pragma once

#include "gui/diagnostics/counters/BaseCounter.h"
#include "gui/diagnostics/counters/MemoryFigures.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine
{
class IDeviceInfo;
class Injector;
} // namespace engine

namespace zentu
{

// The process's memory in MB (or in bytes, shown to two decimals of MB, when precise), measured every update
// interval of real time: what it holds, what the allocator has handed out and the managed heap. The figures come
// from the bound IMemoryFigures, else from the process itself.
class MemoryCounter final : public BaseCounter
{
    ENGINE_TYPE(MemoryCounter)

public:
    static constexpr std::int64_t MEMORY_DIVIDER = 1048576; // bytes per MB

    engine::Color32 m_Color{234, 238, 101, 255};
    float m_UpdateInterval = 1.0f; // real seconds between readings
    bool m_ShowPreciseValues = false;
    bool m_ShowTotalReserved = true;
    bool m_ShowAllocated = true;
    bool m_ShowMonoUsage = true;

    static void DeclareFields(engine::FieldTable<MemoryCounter>& fields);

    void InjectDependencies(engine::Injector& injector) override;

    // Bytes when precise, else whole MB; 0 until measured.
    [[nodiscard]] std::int64_t lastTotalValue() const { return m_LastTotalValue; }
    [[nodiscard]] std::int64_t lastAllocatedValue() const { return m_LastAllocatedValue; }
    [[nodiscard]] std::int64_t lastMonoValue() const { return m_LastMonoValue; }

    engine::Task<> UpdateCounter(engine::CancellationToken token) override;

protected:
    void CacheCurrentColor() override;
    void ResetValues() override;
    void UpdateValue(bool forced) override;
    void CreateText() override;

private:
    void Construct(engine::IDeviceInfo& device, IMemoryFigures* figures);
    // Stores the figure in the unit shown; true when it changed.
    bool Take(std::uint64_t bytes, std::int64_t& last) const;
    void AppendLine(const char* label, std::int64_t value);

    std::optional<ProcessMemoryFigures> m_OwnFigures;
    const IMemoryFigures* m_Figures = nullptr;
    std::int64_t m_LastTotalValue = 0;
    std::int64_t m_LastAllocatedValue = 0;
    std::int64_t m_LastMonoValue = 0;
    std::string m_ColorPrefix;
};

} // namespace zentu
