#pragma once

#include "gui/layout/GUIGrid.h"
#include "gui/layout/GUIPooledLayout.h"

namespace zentu
{

// A pooled list of equal cells: rows of m_MaxGroupedItems cells stacked downward (Vertical, scrolling vertically)
// or columns of them put side by side (Horizontal, scrolling horizontally). Each cell takes its share of the
// content's width (or height) and the item's own size along the other axis. The arrangement's names mean the
// scrolling direction here, the opposite of GUIGrid's. The hero selection and the mission dialog's lists use it.
class GUIPooledGrid final : public GUIPooledLayout
{
    ENGINE_TYPE(GUIPooledGrid)

public:
    bool m_CenterPivot = false; // the content's pivot at its centre
    GUIGrid::Arrangement m_Arrangement = GUIGrid::Arrangement::Horizontal; // here Vertical scrolls vertically
    int m_MaxGroupedItems = 1; // cells per row (Vertical) or per column (Horizontal); below 2 means 1
    float m_ItemWidth = 200.0f; // the column's width when Horizontal
    float m_ItemHeight = 200.0f; // the row's height when Vertical
    float m_TopLeftOffset = 0.0f; // empty space before the first row or column
    float m_BottomRightOffset = 0.0f; // and after the last

    static void DeclareFields(engine::FieldTable<GUIPooledGrid>& fields);

    // Hands back every item held so far (through the old free callback), then shows count cells with the new
    // callbacks.
    void Initialize(int count, PooledItem itemCallback, ReturnItem freeCallback);

protected:
    void InitializeSizes() override;
    void SetItemSizeAndPosition(engine::RectTransform& rect, int index) override;
    [[nodiscard]] SlotFlow Flow() const override;

private:
    friend class GUIPooledGridSlow;

    // Places a cell of a grid with these settings, as slot index.
    static void PlaceCell(engine::RectTransform& rect, int index, GUIGrid::Arrangement arrangement, int perGroup,
                          float itemWidth, float itemHeight, float topLeftOffset);
    // The content sized to length along the scrolling direction (absolute value used).
    static void SizeContent(engine::RectTransform& content, GUIGrid::Arrangement arrangement, float length,
                            bool centerPivot);
    [[nodiscard]] int CellsPerGroup() const { return m_MaxGroupedItems < 2 ? 1 : m_MaxGroupedItems; }
    void SetContentSize(float length);
};

} // namespace zentu
