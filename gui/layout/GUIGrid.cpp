/*
 * Works out a cell for each child, in the order in which the base hands them over, and moves the
 * child there. Counting places and groups gives the column and row, and from these the cell's
 * centre measured from the layout's top-left corner. The last step converts that centre to
 * whatever anchors the child has. New settings move nothing until the base runs its next layout.
 */
#include "gui/layout/GUIGrid.h"

#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"

namespace zentu
{

void GUIGrid::DeclareFields(engine::FieldTable<GUIGrid>& fields)
{
    fields.AddBase<GUIFastLayout>();
    fields.Add("m_Arrangement", &GUIGrid::m_Arrangement);
    fields.Add("m_MaxGroupedItems", &GUIGrid::m_MaxGroupedItems);
    fields.Add("m_ItemWidth", &GUIGrid::m_ItemWidth);
    fields.Add("m_ItemHeight", &GUIGrid::m_ItemHeight);
}

void GUIGrid::SetUpGrid(int groupedItems, float width, float height)
{
    m_MaxGroupedItems = groupedItems;
    if (width > 0.0f)
        m_ItemWidth = width;
    if (height > 0.0f)
        m_ItemHeight = height;
}

void GUIGrid::RepositItems(const std::vector<engine::RectTransform*>& items)
{
    int place = 0; // in the group
    int group = 0;
    for (engine::RectTransform* item : items)
    {
        const bool rows = m_Arrangement == Arrangement::Horizontal;
        const int column = rows ? place : group;
        const int row = rows ? group : place;
        SetItemPosition(*item, m_ItemWidth * (static_cast<float>(column) + 0.5f),
                        -m_ItemHeight * (static_cast<float>(row) + 0.5f));
        // With 3 items per group and Horizontal cells of 200 by 200, the fifth child has place 1
        // and group 1, so its centre is (300, -300). With a limit of 0 the group stays 0.
        if (m_MaxGroupedItems > 0 && place + 1 >= m_MaxGroupedItems)
        {
            place = 0;
            ++group;
        }
        else
        {
            ++place;
        }
    }
}

void GUIGrid::SetItemPosition(engine::RectTransform& child, float x, float y) const
{
    const engine::Vector2 layout = LayoutSize();
    const engine::Vector2 a0 = child.AnchorMin();
    const engine::Vector2 a1 = child.AnchorMax();
    const engine::Vector2 size = child.Size();

    if (engine::Approximately(a0.x, a1.x))
    {
        engine::Vector2 position = child.AnchoredPosition();
        // In a layout of 600 by 400 with the child's anchors at 0.5, the centre (300, -300) gives
        // x = 300 - 300 = 0 and, further down, y = 400 - 300 - 200 = -100.
        position.x = x - layout.x * a0.x;
        child.SetAnchoredPosition(position);
    }
    else
    {
        engine::Vector2 offsetMin = child.OffsetMin();
        engine::Vector2 offsetMax = child.OffsetMax();
        // Each offset counts from its own anchor: with anchors 0 and 1, a size of 100 and a layout
        // 600 wide, x = 300 gives 250 and -250.
        offsetMin.x = x - size.x * 0.5f - layout.x * a0.x;
        offsetMax.x = x + size.x * 0.5f - layout.x * a1.x;
        child.SetOffsetMin(offsetMin);
        child.SetOffsetMax(offsetMax);
    }

    if (engine::Approximately(a0.y, a1.y))
    {
        engine::Vector2 position = child.AnchoredPosition();
        // Anchors count from the bottom edge but y from the top, hence the added layout height.
        position.y = layout.y + y - layout.y * a0.y;
        child.SetAnchoredPosition(position);
    }
    else
    {
        engine::Vector2 offsetMin = child.OffsetMin();
        engine::Vector2 offsetMax = child.OffsetMax();
        offsetMin.y = layout.y + y - size.y * 0.5f - layout.y * a0.y;
        offsetMax.y = layout.y + y + size.y * 0.5f - layout.y * a1.y;
        child.SetOffsetMin(offsetMin);
        child.SetOffsetMax(offsetMax);
    }
}

} // namespace zentu
