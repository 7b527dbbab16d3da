#pragma once

#include "gui/layout/GUIFastLayout.h"

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// Puts the children into a table, row by row from the layout's top edge, whose columns take the width of their
// widest child and whose rows the height of their tallest; each child is centred in its cell.
class GUITable final : public GUIFastLayout
{
    ENGINE_TYPE(GUITable)

public:
    enum class Direction : std::uint8_t
    {
        Down = 0, // the first row at the top, later rows below it
        Up = 1, // the first row standing on the layout's top edge, later rows above it
    };

    static void DeclareFields(engine::FieldTable<GUITable>& fields);

    Direction m_Direction = Direction::Down;
    int m_Columns = 0; // 0 or less: a single column
    engine::Vector2 m_Padding{0.0f}; // the gap between columns (x) and between rows (y), in layout units

protected:
    void RepositItems(const std::vector<engine::RectTransform*>& items) override;

private:
    // (cx, cy) is the cell's top-left corner from the layout's top-left corner (its bottom-left for Up), y upward.
    void SetItemPosition(engine::RectTransform& child, float cx, float cy, float cellWidth, float cellHeight) const;

    std::vector<float> m_ColumnWidths; // of the layout under way; kept for their room
    std::vector<float> m_RowHeights;
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::GUITable::Direction>
{
    static constexpr EnumName<zentu::GUITable::Direction> entries[] = {{zentu::GUITable::Direction::Down, "Down"},
                                                                       {zentu::GUITable::Direction::Up, "Up"}};
};
