#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/serial/Asset.h"

#include <memory>
#include <vector>

namespace engine
{
class Template;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// Which widgets (header, footer) accompany a screen: a data asset under "GUI/Menu/WidgetLooks/", set on each
// screen. A widget is known by the class of the widget component on its template's root; the same class listed
// twice counts once, and the list's order is the order in which missing widgets are shown.
class WidgetLook final : public engine::Asset
{
    ENGINE_TYPE(WidgetLook)

public:
    struct WidgetInfo
    {
        std::shared_ptr<engine::Template> widgetPrefab; // its root carries a GUIWidget

        static void DeclareFields(engine::FieldTable<WidgetInfo>& fields);
    };

    std::vector<WidgetInfo> widgets;

    static void DeclareFields(engine::FieldTable<WidgetLook>& fields);
};

} // namespace zentu
