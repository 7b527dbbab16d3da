/*
 * Puts the overlay up at once when its owner asks: the object is activated first, then the canvas
 * and the group, each of which is skipped when its handle reads null.
 */
#include "gui/GUIOverlay.h"

#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace zentu
{

void GUIOverlay::DeclareFields(engine::FieldTable<GUIOverlay>& fields)
{
    fields.AddBase<GUIWindow>();
    fields.Add("m_Canvas", &GUIOverlay::m_Canvas).Required();
    fields.Add("m_CanvasGroup", &GUIOverlay::m_CanvasGroup).Required();
}

void GUIOverlay::InstantShow()
{
    Owner().SetActive(true);
    if (engine::Canvas* canvas = m_Canvas.Get())
        canvas->SetEnabled(true);
    if (engine::CanvasGroup* group = m_CanvasGroup.Get())
        group->alpha = 1.0f;
}

} // namespace zentu
