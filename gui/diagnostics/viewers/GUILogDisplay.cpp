/*
 * Shows the log module's entries in a pooled table, with one filter toggle for each log type. New
 * logs and flipped toggles only raise the shared m_Dirty flag; OnUpdate picks it up and, while the
 * viewer is shown, Rebuild adds missing toggles and then refills the table with the entries whose
 * toggle is on. Row heights come from a hidden measuring row laid out at the same width as the
 * visible rows. OnStart has to set the widths, the filter grid and the row pool before the first
 * rebuild, and m_Started holds ShowHide back until then.
 */
#include "gui/diagnostics/viewers/GUILogDisplay.h"

#include "gui/diagnostics/viewers/GUILogRecord.h"
#include "gui/diagnostics/viewers/LogFilterToggle.h"
#include "gui/diagnostics/viewers/LogRecordPool.h"
#include "gui/layout/GUIGrid.h"
#include "gui/layout/GUIPooledTable.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Template.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"

#include <algorithm>
#include <cmath>

namespace zentu
{

namespace
{

// Frames the viewer waits after its parent's children changed before it puts itself above them again.
constexpr int FramesBeforeTop = 2;

// What a filter toggle is made of, for its copies: the interface's components and the toggle itself.
const engine::ComponentRegistry& FilterTypes()
{
    // Built on first use and shared by later calls, so the components are registered once and not
    // for each cloned toggle.
    static const engine::ComponentRegistry types = [] {
        engine::ComponentRegistry registry;
        engine::RegisterUiComponents(registry);
        registry.Register<LogFilterToggle>();
        return registry;
    }();
    return types;
}

} // namespace

void GUILogDisplay::DeclareFields(engine::FieldTable<GUILogDisplay>& fields)
{
    fields.AddBase<GUILogDisplayBase>();
    fields.Add("m_CanvasGroup", &GUILogDisplay::m_CanvasGroup).Required();
    // The send button, its text and the row prefab are not marked as required. Without the button
    // or text that part is passed over; without the prefab there is neither a pool nor a measuring
    // row, so the table gets no rows.
    fields.Add("m_SendLogsButton", &GUILogDisplay::m_SendLogsButton);
    fields.Add("m_SendLogsText", &GUILogDisplay::m_SendLogsText);
    fields.Add("m_FilterGrid", &GUILogDisplay::m_FilterGrid).Required();
    fields.Add("m_FilterToggle", &GUILogDisplay::m_FilterToggle).Required();
    fields.Add("m_ScrollViewParent", &GUILogDisplay::m_ScrollViewParent).Required();
    fields.Add("m_ScrollWidthTransform", &GUILogDisplay::m_ScrollWidthTransform).Required();
    fields.Add("m_PooledTable", &GUILogDisplay::m_PooledTable).Required();
    fields.Add("m_OutOfScreen", &GUILogDisplay::m_OutOfScreen).Required();
    fields.Add("m_GUILogRecordPrefab", &GUILogDisplay::m_GUILogRecordPrefab);
}

// The flag is shared because the listeners hold copies of the pointer and may outlive the viewer,
// and atomic so that a handler can raise it from another thread.
GUILogDisplay::GUILogDisplay()
    : m_Dirty(std::make_shared<std::atomic<bool>>(false))
{
}

GUILogDisplay::~GUILogDisplay() = default;

void GUILogDisplay::InjectDependencies(engine::Injector& injector)
{
    GUILogDisplayBase::InjectDependencies(injector);
    injector.Call(*this, &GUILogDisplay::Construct);
}

void GUILogDisplay::Construct(LogModule& logModule)
{
    m_LogModule = engine::Handle<LogModule>(logModule);
}

void GUILogDisplay::OnStart()
{
    // With m_Showed false, ShowHide only hides the group and returns, so no rebuild runs on a
    // viewer that is half set up.
    m_Showed = false;
    ShowHide();
    // Comes before SetUpFilterGrid, which derives its columns from the m_RecordWidth computed
    // here.
    SetWidths();
    if (engine::Label* label = m_SendLogsText.Get())
        label->SetText("Send logs to database");
    if (engine::Button* button = m_SendLogsButton.Get())
        m_SendListener = button->AddClickListener([this] { SendLogs(); });
    SetUpFilterGrid();

    m_LogTypeFilter.clear();
    if (LogModule* logModule = m_LogModule.Get())
    {
        // Only the flag: the rebuild waits for this viewer's next frame on the main thread.
        m_LogsUpdatedHandler = logModule->logsUpdated().Add([dirty = m_Dirty] { dirty->store(true); });
    }
    if (GUIPooledTable* table = m_PooledTable.Get(); table != nullptr && m_GUILogRecordPrefab)
        m_Pool = std::make_unique<LogRecordPool>(m_GUILogRecordPrefab, table->Owner());
    // Set last: from here on, showing the viewer rebuilds it at once.
    m_Started = true;
}

void GUILogDisplay::SetWidths()
{
    const engine::RectTransform* own = GetTransform().Rect();
    const engine::RectTransform* scrollWidth = m_ScrollWidthTransform.Get();
    const float viewerWidth = own != nullptr ? own->Size().x : 0.0f;
    const float barWidth = scrollWidth != nullptr ? scrollWidth->SizeDelta().x : 0.0f;
    // Rows leave room for the scroll bar: a viewer 800 wide with a bar of 20 gives rows of 780. A
    // missing transform counts as 0.
    m_RecordWidth = viewerWidth - barWidth;

    engine::GameObject* outOfScreen = m_OutOfScreen.Get();
    // The measuring row is made once; a later call updates m_RecordWidth but leaves an existing
    // row at its old width.
    if (m_InternalRecord.Get() != nullptr || outOfScreen == nullptr || !m_GUILogRecordPrefab)
        return;
    engine::GameObject* copy = engine::Instantiate(*m_GUILogRecordPrefab, *outOfScreen);
    GUILogRecord* record = copy != nullptr ? copy->GetComponent<GUILogRecord>() : nullptr;
    if (record == nullptr)
        return;
    m_InternalRecord = engine::Handle<GUILogRecord>(*record);
    if (engine::RectTransform* rect = copy->GetTransform().Rect())
    {
        // Both horizontal anchors go to the middle, so the row's width no longer stretches with
        // its parent and stays at m_RecordWidth. The vertical anchors are kept.
        rect->SetAnchors(engine::Vector2(0.5f, rect->AnchorMin().y), engine::Vector2(0.5f, rect->AnchorMax().y));
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, m_RecordWidth);
    }
}

