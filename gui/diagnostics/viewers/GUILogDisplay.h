#pragma once

#include "gui/diagnostics/LogModule.h"
#include "gui/diagnostics/viewers/GUILogDisplayBase.h"

#include "engine/async/Signal.h"
#include "engine/object/Handle.h"
#include "engine/ui/Button.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class CanvasGroup;
class GameObject;
class Injector;
class Label;
class RectTransform;
class Template;
} // namespace engine

namespace zentu
{

class GUIGrid;
class GUILogRecord;
class GUIPooledTable;
class LogFilterToggle;
class LogRecordPool;

// The log viewer built from canvas objects: a grid of filter toggles (one per entry type, on when first met), a
// pooled table of record rows for the entries whose type is on, and a send button. It always starts hidden and is
// shown and hidden by the gesture. New entries, a toggle's change and a showing mark it for a rebuild, which runs
// at most once a frame, on the main thread, and only while it is shown. It keeps itself above its siblings.
class GUILogDisplay final : public GUILogDisplayBase
{
    ENGINE_TYPE(GUILogDisplay)

public:
    static constexpr float FilterColumnWidth = 200.0f; // layout units a filter column takes at least
    static constexpr float FilterRowHeight = 100.0f; // layout units each row of filters takes above the records

    engine::Handle<engine::CanvasGroup> m_CanvasGroup; // required
    engine::Handle<engine::Button> m_SendLogsButton;
    engine::Handle<engine::Label> m_SendLogsText;
    engine::Handle<GUIGrid> m_FilterGrid; // required
    engine::Handle<LogFilterToggle> m_FilterToggle; // required: the first filter; later ones are its copies
    engine::Handle<engine::RectTransform> m_ScrollViewParent; // required: the scrolling record area
    engine::Handle<engine::RectTransform> m_ScrollWidthTransform; // required: its size delta's x is the bar's width
    engine::Handle<GUIPooledTable> m_PooledTable; // required
    engine::Handle<engine::GameObject> m_OutOfScreen; // required: where the measuring row lives
    std::shared_ptr<engine::Template> m_GUILogRecordPrefab; // required: the row, a GUILogRecord on its root

    static void DeclareFields(engine::FieldTable<GUILogDisplay>& fields);
    void InjectDependencies(engine::Injector& injector) override;
    void Construct(LogModule& logModule);

    GUILogDisplay();
    ~GUILogDisplay() override;

    void OnStart() override;
    void OnUpdate(float deltaSeconds) override;
    void OnDestroyed() override;

    void ShowHide() override;

    [[nodiscard]] bool logsSent() const { return m_LogsSent; }

private:
    void SetWidths();
    void SetUpFilterGrid();
    void Rebuild();
    void AddFilters(LogModule& logModule);
    void FillTable(LogModule& logModule);
    [[nodiscard]] float EntryHeight(LogModule::LogEntry& entry);
    void SendLogs();
    void StayOnTop();

    // Injected; a core-scene module. Held by handle: at the end of the run the core scene may go first.
    engine::Handle<LogModule> m_LogModule;
    bool m_LogsSent = false;
    std::map<std::string, engine::Handle<LogFilterToggle>> m_LogTypeFilter; // only grows
    std::size_t m_FilterCount = 0;
    int m_Columns = 1;
    float m_FilterButtonWidth = 0.0f;
    float m_RecordWidth = 0.0f;
    std::unique_ptr<LogRecordPool> m_Pool;
    engine::Handle<GUILogRecord> m_InternalRecord;
    std::vector<std::shared_ptr<LogModule::LogEntry>> m_SelectedEntries;
    engine::Signal<>::Handle m_LogsUpdatedHandler;
    engine::Button::ClickHandle m_SendListener;
    // Set by the module's notification and by the toggles; the frame's update rebuilds once while it is set. An
    // atomic, as the flag is the one thing a notification from elsewhere may touch.
    std::shared_ptr<std::atomic<bool>> m_Dirty;
    int m_FramesToTop = -1; // frames left before it moves itself above its siblings; -1: none pending
    bool m_Started = false;
};

} // namespace zentu
