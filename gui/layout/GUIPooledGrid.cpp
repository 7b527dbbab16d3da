/*
 * Supplies the grid arithmetic for the pooled base: how long the content is for a number of items,
 * where a slot's cell lies and in which direction the slots run. The base asks for a cell both to
 * test a slot against the viewport and to place a real item, so the two agree. A cell is a share
 * of the anchors across the scrolling direction and a pair of offsets along it, so it follows the
 * content's width or height.
 */
#include "gui/layout/GUIPooledGrid.h"

#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"

#include <cmath>
#include <utility>

namespace zentu
{

void GUIPooledGrid::DeclareFields(engine::FieldTable<GUIPooledGrid>& fields)
{
    fields.AddBase<GUIPooledLayout>();
    fields.Add("m_CenterPivot", &GUIPooledGrid::m_CenterPivot);
    fields.Add("m_Arrangement", &GUIPooledGrid::m_Arrangement);
    fields.Add("m_MaxGroupedItems", &GUIPooledGrid::m_MaxGroupedItems);
    fields.Add("m_ItemWidth", &GUIPooledGrid::m_ItemWidth);
    fields.Add("m_ItemHeight", &GUIPooledGrid::m_ItemHeight);
    fields.Add("m_TopLeftOffset", &GUIPooledGrid::m_TopLeftOffset);
    fields.Add("m_BottomRightOffset", &GUIPooledGrid::m_BottomRightOffset);
}

void GUIPooledGrid::Initialize(int count, PooledItem itemCallback, ReturnItem freeCallback)
{
    // Has to come first: it returns the old items through the old callback and then clears the
    // count and both callbacks, which would wipe out the new ones.
    MakeEmpty();
    m_NumberOfItems = count;
    GetItem = std::move(itemCallback);
    FreeItem = std::move(freeCallback);
    // This may already call the new GetItem, so the count and the callbacks have to be in place.
    GUIPooledLayout::Initialize();
}

void GUIPooledGrid::InitializeSizes()
{
    GUIPooledLayout::InitializeSizes();
    const int perGroup = CellsPerGroup();
    const float step = m_Arrangement == GUIGrid::Arrangement::Vertical ? m_ItemHeight : m_ItemWidth;
    // Rounded up, so that a partly filled group gets its full step: 10 items at 3 per group make
    // (10 + 2) / 3 = 4 groups. With a step of 200 and offsets of 10 and 20 the content is 830
    // long.
    const int groups = m_NumberOfItems > 0 ? (m_NumberOfItems + perGroup - 1) / perGroup : 0;
    SetContentSize(m_TopLeftOffset + step * static_cast<float>(groups) + m_BottomRightOffset);
}

void GUIPooledGrid::SetContentSize(float length)
{
    if (engine::RectTransform* content = ContentRect())
        SizeContent(*content, m_Arrangement, length, m_CenterPivot);
}

void GUIPooledGrid::SizeContent(engine::RectTransform& content, GUIGrid::Arrangement arrangement, float length,
                                bool centerPivot)
{
    if (centerPivot)
        content.SetPivot(engine::Vector2(0.5f));
    // GUIPooledGridSlow counts downward when Vertical and passes a negative length.
    const float extent = std::abs(length);
    if (arrangement == GUIGrid::Arrangement::Vertical)
    {
        content.SetAnchors(engine::Vector2(0.0f, 1.0f), engine::Vector2(1.0f, 1.0f));
        content.SetOffsetMin(engine::Vector2(0.0f, -extent));
        content.SetOffsetMax(engine::Vector2(0.0f));
    }
    else
    {
        content.SetAnchors(engine::Vector2(0.0f), engine::Vector2(0.0f, 1.0f));
        content.SetOffsetMin(engine::Vector2(0.0f));
        content.SetOffsetMax(engine::Vector2(extent, 0.0f));
    }
}

void GUIPooledGrid::SetItemSizeAndPosition(engine::RectTransform& rect, int index)
{
    PlaceCell(rect, index, m_Arrangement, CellsPerGroup(), m_ItemWidth, m_ItemHeight, m_TopLeftOffset);
}

void GUIPooledGrid::PlaceCell(engine::RectTransform& rect, int index, GUIGrid::Arrangement arrangement, int perGroup,
                              float itemWidth, float itemHeight, float topLeftOffset)
{
    // perGroup must be at least 1, since it divides. Slot 7 at 3 per group is place 1 of group 2;
    // Vertical, with a height of 200 and an offset of 10, it takes the middle third of the width
    // and reaches from -610 to -410.
    const auto place = static_cast<float>(index % perGroup);
    const auto group = static_cast<float>(index / perGroup);
    const float share = 1.0f / static_cast<float>(perGroup);
    if (arrangement == GUIGrid::Arrangement::Vertical)
    {
        // The cell takes its share of the width; itemWidth plays no part.
        rect.SetAnchors(engine::Vector2(engine::Clamp01(share * place), 1.0f),
                        engine::Vector2(engine::Clamp01(share * place + share), 1.0f));
        rect.SetOffsetMin(engine::Vector2(0.0f, -topLeftOffset - itemHeight * group - itemHeight));
        rect.SetOffsetMax(engine::Vector2(0.0f, -topLeftOffset - itemHeight * group));
    }
    else
    {
        // The first cell of a column at the top, each taking its share of the height; itemHeight plays no part.
        const float top = engine::Clamp01(share * (static_cast<float>(perGroup) - place));
        // Clamped because rounding could put the last cell's edge just outside the content.
        const float bottom = engine::Clamp01(top - share);
        rect.SetAnchors(engine::Vector2(0.0f, bottom), engine::Vector2(0.0f, top));
        rect.SetOffsetMin(engine::Vector2(topLeftOffset + itemWidth * group, 0.0f));
        rect.SetOffsetMax(engine::Vector2(topLeftOffset + itemWidth * (group + 1.0f), 0.0f));
    }
}

GUIPooledLayout::SlotFlow GUIPooledGrid::Flow() const
{
    // A row or column of negative size could put a cell before the one ahead of it.
    if (m_Arrangement == GUIGrid::Arrangement::Vertical)
        return m_ItemHeight >= 0.0f ? SlotFlow::Down : SlotFlow::Unordered;
    // A size of zero keeps the order: the cells then coincide, but none goes backward.
    return m_ItemWidth >= 0.0f ? SlotFlow::Right : SlotFlow::Unordered;
}

} // namespace zentu
