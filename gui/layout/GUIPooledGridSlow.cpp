/*
 * Builds a holder for every slot up front and then, when the scroll position changes, moves items
 * in and out of the holders according to which of them overlap the viewport. Such a change runs
 * two passes over the slots: the first gives back items whose holders have left the view, the
 * second asks for items for the empty holders in view. Holders and items share one index. A
 * restart empties the grid, creates the holders, subscribes and fills, in that order, because the
 * fill tests the holders' rectangles.
 */
#include "gui/layout/GUIPooledGridSlow.h"

#include "gui/layout/GUIPooledGrid.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zentu
{

void GUIPooledGridSlow::DeclareFields(engine::FieldTable<GUIPooledGridSlow>& fields)
{
    fields.Add("m_Scrollview", &GUIPooledGridSlow::m_Scrollview).Required();
    fields.Add("m_Arrangement", &GUIPooledGridSlow::m_Arrangement);
    fields.Add("m_MaxGroupedItems", &GUIPooledGridSlow::m_MaxGroupedItems);
    fields.Add("m_ItemWidth", &GUIPooledGridSlow::m_ItemWidth);
    fields.Add("m_ItemHeight", &GUIPooledGridSlow::m_ItemHeight);
    fields.Add("m_TopLeftOffset", &GUIPooledGridSlow::m_TopLeftOffset);
    fields.Add("m_BottomRightOffset", &GUIPooledGridSlow::m_BottomRightOffset);
    fields.Add("m_ItemStretch", &GUIPooledGridSlow::m_ItemStretch);
    fields.Add("m_TopLeftPadding", &GUIPooledGridSlow::m_TopLeftPadding).Required();
    fields.Add("m_BottomRightPadding", &GUIPooledGridSlow::m_BottomRightPadding).Required();
}

void GUIPooledGridSlow::OnDestroyed()
{
    // The subscribed callback captures this object, so it must not outlive it.
    m_Subscription.Dispose();
}

void GUIPooledGridSlow::Initialize(int count, GUIPooledLayout::PooledItem itemCallback,
                                   GUIPooledLayout::ReturnItem freeCallback)
{
    // Runs while the old FreeItem is still set, and clears the count and callbacks that are
    // assigned next.
    MakeEmpty();
    m_NumberOfItems = std::max(count, 0);
    GetItem = std::move(itemCallback);
    FreeItem = std::move(freeCallback);
    m_Items.resize(static_cast<std::size_t>(m_NumberOfItems));
    InitializeParentsAndHelpers();
    engine::ScrollView* scroll = m_Scrollview.Get();
    if (scroll == nullptr)
    {
        ENGINE_LOG_ERROR("The pooled grid on '", Owner().Name(), "' has no scroll view: it shows none of its ",
                         m_NumberOfItems, " items");
        return;
    }
    m_Subscription = scroll->PositionChanged().Subscribe([this](const engine::Vector2&) { ChangedPosition(); });
    // Nothing has scrolled yet, so the first items are fetched by a direct call.
    ChangedPosition();
}

engine::GameObject* GUIPooledGridSlow::GetItemOnIndex(int index) const
{
    if (index < 0 || index >= m_NumberOfItems || index >= static_cast<int>(m_Items.size()))
        return nullptr;
    // Null for a slot that holds no item at the moment, as when it is out of view.
    return m_Items[static_cast<std::size_t>(index)].Get();
}

// The offset is signed along the scrolling direction, negative downward: Vertical with offset -610
// and thickness 20 covers -630 to -610.
void GUIPooledGridSlow::SetHelper(engine::RectTransform& rect, float offset, float thickness) const
{
    if (m_Arrangement == GUIGrid::Arrangement::Vertical)
    {
        rect.SetAnchors(engine::Vector2(0.0f, 1.0f), engine::Vector2(1.0f, 1.0f));
        rect.SetOffsetMin(engine::Vector2(0.0f, offset - thickness));
        rect.SetOffsetMax(engine::Vector2(0.0f, offset));
    }
    else
    {
        rect.SetAnchors(engine::Vector2(0.0f), engine::Vector2(0.0f, 1.0f));
        rect.SetOffsetMin(engine::Vector2(offset, 0.0f));
        rect.SetOffsetMax(engine::Vector2(offset + thickness, 0.0f));
    }
    rect.GetTransform().SetLocalScale(engine::Vector3(1.0f));
}

void GUIPooledGridSlow::StretchRectTransform(engine::RectTransform& rect)
{
    rect.SetAnchors(engine::Vector2(0.0f), engine::Vector2(1.0f));
    rect.SetOffsetMin(engine::Vector2(0.0f));
    rect.SetOffsetMax(engine::Vector2(0.0f));
}

void GUIPooledGridSlow::InitializeParentsAndHelpers()
{
    engine::RectTransform* content = GetTransform().Rect();
    if (content == nullptr)
    {
        ENGINE_LOG_ERROR("The pooled grid on '", Owner().Name(), "' must have a RectTransform to lay its cells out in");
        return;
    }
    const bool vertical = m_Arrangement == GUIGrid::Arrangement::Vertical;
    const int perGroup = m_MaxGroupedItems < 2 ? 1 : m_MaxGroupedItems;
    if (engine::RectTransform* padding = m_TopLeftPadding.Get())
        SetHelper(*padding, 0.0f, m_TopLeftOffset);

    // The running end of the cells, signed as SetHelper takes it. It moves by one step per
    // completed group and once more for a partly filled last one: Vertical, 7 items at 3 per group
    // with a height of 200 and an offset of 10 give -10 - 3 * 200 = -610.
    float extent = vertical ? -m_TopLeftOffset : m_TopLeftOffset;
    const float step = vertical ? -m_ItemHeight : m_ItemWidth;
    m_ItemParents.reserve(static_cast<std::size_t>(m_NumberOfItems));
    for (int i = 0; i < m_NumberOfItems; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Item %02d", i);
        engine::GameObject& holder = Owner().CreateChild(name);
        auto& rect = holder.AddComponent<engine::RectTransform>();
        holder.GetTransform().SetLocalScale(engine::Vector3(1.0f));
        GUIPooledGrid::PlaceCell(rect, i, m_Arrangement, perGroup, m_ItemWidth, m_ItemHeight, m_TopLeftOffset);
        m_ItemParents.emplace_back(rect);
        if ((i + 1) % perGroup == 0)
            extent += step;
    }
    if (m_NumberOfItems % perGroup != 0)
        extent += step;

    if (engine::RectTransform* padding = m_BottomRightPadding.Get())
        SetHelper(*padding, extent, m_BottomRightOffset);
    // With a bottom offset of 20 the example reaches -630, and SizeContent makes the content 630
    // long.
    GUIPooledGrid::SizeContent(*content, m_Arrangement,
                               extent + (vertical ? -m_BottomRightOffset : m_BottomRightOffset), true);
}

void GUIPooledGridSlow::ChangedPosition()
{
    if (m_NumberOfItems <= 0)
        return;
    const engine::ScrollView* scroll = m_Scrollview.Get();
    const engine::RectTransform* viewport = scroll != nullptr ? scroll->Viewport() : nullptr;
    if (viewport == nullptr)
        return;
    // Checked anew at each step, because the owner's callbacks can empty or restart the grid
    // during a pass.
    const auto inRange = [this](int i) {
        return i < m_NumberOfItems && i < static_cast<int>(m_Items.size()) &&
               i < static_cast<int>(m_ItemParents.size());
    };

    for (int i = 0; inRange(i); ++i)
    {
        engine::GameObject* item = m_Items[static_cast<std::size_t>(i)].Get();
        const engine::RectTransform* holder = m_ItemParents[static_cast<std::size_t>(i)].Get();
        if (item == nullptr)
        {
            // The slot is empty or its item no longer exists; clearing it lets the second pass
            // fill it again.
            m_Items[static_cast<std::size_t>(i)] = {};
            continue;
        }
        // The holder is tested and not the item, so an item's own size or offset has no effect on
        // when it is returned.
        if (holder != nullptr && GUIPooledLayout::RectanglesOverlaps(*holder, *viewport))
            continue;
        // Cleared before the callback, so that the owner already finds the slot empty.
        m_Items[static_cast<std::size_t>(i)] = {};
        if (FreeItem)
            FreeItem(*item);
    }

    // Runs after the first pass, so the owner can hand out again the items it has just got back.
    for (int i = 0; inRange(i); ++i)
    {
        if (m_Items[static_cast<std::size_t>(i)].Get() != nullptr)
            continue;
        engine::RectTransform* holder = m_ItemParents[static_cast<std::size_t>(i)].Get();
        if (holder == nullptr || !GUIPooledLayout::RectanglesOverlaps(*holder, *viewport) || !GetItem)
            continue;
        engine::GameObject* item = GetItem(i);
        // Null leaves the slot empty, and it is asked for again at the next change that finds its
        // holder in view.
        if (item == nullptr || !inRange(i))
            continue;
        engine::Transform& transform = item->GetTransform();
        transform.SetParent(&holder->GetTransform(), false);
        if (engine::RectTransform* rect = transform.Rect())
        {
            // One unit right of and above its anchors, as the grid always placed its items.
            rect->SetAnchoredPosition(engine::Vector2(1.0f));
            // This sets both offsets, so the shift by one unit remains only on items that are not
            // stretched.
            if (m_ItemStretch)
                StretchRectTransform(*rect);
        }
        transform.SetLocalScale(engine::Vector3(1.0f));
        m_Items[static_cast<std::size_t>(i)] = engine::Handle<engine::GameObject>(*item);
    }
}

void GUIPooledGridSlow::MakeEmpty()
{
    if (FreeItem)
    {
        // Copied, as the callback may itself replace FreeItem by restarting the grid.
        const GUIPooledLayout::ReturnItem freeItem = FreeItem;
        for (int i = 0; i < m_NumberOfItems && i < static_cast<int>(m_Items.size()); ++i)
        {
            if (engine::GameObject* item = m_Items[static_cast<std::size_t>(i)].Get())
            {
                m_Items[static_cast<std::size_t>(i)] = {};
                freeItem(*item);
            }
        }
    }
    m_Items.clear();
    // Only after the items have gone back, so that the owner can take them out of the holders
    // first.
    for (auto holder = m_ItemParents.rbegin(); holder != m_ItemParents.rend(); ++holder)
    {
        if (engine::RectTransform* rect = holder->Get())
            rect->Owner().Destroy();
    }
    m_ItemParents.clear();
    m_NumberOfItems = 0;
    // With the count at 0 this makes no holders; it places the paddings again and shrinks the
    // content to the two offsets.
    InitializeParentsAndHelpers();
    m_Subscription.Dispose();
    GetItem = nullptr;
    FreeItem = nullptr;
}

} // namespace zentu
