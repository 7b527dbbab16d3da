/*
 * Draws the log viewer afresh on each immediate-mode call: background, send button, filter
 * toggles, then the scrolled entries. Enabling the component registers it as a drawer with the UI
 * system, and OnImmediateGui does the work while m_Showed is set and the log module is alive.
 * OnStart prepares the texture, rectangle and reference resolution that the drawing uses. The
 * filter states and the scroll position live in members, because the controls are handed the old
 * value on each call and return the new one.
 */
#include "gui/diagnostics/viewers/GUILogDisplayOnGUI.h"

#include "gui/diagnostics/LogModule.h"

#include "engine/di/Injector.h"
#include "engine/math/Color.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace zentu
{

namespace
{

constexpr engine::Color32 Background{77, 77, 77, 255};

[[nodiscard]] float Round(float value)
{
    return std::nearbyint(value);
}

} // namespace

void GUILogDisplayOnGUI::DeclareFields(engine::FieldTable<GUILogDisplayOnGUI>& fields)
{
    fields.AddBase<GUILogDisplayBase>();
    // The lower bound matters because OnImmediateGui casts the count to std::size_t, where a
    // negative value would turn into a huge limit.
    fields.Add("m_MaxLogEntryRenderedCount", &GUILogDisplayOnGUI::m_MaxLogEntryRenderedCount).AtLeast(0);
}

void GUILogDisplayOnGUI::InjectDependencies(engine::Injector& injector)
{
    GUILogDisplayBase::InjectDependencies(injector);
    injector.Call(*this, &GUILogDisplayOnGUI::Construct);
}

void GUILogDisplayOnGUI::Construct(LogModule& logModule)
{
    m_LogModule = engine::Handle<LogModule>(logModule);
}

void GUILogDisplayOnGUI::OnEnabled()
{
    if (engine::UISystem* ui = engine::UISystem::Of(*this))
    {
        ui->AddImmediateDrawer(*this);
        m_Registered = true;
    }
}

void GUILogDisplayOnGUI::OnDisabled()
{
    // Pairs the removal with an OnEnabled that did register; without a UI system at that time
    // there is nothing to remove.
    if (!m_Registered)
        return;
    if (engine::UISystem* ui = engine::UISystem::Of(*this))
        ui->RemoveImmediateDrawer(*this);
    m_Registered = false;
}

void GUILogDisplayOnGUI::OnStart()
{
    // With no scaler on this object or above it, the default of 1920 by 1080 stays.
    if (const auto* scaler = Owner().GetComponentInParent<engine::CanvasScaler>(true))
        m_ReferenceResolution = scaler->referenceResolution;
    m_Texture = engine::ImmediateGui::SolidTexture(engine::ToColor(Background));
    const engine::UISystem* ui = engine::UISystem::Of(*this);
    const engine::Vector2 screen = ui != nullptr ? ui->GetScreen().Size() : engine::Vector2(0.0f);
    m_GuiRectangle = engine::Rect{0.0f, 0.0f, screen.x, screen.y};
    m_Filters.clear();
    m_ScrollPosition = engine::Vector2(0.0f, ScrolledToEnd);
}

void GUILogDisplayOnGUI::ShowHide()
{
    // Hiding leaves the state alone; each showing starts at the newest entries and lets the logs
    // be sent again.
    if (!m_Showed)
        return;
    m_ScrollPosition = engine::Vector2(0.0f, ScrolledToEnd);
    m_LogsSent = false;
}

void GUILogDisplayOnGUI::MakeStyles(engine::ImmediateGui& gui, float sx)
{
    // All four styles are set together at the end of the first call, so the header style alone
    // tells whether they exist.
    if (m_HeaderStyle)
        return;
    engine::GuiStyle header = gui.Skin().label;
    header.wordWrap = true;
    header.stretchHeight = false;
    header.margin = engine::GuiOffsets::All(Round(4.0f * sx));
    header.padding = engine::GuiOffsets{};
    header.padding.top = Round(3.0f * sx);
    header.fontSize = static_cast<int>(Round(25.0f * sx));
    header.bold = true;

    // Copied from the header to share its wrapping and margin; only the padding, font size and
    // weight are replaced.
    engine::GuiStyle message = header;
    message.padding = engine::GuiOffsets{};
    message.padding.bottom = Round(3.0f * sx);
    message.fontSize = static_cast<int>(Round(20.0f * sx));
    message.bold = false;

    engine::GuiStyle toggle = gui.Skin().button;
    toggle.fontSize = static_cast<int>(Round(20.0f * sx));
    engine::GuiStyle send = gui.Skin().button;
    send.fontSize = static_cast<int>(Round(33.0f * sx));

    m_HeaderStyle = header;
    m_MessageStyle = message;
    m_ToggleStyle = toggle;
    m_SendButtonStyle = send;
}

void GUILogDisplayOnGUI::OnImmediateGui(engine::ImmediateGui& gui)
{
    LogModule* logModule = m_LogModule.Get();
    // Leaves before the first Begin call, so no area or group stays open.
    if (!m_Showed || logModule == nullptr)
        return;
    const engine::UISystem* ui = engine::UISystem::Of(*this);
    const engine::Vector2 screen = ui != nullptr ? ui->GetScreen().Size() : engine::Vector2(0.0f);
    const float sx = screen.x / m_ReferenceResolution.x;
    const float sy = screen.y / m_ReferenceResolution.y;

    MakeStyles(gui, sx);
    gui.Skin().verticalScrollbar.fixedWidth = 60.0f * sx;
    gui.Skin().verticalScrollbarThumb.fixedWidth = 60.0f * sx;

    gui.Box(m_GuiRectangle, m_Texture);
    gui.BeginArea(m_GuiRectangle, m_CustomGUIStyle);

    const std::string sendText = m_LogsSent ? "LOGS SENT: " + logModule->logId : "Send logs to database";
    // The button is called first in the condition, so it is still drawn after a send; m_LogsSent
    // then blocks another send until the next showing.
    if (gui.Button(sendText, *m_SendButtonStyle, engine::GuiOptions{0.0f, 60.0f * sy}) && !m_LogsSent)
    {
        m_LogsSent = true;
        logModule->SendLogs();
    }

    // The types in the order the module first met them; a type stays once met, also after its entries are gone.
    const std::vector<std::string> types = logModule->logTypes();
    gui.BeginHorizontal(engine::GuiStyle{}, engine::GuiOptions{0.0f, 35.0f * sy});
    for (const std::string& type : types)
    {
        // Adds a newly met type switched on and leaves the user's choice for a known type as it
        // is.
        auto [filter, added] = m_Filters.try_emplace(type, true);
        (void)added;
        filter->second = gui.Toggle(filter->second, type + "s", *m_ToggleStyle, engine::GuiOptions{0.0f, 35.0f * sy});
    }
    gui.EndHorizontal();

    m_ScrollPosition = gui.BeginScrollView(m_ScrollPosition);
    gui.color = engine::Color::White();
    const std::vector<std::shared_ptr<LogModule::LogEntry>> entries = logModule->logEntries();
    // With 250 entries and a limit of 100 the loop covers indices 150 to 249. The limit applies
    // before the filters, so entries of hidden types count towards it too.
    const std::size_t considered = std::min(entries.size(), static_cast<std::size_t>(m_MaxLogEntryRenderedCount));
    const engine::Color contentColor = gui.contentColor;
    for (std::size_t i = entries.size() - considered; i < entries.size(); ++i)
    {
        const LogModule::LogEntry& entry = *entries[i];
        const auto filter = m_Filters.find(entry.type());
        // An entry whose type has no filter yet is shown.
        if (filter != m_Filters.end() && !filter->second)
            continue;
        gui.contentColor = entry.color();
        gui.Label(entry.message(), *m_HeaderStyle);
        gui.Label(entry.stackTrace(), *m_MessageStyle);
    }
    // Put back so that the last entry's colour does not tint what is drawn afterwards.
    gui.contentColor = contentColor;
    gui.EndScrollView();
    gui.EndArea();
}

} // namespace zentu
