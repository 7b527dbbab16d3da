#pragma once

#include "gui/layout/GUIFastLayout.h"

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// Puts the children into equal cells, row by row (Horizontal) or column by column (Vertical), from the layout's
// top-left corner, each child centred on its cell. The stat and reward lists and the log viewer's filter toggles
// use it.
class GUIGrid final : public GUIFastLayout
{
    ENGINE_TYPE(GUIGrid)

public:
    enum class Arrangement : std::uint8_t
    {
        Horizontal = 0, // fills rows left to right, the rows going down
        Vertical = 1, // fills columns top to bottom, the columns going right
    };

    static void DeclareFields(engine::FieldTable<GUIGrid>& fields);

    // Items per group (0 or less: unlimited); a width or height above 0 replaces the cell's. Does not lay out.
    void SetUpGrid(int groupedItems, float width, float height);
    [[nodiscard]] int maxGroupedItems() const { return m_MaxGroupedItems; }

    Arrangement m_Arrangement = Arrangement::Horizontal;
    int m_MaxGroupedItems = 0; // items per row (per column when Vertical); 0 or less: one row (column) of all
    float m_ItemWidth = 200.0f; // the cell's size, in layout units
    float m_ItemHeight = 200.0f;

protected:
    void RepositItems(const std::vector<engine::RectTransform*>& items) override;

private:
    // (x, y) from the layout's top-left corner, x to the right and y up (so negative downward): the child's pivot
    // lands there on an axis where its anchors meet, and it keeps its size centred there where they are apart.
    void SetItemPosition(engine::RectTransform& child, float x, float y) const;
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::GUIGrid::Arrangement>
{
    static constexpr EnumName<zentu::GUIGrid::Arrangement> entries[] = {
        {zentu::GUIGrid::Arrangement::Horizontal, "Horizontal"}, {zentu::GUIGrid::Arrangement::Vertical, "Vertical"}};
};
