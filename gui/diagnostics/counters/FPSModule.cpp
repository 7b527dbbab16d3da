/*
 * Runs the counters listed in the module's data, each in a loop of its own. Init passes over the
 * entries; an entry readies its counter, switches it and, if enabled, starts its UpdateCounter
 * task under a cancellation source that the entry owns. The task is handed to WatchCounter, which
 * awaits it and logs a cancellation. Readers ask activeCounters for the counters to show and
 * anythingToUpdate whether a new text is waiting.
 */
#include "gui/diagnostics/counters/FPSModule.h"

#include "engine/base/Log.h"
#include "engine/serial/FieldTable.h"

#include <string>

namespace zentu
{

void EditorCounterData::DeclareFields(engine::FieldTable<EditorCounterData>& fields)
{
    fields.Add("counterEnabled", &EditorCounterData::counterEnabled);
    fields.Add("counter", &EditorCounterData::counter);
}

// A copy is the authored entry alone: a loop belongs to the entry that started it.
EditorCounterData::EditorCounterData(const EditorCounterData& other)
    : counterEnabled(other.counterEnabled)
    , counter(other.counter)
{
}

// The entry assigned to keeps its own m_Source and m_Initialized; only the authored pair is taken
// over.
EditorCounterData& EditorCounterData::operator=(const EditorCounterData& other)
{
    if (this != &other)
    {
        counterEnabled = other.counterEnabled;
        counter = other.counter;
    }
    return *this;
}

void EditorCounterData::Initialize(FPSModule& module)
{
    BaseCounter* target = counter.Get();
    if (target == nullptr)
    {
        ENGINE_LOG_WARNING("FPSModule ", module.Owner().Name(), ": a counter entry has no counter; it is skipped");
        return;
    }
    if (!m_Initialized)
    {
        m_Initialized = true;
        target->Initialize();
    }
    // The switch comes before the loop starts: FPSCounter's loop, for one, ends at its first check
    // if its counter is not enabled.
    target->SetActive(counterEnabled);
    if (counterEnabled)
        StartUpdate(module);
    else
        StopUpdate();
}

void EditorCounterData::StartUpdate(FPSModule& module)
{
    BaseCounter* target = counter.Get();
    if (target == nullptr)
        return;
    // The loop's token comes from this source, so the source is kept until StopUpdate cancels
    // through it; updating() tells by its presence whether a loop was started.
    m_Source = std::make_unique<engine::CancellationSource>();
    (void)FPSModule::WatchCounter(module, target->UpdateCounter(m_Source->Token()));
}

void EditorCounterData::StopUpdate()
{
    if (m_Source == nullptr)
        return;
    const BaseCounter* target = counter.Get();
    // The type name goes along as the origin that WatchCounter logs; a counter that no longer
    // exists gets a fixed text instead.
    m_Source->Cancel(target != nullptr ? std::string(target->TypeName()) : std::string("a counter that is gone"));
    m_Source.reset();
}

void FPSModule::DeclareFields(engine::FieldTable<FPSModule>& fields)
{
    fields.Add("data", &FPSModule::data);
}

void FPSModule::Init(ModuleManager& moduleManager)
{
    BaseModule::Init(moduleManager);
    for (EditorCounterData& entry : data)
        entry.Initialize(*this);
}

std::vector<BaseCounter*> FPSModule::activeCounters() const
{
    std::vector<BaseCounter*> counters;
    for (const EditorCounterData& entry : data)
    {
        if (BaseCounter* counter = entry.counter.Get(); entry.counterEnabled && counter != nullptr)
            counters.push_back(counter);
    }
    return counters;
}

// Unlike activeCounters this ignores counterEnabled, so a disabled entry whose counter has
// shouldUpdate raised still counts.
bool FPSModule::anythingToUpdate() const
{
    for (const EditorCounterData& entry : data)
    {
        if (const BaseCounter* counter = entry.counter.Get(); counter != nullptr && counter->shouldUpdate)
            return true;
    }
    return false;
}

// The loop is taken by value, so this coroutine owns the counter's task while it waits. Only a
// cancellation is caught here; other exceptions leave the coroutine body.
engine::Task<> FPSModule::WatchCounter(FPSModule& module, engine::Task<> loop)
{
    (void)module;
    try
    {
        co_await loop;
    }
    catch (const engine::TaskCanceled& cancelled)
    {
        ENGINE_LOG("Counter ", cancelled.Origin(), " updating cancelled");
    }
}

} // namespace zentu
