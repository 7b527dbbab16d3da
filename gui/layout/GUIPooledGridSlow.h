#pragma once

#include "gui/layout/GUIGrid.h"
#include "gui/layout/GUIPooledLayout.h"

#include "engine/async/Subscription.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <vector>

namespace zentu
{

// The older pooled grid: one holder rect per slot ("Item 00", "Item 01", ...) laid out in the content once per
// Initialize, and an item placed inside a holder while the holder overlaps the viewport. It leaves the items'
// activity to the owner. Kept for screens authored with it; the game's lists use GUIPooledGrid.
class GUIPooledGridSlow final : public engine::Component
{
    ENGINE_TYPE(GUIPooledGridSlow)

public:
    engine::Handle<engine::ScrollView> m_Scrollview; // required; the grid sits on its content
    GUIGrid::Arrangement m_Arrangement = GUIGrid::Arrangement::Horizontal; // Vertical scrolls vertically
    int m_MaxGroupedItems = 1; // below 2 means 1
    float m_ItemWidth = 200.0f;
    float m_ItemHeight = 200.0f;
    float m_TopLeftOffset = 0.0f;
    float m_BottomRightOffset = 0.0f;
    bool m_ItemStretch = false; // items fill their holder
    engine::Handle<engine::RectTransform> m_TopLeftPadding; // required; placed in the space before the first cell
    engine::Handle<engine::RectTransform> m_BottomRightPadding; // required; and in the space after the last

    static void DeclareFields(engine::FieldTable<GUIPooledGridSlow>& fields);

    void OnDestroyed() override;

    // Hands back every item held so far, then lays out count holders and shows the items of those in view.
    void Initialize(int count, GUIPooledLayout::PooledItem itemCallback, GUIPooledLayout::ReturnItem freeCallback);
    void MakeEmpty();
    [[nodiscard]] engine::GameObject* GetItemOnIndex(int index) const;

private:
    void InitializeParentsAndHelpers();
    void SetHelper(engine::RectTransform& rect, float offset, float thickness) const;
    static void StretchRectTransform(engine::RectTransform& rect);
    void ChangedPosition();

    int m_NumberOfItems = 0;
    std::vector<engine::Handle<engine::GameObject>> m_Items;
    std::vector<engine::Handle<engine::RectTransform>> m_ItemParents; // the holders, one per slot
    GUIPooledLayout::PooledItem GetItem;
    GUIPooledLayout::ReturnItem FreeItem;
    engine::Subscription m_Subscription;
};

} // namespace zentu
