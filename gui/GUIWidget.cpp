/*
 * Finds a widget's place with one forward scan of its siblings, keeping the slot just after the
 * last screen or lower-ordered widget passed.
 */
#include "gui/GUIWidget.h"

#include "gui/GUIDialog.h"
#include "gui/GUIScreen.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"

#include <cstddef>

namespace zentu
{

void GUIWidget::DeclareFields(engine::FieldTable<GUIWidget>& fields)
{
    fields.AddBase<GUIWindow>();
    fields.Add("m_WidgetOrder", &GUIWidget::m_WidgetOrder);
}

void GUIWidget::SetAsCorrectSibling()
{
    const engine::GameObject* parent = Owner().Parent();
    if (parent == nullptr)
        return;
    // With siblings screen, order 1, order 5, dialog and then this widget of order 3, the target
    // goes 1, then 2, and the scan stops at order 5, so the widget lands between the two. Zero
    // stays when nothing belongs below.
    std::size_t target = 0;
    for (std::size_t index = 0; index < parent->ChildCount(); ++index)
    {
        const engine::GameObject& child = parent->Child(index);
        if (child.GetComponent<GUIScreen>() != nullptr)
        {
            target = index + 1;
            continue;
        }
        const GUIWidget* widget = child.GetComponent<GUIWidget>();
        if (widget != nullptr && widget != this)
        {
            if (widget->m_WidgetOrder >= m_WidgetOrder)
                break;
            target = index + 1;
            continue;
        }
        if (child.GetComponent<GUIDialog>() != nullptr)
            break;
    }
    GetTransform().SetSiblingIndex(target);
}

} // namespace zentu
