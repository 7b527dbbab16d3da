/*
 * Maps the look's widget list, and the template reference in each entry, to the field names used
 * in serialized data.
 */
#include "gui/WidgetLook.h"

#include "engine/content/Template.h"
#include "engine/serial/FieldTable.h"

namespace zentu
{

void WidgetLook::WidgetInfo::DeclareFields(engine::FieldTable<WidgetInfo>& fields)
{
    fields.Add("widgetPrefab", &WidgetInfo::widgetPrefab);
}

void WidgetLook::DeclareFields(engine::FieldTable<WidgetLook>& fields)
{
    fields.Add("widgets", &WidgetLook::widgets);
}

} // namespace zentu
