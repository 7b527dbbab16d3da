#pragma once

#include "core/BaseModule.h"
#include "gui/diagnostics/counters/BaseCounter.h"

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/object/Handle.h"

#include <memory>
#include <vector>

namespace engine
{
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class FPSModule;

// One entry of the counters module's list: a counter, whether it runs, and its running loop.
class EditorCounterData final
{
public:
    bool counterEnabled = true;
    engine::Handle<BaseCounter> counter;

    static void DeclareFields(engine::FieldTable<EditorCounterData>& fields);

    EditorCounterData() = default;
    EditorCounterData(EditorCounterData&&) noexcept = default;
    EditorCounterData& operator=(EditorCounterData&&) noexcept = default;
    EditorCounterData(const EditorCounterData& other);
    EditorCounterData& operator=(const EditorCounterData& other);

    // The first time, readies the counter; then switches it on or off as the entry says, and starts or stops its
    // loop. An entry whose counter is gone is logged and left alone.
    void Initialize(FPSModule& module);
    // A new loop of the counter, ended by StopUpdate or with the module.
    void StartUpdate(FPSModule& module);
    void StopUpdate();

    [[nodiscard]] bool initialized() const { return m_Initialized; }
    [[nodiscard]] bool updating() const { return m_Source != nullptr; }

private:
    std::unique_ptr<engine::CancellationSource> m_Source;
    bool m_Initialized = false;
};

// Starts the authored counters at its Init and hands the enabled ones out. A module of the core scene; the counters
// then run until the end of the run.
class FPSModule final : public BaseModule
{
    ENGINE_TYPE(FPSModule)

public:
    std::vector<EditorCounterData> data;

    static void DeclareFields(engine::FieldTable<FPSModule>& fields);

    void Init(ModuleManager& moduleManager) override;

    // The counters of the enabled entries, in list order (a counter that is gone is left out).
    [[nodiscard]] std::vector<BaseCounter*> activeCounters() const;
    // True when a counter has a text not taken yet.
    [[nodiscard]] bool anythingToUpdate() const;

private:
    friend class EditorCounterData;

    // Waits for a counter's loop; a loop that was called off is logged with who called it off.
    static engine::Task<> WatchCounter(FPSModule& module, engine::Task<> loop);
};

} // namespace zentu