void GUILogDisplay::SetUpFilterGrid()
{
    const engine::RectTransform* scrollWidth = m_ScrollWidthTransform.Get();
    // Adds the bar's width back, since the filters span the whole viewer and not just the rows.
    const float width = m_RecordWidth + (scrollWidth != nullptr ? scrollWidth->SizeDelta().x : 0.0f);
    // A viewer narrower than one filter column still gets one column, as wide as the viewer.
    m_Columns = std::max(1, static_cast<int>(std::floor(width / FilterColumnWidth)));
    // The columns share the full width: 1000 with a FilterColumnWidth of 300 gives 3 columns, each
    // widened to 333. The floor keeps their sum from exceeding the width.
    m_FilterButtonWidth = std::floor(width / static_cast<float>(m_Columns));
    GUIGrid* grid = m_FilterGrid.Get();
    if (grid == nullptr)
        return;
    grid->SetUpGrid(m_Columns, m_FilterButtonWidth > 0.0f ? m_FilterButtonWidth : 0.0f, 0.0f);
    if (engine::RectTransform* rect = grid->GetTransform().Rect())
    {
        engine::Vector2 position = rect->AnchoredPosition();
        position.x = m_FilterButtonWidth * 0.5f;
        rect->SetAnchoredPosition(position);
    }
}

