/*
 * Handles clicks along two separate paths. The per-frame update reads the UI's pointer and
 * selection state and stores what it finds in the bounded history, while TrackButtonClick writes
 * straight to the log.
 */
#include "gui/diagnostics/GUIEventTrackingModule.h"

#include "gui/GUIWindow.h"

#include "engine/base/Log.h"
#include "engine/base/Text.h"
#include "engine/object/GameObject.h"
#include "engine/ui/UISystem.h"

namespace zentu
{

std::string GUIEventTrackingModule::ClickInfo::getInfo() const
{
    return engine::ToUpperCase(buttonName) + " in " + engine::ToUpperCase(guiName);
}

void GUIEventTrackingModule::DoUpdate()
{
    engine::UISystem* ui = engine::UISystem::Of(*this);
    if (ui == nullptr || !ui->Events().PrimaryPointerReleased())
        return;
    const engine::GameObject* selected = ui->Events().Selected();
    if (selected == nullptr)
        return;
    if (const GUIWindow* window = selected->GetComponentInParent<GUIWindow>(true))
        SaveClick(selected->Name(), window->Owner().Name());
}

void GUIEventTrackingModule::SaveClick(std::string_view button, std::string_view gui)
{
    // Copies both names, so an entry stays readable after its button or window is gone.
    m_Clicks.Push(ClickInfo{std::string(button), std::string(gui)});
}

std::string GUIEventTrackingModule::GetHistory() const
{
    std::string history;
    // Numbers positions among the clicks kept, not clicks since the start: after 501 clicks the
    // first has been dropped and the second is printed as "1. ".
    std::size_t number = 0;
    m_Clicks.ForEach([&](const ClickInfo& click) {
        history += std::to_string(++number);
        history += ". ";
        history += click.getInfo();
        history += '\n';
    });
    return history;
}

void GUIEventTrackingModule::ClearHistory()
{
    m_Clicks.Clear();
}

void GUIEventTrackingModule::TrackButtonClick(std::string_view button, std::string_view gui)
{
    ENGINE_LOG("Button \"", button, "\" from \"", gui, "\" was clicked");
}

} // namespace zentu
