#pragma once

#include "gui/layout/GUIPooledLayout.h"

#include "engine/math/Math.h"
#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// A pooled list of items of their own sizes stacked in one column (Down, scrolling vertically) or one row (Right,
// scrolling horizontally), each centred across the list. The slots' places are worked out once per Initialize
// from the size callback. The log viewer lists its records with one.
class GUIPooledTable final : public GUIPooledLayout
{
    ENGINE_TYPE(GUIPooledTable)

public:
    enum class Direction : std::uint8_t
    {
        Down = 0,
        Right = 1,
    };
    // The width and height of the slot's item, in layout units.
    using ItemSize = std::function<engine::Vector2(int index)>;

    Direction m_Direction = Direction::Down;
    engine::Vector2 m_ItemPadding{0.0f}; // before and after every item along the direction (y for Down, x for Right)
    engine::Vector2 m_TablePadding{0.0f}; // a further margin at both ends of the list

    static void DeclareFields(engine::FieldTable<GUIPooledTable>& fields);

    // Hands back every item held so far (through the old free callback), then shows count slots with the new
    // callbacks. The size callback is needed whenever count is above 0.
    void Initialize(int count, PooledItem itemCallback, ReturnItem freeCallback, ItemSize sizeCallback);
    void MakeEmpty() override;

protected:
    void InitializeSizes() override;
    void SetItemSizeAndPosition(engine::RectTransform& rect, int index) override;
    [[nodiscard]] SlotFlow Flow() const override;

private:
    // The content's size (absolute values used) for the list's direction.
    void SetContentSize(const engine::Vector2& size);

    ItemSize GetSize;
    std::vector<engine::Vector2> m_ItemsPositions; // each slot's top-left corner along the list, from its start
    std::vector<engine::Vector2> m_ItemsSizes;
    bool m_SizesOrdered = true; // no slot had a negative size along the direction, so the slots follow in order
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::GUIPooledTable::Direction>
{
    static constexpr EnumName<zentu::GUIPooledTable::Direction> entries[] = {
        {zentu::GUIPooledTable::Direction::Down, "Down"}, {zentu::GUIPooledTable::Direction::Right, "Right"}};
};