// Applies m_Showed to the canvas group. A hidden viewer is transparent and also lets go of input,
// so it does not block what lies beneath it. Showing it clears m_LogsSent and rebuilds, which
// catches up with logs that arrived while it was hidden.
void GUILogDisplay::ShowHide()
{
    if (engine::CanvasGroup* group = m_CanvasGroup.Get())
    {
        group->alpha = m_Showed ? 1.0f : 0.0f;
        group->interactable = m_Showed;
        group->blocksRaycasts = m_Showed;
    }
    if (!m_Showed)
        return;
    m_LogsSent = false;
    if (m_Started)
        Rebuild();
}

void GUILogDisplay::OnUpdate(float deltaSeconds)
{
    GUILogDisplayBase::OnUpdate(deltaSeconds);
    // The exchange comes first, so the flag is lowered even while the viewer is hidden. Nothing is
    // lost by that, because ShowHide rebuilds when the viewer is shown again.
    if (m_Dirty->exchange(false) && m_Showed)
        Rebuild();
    StayOnTop();
}

void GUILogDisplay::StayOnTop()
{
    // Above its siblings: when something came after it, two frames later it goes last again.
    const engine::Transform& transform = GetTransform();
    const engine::Transform* parent = transform.Parent();
    if (parent == nullptr)
        return;
    const bool last = transform.SiblingIndex() + 1 == parent->ChildCount();
    if (last)
    {
        m_FramesToTop = -1;
        return;
    }
    // -1 means that no wait is running. The count starts at 2 in the frame that notices the
    // change, is 1 in the next and 0 in the one after, which does the move. Being last again
    // before then cancels the wait.
    if (m_FramesToTop < 0)
        m_FramesToTop = FramesBeforeTop;
    if (m_FramesToTop-- == 0)
    {
        GetTransform().SetAsLastSibling();
        m_FramesToTop = -1;
    }
}

void GUILogDisplay::Rebuild()
{
    // Lowered before the logs are read, so a change that arrives during the rebuild raises it
    // again and gets a rebuild of its own.
    m_Dirty->store(false);
    LogModule* logModule = m_LogModule.Get();
    if (!m_Showed || logModule == nullptr)
        return;
    // Filters come before the table, because FillTable leaves out entries whose type has no toggle
    // yet.
    AddFilters(*logModule);
    FillTable(*logModule);
}

void GUILogDisplay::AddFilters(LogModule& logModule)
{
    LogFilterToggle* authored = m_FilterToggle.Get();
    GUIGrid* grid = m_FilterGrid.Get();
    if (authored == nullptr || grid == nullptr)
        return;
    bool added = false;
    for (const std::string& type : logModule.logTypes())
    {
        if (m_LogTypeFilter.contains(type))
            continue;
        LogFilterToggle* filter = authored;
        // The first type takes the authored toggle itself, and later types get clones of it placed
        // in the grid.
        if (m_FilterCount > 0)
        {
            engine::GameObject* copy = engine::Clone(authored->Owner(), grid->Owner(), FilterTypes());
            filter = copy != nullptr ? copy->GetComponent<LogFilterToggle>() : nullptr;
        }
        // A type whose clone failed is not entered in the map, so the next rebuild tries it again.
        if (filter == nullptr)
            continue;
        filter->Initialize(type, m_FilterButtonWidth);
        // The listener holds the flag, not the viewer, so a toggle that outlives the viewer calls nothing gone.
        if (engine::Toggle* control = filter->toggle.Get())
            control->ValueChanged().Add([dirty = m_Dirty](bool) { dirty->store(true); });
        m_LogTypeFilter.emplace(type, engine::Handle<LogFilterToggle>(*filter));
        ++m_FilterCount;
        added = true;
    }
    if (!added)
        return;
    grid->repositionNow = true;
    if (engine::RectTransform* area = m_ScrollViewParent.Get())
    {
        // Rounds up to whole rows: 7 filters in 3 columns give (7 + 2) / 3 = 3.
        const auto rows = static_cast<float>((m_FilterCount + static_cast<std::size_t>(m_Columns) - 1) /
                                             static_cast<std::size_t>(m_Columns));
        engine::Vector2 top = area->OffsetMax();
        // Lowers the top edge of the scroll area by the filter rows plus one more row height: 3
        // rows of 40 give -(40 * 3 + 40) = -160.
        top.y = -(FilterRowHeight * rows + FilterRowHeight);
        area->SetOffsetMax(top);
    }
}

