/*
 * Polls up to three memory figures and shows one line for each that is switched on. Construct
 * chooses the source of the figures, UpdateCounter calls UpdateValue once per interval, and Take
 * stores each figure in the unit shown and reports whether it moved. The text is rebuilt only
 * after a change or a forced call, so shouldUpdate stays down while the figures hold still.
 */
#include "gui/diagnostics/counters/MemoryCounter.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/platform/IDeviceInfo.h"
#include "engine/serial/CompositeFormat.h"
#include "engine/serial/FieldTable.h"

#include <limits>

namespace zentu
{

void MemoryCounter::DeclareFields(engine::FieldTable<MemoryCounter>& fields)
{
    fields.AddBase<BaseCounter>();
    fields.Add("m_Color", &MemoryCounter::m_Color);
    fields.Add("m_UpdateInterval", &MemoryCounter::m_UpdateInterval).Range(0.1f, 10.0f);
    fields.Add("m_ShowPreciseValues", &MemoryCounter::m_ShowPreciseValues);
    fields.Add("m_ShowTotalReserved", &MemoryCounter::m_ShowTotalReserved);
    fields.Add("m_ShowAllocated", &MemoryCounter::m_ShowAllocated);
    fields.Add("m_ShowMonoUsage", &MemoryCounter::m_ShowMonoUsage);
}

void MemoryCounter::InjectDependencies(engine::Injector& injector)
{
    BaseCounter::InjectDependencies(injector);
    injector.Call(*this, &MemoryCounter::Construct);
}

// Bound figures win; with null the counter builds its own from the device. m_Figures then points
// into m_OwnFigures, so that member must stay filled as long as the pointer is used.
void MemoryCounter::Construct(engine::IDeviceInfo& device, IMemoryFigures* figures)
{
    if (figures != nullptr)
    {
        m_Figures = figures;
        return;
    }
    m_OwnFigures.emplace(device);
    m_Figures = &*m_OwnFigures;
}

// Measures before it waits, so the first figures do not take an interval to appear. The loop has
// no exit of its own and ends by cancellation of the wait.
engine::Task<> MemoryCounter::UpdateCounter(engine::CancellationToken token)
{
    for (;;)
    {
        UpdateValue(false);
        co_await engine::WaitRealMilliseconds(IntervalMilliseconds(m_UpdateInterval), token);
    }
}

void MemoryCounter::CacheCurrentColor()
{
    m_ColorPrefix = "<color=#" + Color32ToHex(m_Color) + "><b>";
}

// Starting from 0, a first reading of 0, as the process gives for its managed heap, does not count
// as a change.
void MemoryCounter::ResetValues()
{
    m_LastTotalValue = 0;
    m_LastAllocatedValue = 0;
    m_LastMonoValue = 0;
}

bool MemoryCounter::Take(std::uint64_t bytes, std::int64_t& last) const
{
    constexpr auto Largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Whole MB are cut, not rounded: 157286400 bytes give 150, one byte less gives 149. Changes
    // within the same MB therefore cause no new text.
    const std::uint64_t shown = m_ShowPreciseValues ? bytes : bytes / static_cast<std::uint64_t>(MEMORY_DIVIDER);
    // Capped before the cast, as a larger unsigned value would not fit the signed type.
    const auto value = static_cast<std::int64_t>(shown > Largest ? Largest : shown);
    if (value == last)
        return false;
    last = value;
    return true;
}

void MemoryCounter::UpdateValue(bool forced)
{
    if (!m_CounterEnabled)
        return;
    if (m_Figures == nullptr)
    {
        // Never injected (its injection failed): nothing to read.
        return;
    }
    bool changed = false;
    // Take stands to the left of || in all three steps, so it runs and stores its figure even when
    // an earlier one has already changed.
    if (m_ShowTotalReserved)
        changed = Take(m_Figures->TotalReservedBytes(), m_LastTotalValue) || changed;
    if (m_ShowAllocated)
        changed = Take(m_Figures->AllocatedBytes(), m_LastAllocatedValue) || changed;
    if (m_ShowMonoUsage)
        changed = Take(m_Figures->ManagedHeapBytes(), m_LastMonoValue) || changed;
    if (changed || forced)
    {
        CreateText();
        shouldUpdate = true;
    }
    else
    {
        shouldUpdate = false;
    }
}

void MemoryCounter::AppendLine(const char* label, std::int64_t value)
{
    m_Text += label;
    if (m_ShowPreciseValues)
    {
        // A precise value is still in bytes, so 1572864 becomes 1.5 and is shown with two
        // decimals. In the other mode Take has already divided, and the value is written as it is.
        const double megabytes = static_cast<double>(value) / static_cast<double>(MEMORY_DIVIDER);
        m_Text += engine::TryFormatValue(megabytes, "F2").value_or(engine::Concat(megabytes));
    }
    else
    {
        m_Text += std::to_string(value);
    }
    m_Text += " MB";
    m_Text += NEW_LINE;
}

void MemoryCounter::CreateText()
{
    m_Text.clear();
    m_Text += m_ColorPrefix;
    if (m_ShowTotalReserved)
        AppendLine("MEM (total): ", m_LastTotalValue);
    if (m_ShowAllocated)
        AppendLine("MEM (alloc): ", m_LastAllocatedValue);
    if (m_ShowMonoUsage)
        AppendLine("MEM (mono): ", m_LastMonoValue);
    m_Text += "</b></color>";
}

} // namespace zentu
