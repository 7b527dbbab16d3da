/*
 * Arranges rects in a grid whose cells fit their contents, without resizing the rects.
 * RepositItems goes over the items twice: first to find the column widths and row heights, then to
 * walk a cursor from cell to cell. SetItemPosition centres each child in its cell and turns that
 * place into values relative to the child's own anchors.
 */
#include "gui/layout/GUITable.h"

#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>

namespace zentu
{

void GUITable::DeclareFields(engine::FieldTable<GUITable>& fields)
{
    fields.AddBase<GUIFastLayout>();
    fields.Add("m_Direction", &GUITable::m_Direction);
    fields.Add("m_Columns", &GUITable::m_Columns);
    fields.Add("m_Padding", &GUITable::m_Padding);
}

void GUITable::RepositItems(const std::vector<engine::RectTransform*>& items)
{
    const std::size_t count = items.size();
    // Past this point there is at least one column, so the remainders and divisions by columns
    // below are sound.
    if (count == 0)
        return;
    std::size_t columns = 1;
    std::size_t rows = count;
    if (m_Columns > 0)
    {
        const auto wanted = static_cast<std::size_t>(m_Columns);
        columns = std::min(wanted, count);
        // Rounds up: 7 items in 3 columns need 3 rows. With 2 items and 5 columns wanted, there
        // are 2 columns and 1 row.
        rows = (count + wanted - 1) / wanted;
    }

    m_ColumnWidths.assign(columns, 0.0f);
    m_RowHeights.assign(rows, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
    {
        const engine::Vector2 size = items[i]->Size();
        float& width = m_ColumnWidths[i % columns];
        float& height = m_RowHeights[i / columns];
        width = std::max(width, size.x);
        height = std::max(height, size.y);
    }

    float x = 0.0f;
    float y = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t column = i % columns;
        const std::size_t row = i / columns;
        SetItemPosition(*items[i], x, y, m_ColumnWidths[column], m_RowHeights[row]);
        if (column + 1 < columns)
        {
            x += m_ColumnWidths[column] + m_Padding.x;
        }
        else
        {
            x = 0.0f;
            const float step = m_RowHeights[row] + m_Padding.y;
            // With a row height of 20 and padding 5, the second row starts at -25 for Down and at
            // 25 for Up.
            y += m_Direction == Direction::Down ? -step : step;
        }
    }
}

void GUITable::SetItemPosition(engine::RectTransform& child, float cx, float cy, float cellWidth,
                               float cellHeight) const
{
    const engine::Vector2 layout = LayoutSize();
    const engine::Vector2 a0 = child.AnchorMin();
    const engine::Vector2 a1 = child.AnchorMax();
    const engine::Vector2 size = child.Size();

    const float left = cx + (cellWidth - size.x) * 0.5f;
    if (engine::Approximately(a0.x, a1.x))
    {
        engine::Vector2 position = child.AnchoredPosition();
        // The distance from the anchor to the child's centre. In a layout 400 wide, a child 60
        // wide in a first cell of 100, anchored at 0.5, gets 20 + 30 - 200 = -150.
        position.x = left + size.x * 0.5f - layout.x * a0.x;
        child.SetAnchoredPosition(position);
    }
    else
    {
        engine::Vector2 offsetMin = child.OffsetMin();
        engine::Vector2 offsetMax = child.OffsetMax();
        // Each offset is taken from its own anchor, so the edges stay size.x apart and a stretched
        // child keeps its width.
        offsetMin.x = left - layout.x * a0.x;
        offsetMax.x = left + size.x - layout.x * a1.x;
        child.SetOffsetMin(offsetMin);
        child.SetOffsetMax(offsetMax);
    }

    // For Up the cursor marks the row's bottom edge.
    const float spare = (cellHeight - size.y) * 0.5f;
    // The child's top edge, measured upward from the layout's top.
    const float top = m_Direction == Direction::Down ? cy - spare : cy + spare + size.y;
    if (engine::Approximately(a0.y, a1.y))
    {
        engine::Vector2 position = child.AnchoredPosition();
        // Anchors count from the layout's bottom while top counts from its upper edge, so layout.y
        // is added to bring both to the same origin.
        position.y = layout.y + top - size.y * 0.5f - layout.y * a0.y;
        child.SetAnchoredPosition(position);
    }
    else
    {
        engine::Vector2 offsetMin = child.OffsetMin();
        engine::Vector2 offsetMax = child.OffsetMax();
        offsetMin.y = layout.y + top - size.y - layout.y * a0.y;
        offsetMax.y = layout.y + top - layout.y * a1.y;
        child.SetOffsetMin(offsetMin);
        child.SetOffsetMax(offsetMax);
    }
}

} // namespace zentu
