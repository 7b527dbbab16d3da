/*
 * Works out where each slot of a one-column or one-row list lies and leaves the showing of items
 * to the base class. Initialize stores the callbacks and starts the base's set-up, during which
 * InitializeSizes walks a cursor over the slots, fills two parallel arrays and sizes the content.
 * SetItemSizeAndPosition later reads those arrays to place a rect, and Flow says whether the slots
 * may be searched in order.
 */
#include "gui/layout/GUIPooledTable.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"

#include <cmath>
#include <utility>

namespace zentu
{

void GUIPooledTable::DeclareFields(engine::FieldTable<GUIPooledTable>& fields)
{
    fields.AddBase<GUIPooledLayout>();
    fields.Add("m_Direction", &GUIPooledTable::m_Direction);
    fields.Add("m_ItemPadding", &GUIPooledTable::m_ItemPadding);
    fields.Add("m_TablePadding", &GUIPooledTable::m_TablePadding);
}

void GUIPooledTable::Initialize(int count, PooledItem itemCallback, ReturnItem freeCallback, ItemSize sizeCallback)
{
    // Has to come first: it returns the held items through the old FreeItem, which is overwritten
    // below, and empties the arrays that InitializeSizes appends to.
    MakeEmpty();
    m_NumberOfItems = count;
    GetItem = std::move(itemCallback);
    FreeItem = std::move(freeCallback);
    GetSize = std::move(sizeCallback);
    GUIPooledLayout::Initialize();
}

void GUIPooledTable::MakeEmpty()
{
    m_ItemsPositions.clear();
    m_ItemsSizes.clear();
    GetSize = nullptr;
    GUIPooledLayout::MakeEmpty();
}

void GUIPooledTable::InitializeSizes()
{
    GUIPooledLayout::InitializeSizes();
    const bool down = m_Direction == Direction::Down;
    engine::Vector2 cursor{0.0f};
    if (down)
        cursor.y -= m_TablePadding.y;
    else
        cursor.x += m_TablePadding.x;

    if (m_NumberOfItems > 0 && !GetSize)
        ENGINE_LOG_ERROR("The pooled table on '", Owner().Name(), "' was given ", m_NumberOfItems,
                         " items but no size callback: every item is taken as of no size");
    m_SizesOrdered = true;
    m_ItemsPositions.reserve(static_cast<std::size_t>(m_NumberOfItems));
    m_ItemsSizes.reserve(static_cast<std::size_t>(m_NumberOfItems));
    // The item padding counts on both sides, so neighbours lie two paddings apart. Down with table
    // padding 10, item padding 5 and heights 20 and 30 puts the slots at -15 and -45 and ends the
    // cursor at -90, a content height of 90.
    for (int i = 0; i < m_NumberOfItems; ++i)
    {
        if (down)
            cursor.y -= m_ItemPadding.y;
        else
            cursor.x += m_ItemPadding.x;
        m_ItemsPositions.push_back(cursor);
        const engine::Vector2 size = GetSize ? GetSize(i) : engine::Vector2(0.0f);
        m_ItemsSizes.push_back(size);
        // A negative size moves the cursor back, so a later slot may lie before an earlier one.
        // One such slot makes the whole list Unordered.
        if ((down ? size.y : size.x) < 0.0f)
            m_SizesOrdered = false;
        if (down)
            cursor.y -= m_ItemPadding.y + size.y;
        else
            cursor.x += m_ItemPadding.x + size.x;
    }

    if (down)
        cursor.y -= m_TablePadding.y;
    else
        cursor.x += m_TablePadding.x;
    SetContentSize(cursor);
}

void GUIPooledTable::SetContentSize(const engine::Vector2& size)
{
    engine::RectTransform* content = ContentRect();
    if (content == nullptr)
        return;
    content->SetPivot(engine::Vector2(0.5f));
    if (m_Direction == Direction::Down)
    {
        content->SetAnchors(engine::Vector2(0.0f, 1.0f), engine::Vector2(1.0f, 1.0f));
        // The cursor ends below zero for Down, hence the absolute value.
        content->SetOffsetMin(engine::Vector2(0.0f, -std::abs(size.y)));
        content->SetOffsetMax(engine::Vector2(0.0f));
    }
    else
    {
        content->SetAnchors(engine::Vector2(0.0f), engine::Vector2(0.0f, 1.0f));
        content->SetOffsetMin(engine::Vector2(0.0f));
        content->SetOffsetMax(engine::Vector2(std::abs(size.x), 0.0f));
    }
}

void GUIPooledTable::SetItemSizeAndPosition(engine::RectTransform& rect, int index)
{
    if (index < 0 || index >= static_cast<int>(m_ItemsPositions.size()))
        return;
    const engine::Vector2 position = m_ItemsPositions[static_cast<std::size_t>(index)];
    const engine::Vector2 size = m_ItemsSizes[static_cast<std::size_t>(index)];
    if (m_Direction == Direction::Down)
    {
        rect.SetAnchors(engine::Vector2(0.5f, 1.0f), engine::Vector2(0.5f, 1.0f));
        // A slot at -15 of size 100 by 20 spans -50 to 50 across and -35 to -15 down from the
        // content's top edge.
        rect.SetOffsetMin(engine::Vector2(-size.x * 0.5f, position.y - size.y));
        rect.SetOffsetMax(engine::Vector2(size.x * 0.5f, position.y));
    }
    else
    {
        rect.SetAnchors(engine::Vector2(0.0f, 0.5f), engine::Vector2(0.0f, 0.5f));
        rect.SetOffsetMin(engine::Vector2(position.x, -size.y * 0.5f));
        rect.SetOffsetMax(engine::Vector2(position.x + size.x, size.y * 0.5f));
    }
}

GUIPooledLayout::SlotFlow GUIPooledTable::Flow() const
{
    if (!m_SizesOrdered)
        return SlotFlow::Unordered;
    return m_Direction == Direction::Down ? SlotFlow::Down : SlotFlow::Right;
}

} // namespace zentu
