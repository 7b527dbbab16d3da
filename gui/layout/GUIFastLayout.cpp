/*
 * Turns requests into layout passes: a pass measures the object's own rect, collects the children
 * that qualify, sorts them if asked, hands them to the derived class for placement and then tells
 * the listener. A request made before the start is kept in the flag that the update polls, so
 * several requests through the flag in one frame cost one pass. A direct call after the start lays
 * out at once.
 */
#include "gui/layout/GUIFastLayout.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <stdexcept>

namespace zentu
{

void GUIFastLayout::DeclareFields(engine::FieldTable<GUIFastLayout>& fields)
{
    fields.Add("m_Sorted", &GUIFastLayout::m_Sorted);
    fields.Add("m_SortInHierarchy", &GUIFastLayout::m_SortInHierarchy);
    fields.Add("m_IgnoreInactive", &GUIFastLayout::m_IgnoreInactive);
}

void GUIFastLayout::OnStart()
{
    m_Started = true;
    Reposition();
}

void GUIFastLayout::OnUpdate(float deltaSeconds)
{
    (void)deltaSeconds;
    if (!repositionNow)
        return;
    // Cleared before the call, so that an object without a rect logs its error once per request
    // and not in every frame.
    repositionNow = false;
    Reposition();
}

void GUIFastLayout::Reposition()
{
    if (!m_Started)
    {
        repositionNow = true;
        return;
    }
    engine::Transform& transform = GetTransform();
    const engine::RectTransform* rect = transform.Rect();
    if (rect == nullptr)
    {
        ENGINE_LOG_ERROR("#GUIGrid# The layout on '", Owner().Name(),
                         "' works only with 2D UI rectangles (RectTransform)");
        return;
    }
    // Taken before the placement, which reads it through LayoutSize.
    m_Size = rect->Size();

    std::vector<engine::RectTransform*> items;
    for (std::size_t i = 0; i < transform.ChildCount(); ++i)
    {
        engine::Transform& child = transform.Child(i);
        engine::RectTransform* childRect = child.Rect();
        if (childRect == nullptr || child.Owner().IsPendingDestroy())
            continue;
        if (m_IgnoreInactive && !child.Owner().ActiveSelf())
            continue;
        items.push_back(childRect);
    }
    if (m_Sorted)
    {
        SortByName(items);
        if (m_SortInHierarchy)
        {
            // Each one goes to the end in turn, so the sorted children finish in order, after
            // those that were left out.
            for (engine::RectTransform* item : items)
                item->GetTransform().SetAsLastSibling();
        }
    }
    RepositItems(items);

    // Cleared before the callback, so that a request made there still leads to another layout.
    repositionNow = false;
    if (AfterReposition)
        AfterReposition();
}

void GUIFastLayout::RepositItems(const std::vector<engine::RectTransform*>& items)
{
    (void)items;
    throw std::logic_error("Not Implemented");
}

void GUIFastLayout::SortByName(std::vector<engine::RectTransform*>& items)
{
    // Equal names keep their hierarchy order. The comparison is by text, so "Item 10" comes before
    // "Item 2".
    std::stable_sort(items.begin(), items.end(), [](const engine::RectTransform* a, const engine::RectTransform* b) {
        return a->Owner().Name() < b->Owner().Name();
    });
}

} // namespace zentu
