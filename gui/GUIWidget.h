#pragma once

#include "gui/GUIWindow.h"

namespace zentu
{

// A bar or panel (the header, the footer) that accompanies some screens: the GUI module shows and hides it as
// each screen's widget look says. Widgets are drawn above the screens and below the dialogs, in their order.
class GUIWidget : public GUIWindow
{
    ENGINE_TYPE(GUIWidget)

public:
    int m_WidgetOrder = 0; // the widget's layer among its menu's widgets: lower is drawn first, so below

    static void DeclareFields(engine::FieldTable<GUIWidget>& fields);

    // Directly above the last screen or lower-ordered widget that comes before the first dialog or the first
    // widget of the same or a higher order; among widgets of one order the newest goes below the older ones.
    void SetAsCorrectSibling() override;
};

} // namespace zentu
