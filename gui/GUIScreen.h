#pragma once

#include "gui/GUIWindow.h"

#include <memory>

namespace zentu
{

class GUIMenu;
class WidgetLook;

// A window that fills the display; at most one is current, changed only through the GUI module. Showing it shows
// the widgets its look lists and hides the others. Created first among its menu's windows, so drawn at the
// bottom; when it is destroyed the GUI module forgets it and resets.
class GUIScreen : public GUIWindow
{
    ENGINE_TYPE(GUIScreen)

public:
    // Required: the widgets shown with this screen.
    std::shared_ptr<WidgetLook> m_WidgetLook;

    static void DeclareFields(engine::FieldTable<GUIScreen>& fields);
    void InjectDependencies(engine::Injector& injector) override;

    void OnDestroyed() override;

    void Show() override;
    // First among its siblings.
    void SetAsCorrectSibling() override;

    // The menu the screen belongs to; null outside a menu.
    [[nodiscard]] GUIMenu* Menu() const;

private:
    void Construct(GUIMenu* menu);

    engine::Handle<GUIMenu> m_Menu;
};

} // namespace zentu
