#pragma once

#include "gui/diagnostics/viewers/GUILogDisplayBase.h"

#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/object/Handle.h"
#include "engine/ui/ImmediateGui.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace engine
{
class Injector;
class Texture;
} // namespace engine

namespace zentu
{

class LogModule;

// The log viewer drawn with the immediate-mode interface over the whole screen: a send button, a row of filter
// toggles (one per entry type, switched on when the type is first met) and a scroll view of the newest entries in
// their colours. Shown and hidden by the gesture; it starts as authored.
class GUILogDisplayOnGUI final : public GUILogDisplayBase, public engine::IImmediateGuiDrawer
{
    ENGINE_TYPE(GUILogDisplayOnGUI)

public:
    // A scroll position beyond any content, so the view opens at its bottom.
    static constexpr float ScrolledToEnd = 45464645632.0f;

    int m_MaxLogEntryRenderedCount = 100; // only the newest this many entries are considered, at least 0
    engine::GuiStyle m_CustomGUIStyle; // the drawing area's

    static void DeclareFields(engine::FieldTable<GUILogDisplayOnGUI>& fields);
    void InjectDependencies(engine::Injector& injector) override;
    void Construct(LogModule& logModule);

    void OnEnabled() override;
    void OnStart() override;
    void OnDisabled() override;

    void ShowHide() override;
    void OnImmediateGui(engine::ImmediateGui& gui) override;

private:
    void MakeStyles(engine::ImmediateGui& gui, float sx);

    // Injected; a core-scene module. Held by handle: at the end of the run the core scene may go first.
    engine::Handle<LogModule> m_LogModule;
    bool m_LogsSent = false;
    std::unordered_map<std::string, bool> m_Filters; // by entry type: shown
    std::optional<engine::GuiStyle> m_HeaderStyle;
    std::optional<engine::GuiStyle> m_MessageStyle;
    std::optional<engine::GuiStyle> m_ToggleStyle;
    std::optional<engine::GuiStyle> m_SendButtonStyle;
    engine::Rect m_GuiRectangle;
    std::shared_ptr<engine::Texture> m_Texture;
    engine::Vector2 m_ReferenceResolution{1920.0f, 1080.0f};
    engine::Vector2 m_ScrollPosition{0.0f, ScrolledToEnd};
    bool m_Registered = false;
};

} // namespace zentu