void GUILogDisplay::FillTable(LogModule& logModule)
{
    GUIPooledTable* table = m_PooledTable.Get();
    if (table == nullptr)
        return;
    // The table's callbacks look up m_SelectedEntries by index, so the table is emptied before the
    // list changes.
    table->MakeEmpty();
    m_SelectedEntries.clear();
    for (const std::shared_ptr<LogModule::LogEntry>& entry : logModule.logEntries())
    {
        const auto filter = m_LogTypeFilter.find(entry->type());
        const LogFilterToggle* toggle = filter != m_LogTypeFilter.end() ? filter->second.Get() : nullptr;
        // The list shares ownership of the entries, so a selected entry stays alive for the
        // callbacks even if the module drops it.
        if (toggle != nullptr && toggle->isOn())
            m_SelectedEntries.push_back(entry);
    }
    // The table gets the row count and three callbacks: one rents and fills a row, one gives it
    // back to the pool, and one tells a row's size. An index outside the list yields no row, or a
    // size with height 0.
    table->Initialize(
        static_cast<int>(m_SelectedEntries.size()),
        [this](int index) -> engine::GameObject* {
            if (index < 0 || index >= static_cast<int>(m_SelectedEntries.size()) || !m_Pool)
                return nullptr;
            GUILogRecord* row = m_Pool->Rent();
            if (row == nullptr)
                return nullptr;
            // Filled at the width the table gives it, so its texts wrap as the measuring row's did.
            if (engine::RectTransform* rect = row->GetTransform().Rect())
                rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, m_RecordWidth);
            row->Initialize(*m_SelectedEntries[static_cast<std::size_t>(index)]);
            return &row->Owner();
        },
        [this](engine::GameObject& item) {
            if (GUILogRecord* row = item.GetComponent<GUILogRecord>(); row != nullptr && m_Pool)
                m_Pool->Return(*row);
        },
        [this](int index) {
            if (index < 0 || index >= static_cast<int>(m_SelectedEntries.size()))
                return engine::Vector2(m_RecordWidth, 0.0f);
            return engine::Vector2(m_RecordWidth, EntryHeight(*m_SelectedEntries[static_cast<std::size_t>(index)]));
        });
}

// Fills the measuring row with the entry and reads the height that results. The height is kept on
// the entry, so rebuilds do not lay out the same text again. It holds for the width used at the
// time, so code that changes m_RecordWidth later must also clear the stored heights. A height of 0
// counts as unmeasured and is tried again on the next call.
float GUILogDisplay::EntryHeight(LogModule::LogEntry& entry)
{
    if (entry.height > 0.0f)
        return entry.height;
    GUILogRecord* measure = m_InternalRecord.Get();
    if (measure == nullptr)
        return 0.0f;
    measure->Initialize(entry);
    const engine::RectTransform* rect = measure->GetTransform().Rect();
    entry.height = rect != nullptr ? rect->Size().y : 0.0f;
    return entry.height;
}

void GUILogDisplay::SendLogs()
{
    m_LogsSent = true;
    LogModule* logModule = m_LogModule.Get();
    if (logModule == nullptr)
        return;
    logModule->SendLogs();
    // The label shows logId as it stands after SendLogs has returned, so the two steps keep this
    // order.
    if (engine::Label* label = m_SendLogsText.Get())
        label->SetText("Logs sent: " + logModule->logId);
}

// The click listener captures this viewer and must not stay on a button that outlives it. The
// module and the button may already be gone, so both handles are checked.
void GUILogDisplay::OnDestroyed()
{
    if (LogModule* logModule = m_LogModule.Get())
        logModule->logsUpdated().Remove(m_LogsUpdatedHandler);
    if (engine::Button* button = m_SendLogsButton.Get())
        button->RemoveClickListener(m_SendListener);
}

} // namespace zentu
