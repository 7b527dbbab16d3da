#pragma once

#include "core/LocalizationModule.h"
#include "core/configurations/ConfigurationBase.h"
#include "progression/Card.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/IHeroSlots.h"
#include "progression/IItem.h"
#include "progression/detail/ItemMath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zentu
{

// The base of every item: the level rows of its table (TRow) under the bought index of its slot, which the slot
// kind reads from the hero (StoredIndex). TInterface is the item interface the kind implements.
//
// A table without rows (or no table at all) has no level to read: every figure is then 0 and the item counts as
// at its maximum level, so nothing is offered for upgrade.
template <typename TRow, typename TInterface>
class Item : public TInterface
{
public:
    [[nodiscard]] std::string id() const override { return m_ItemId; }
    [[nodiscard]] std::int32_t boughtIndex() const override { return ClampIndex(StoredIndex()); }
    // The row of the level to buy next: the one after the bought row, or the bought row itself at the last. Counted
    // from the bought row, so a damaged negative index offers the second row, as the server prices it, and not the
    // first row for free.
    [[nodiscard]] std::int32_t nextIndex() const { return ClampIndex(static_cast<std::int64_t>(boughtIndex()) + 1); }
    [[nodiscard]] std::int32_t maxLevel() const override { return RowCount(); }
    [[nodiscard]] std::int32_t level() const override { return Read(BoughtRow(), &TRow::itemLevel); }
    [[nodiscard]] bool isMaxLevel() const override { return level() >= maxLevel(); }

    [[nodiscard]] std::int32_t softPrice() const override { return Read(NextRow(), &TRow::softCost); }
    [[nodiscard]] std::int32_t cardPrice() const override { return Read(NextRow(), &TRow::cardCount); }
    [[nodiscard]] std::int32_t power() const override { return Read(BoughtRow(), &TRow::power); }
    [[nodiscard]] std::int32_t maxPower() const override { return Read(RowAt(RowCount() - 1), &TRow::power); }
    [[nodiscard]] std::int32_t nextLevelPower() const override { return Read(NextRow(), &TRow::power); }

    // The card the next level costs.
    [[nodiscard]] std::string nextCardId() const { return Read(NextRow(), &TRow::cardId); }
    [[nodiscard]] std::shared_ptr<Card> cardForUpgrade() const override
    {
        const CardsData* cards = Cards();
        return cards != nullptr ? cards->GetCard(nextCardId()) : nullptr;
    }
    [[nodiscard]] std::int32_t currentCards() const override
    {
        const CardsData* cards = Cards();
        return cards != nullptr ? cards->GetCardAmount(nextCardId()) : 0;
    }
    [[nodiscard]] float cardProgress() const override { return detail::ProgressTowards(currentCards(), cardPrice()); }

    [[nodiscard]] Grade itemGrade() const override
    {
        const CardsData* cards = Cards();
        const TRow* row = BoughtRow();
        if (cards == nullptr || row == nullptr || !cards->IsCardId(row->cardId()))
            return Grade::Iron;
        const auto card = std::dynamic_pointer_cast<ItemCard>(cards->GetCard(row->cardId()));
        return card != nullptr ? card->grade() : Grade::Iron;
    }
    [[nodiscard]] std::int32_t gradeProgress() const override
    {
        return level() < maxLevel() ? static_cast<std::int32_t>(itemGrade()) : GradeCount;
    }

protected:
    // hero and cardInventory outlive the item; configs may be none (the content has no such table).
    Item(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
         std::shared_ptr<ConfigurationBase<TRow>> configs)
        : m_ItemId(std::move(id))
        , m_Configs(std::move(configs))
        , m_Hero(&hero)
        , m_CardInventory(&cardInventory)
    {
    }

    // The hero's stored index for the item's slot, unclamped.
    [[nodiscard]] virtual std::int32_t StoredIndex() const = 0;

    [[nodiscard]] const TRow* BoughtRow() const { return RowAt(boughtIndex()); }
    [[nodiscard]] const TRow* NextRow() const { return RowAt(nextIndex()); }

    // The field of the row, as a value; the value-initialised one (0, empty) when there is no row.
    template <typename Field>
    [[nodiscard]] static auto Read(const TRow* row, Field field)
    {
        using Value = std::remove_cvref_t<decltype((row->*field)())>;
        return row != nullptr ? Value((row->*field)()) : Value{};
    }

    // The text of key; the key itself without a localization module.
    [[nodiscard]] static std::string Localize(const LocalizationModule* localization, const std::string& key)
    {
        return localization != nullptr ? localization->Localize(key) : key;
    }

    std::string m_ItemId;
    std::shared_ptr<ConfigurationBase<TRow>> m_Configs;
    const IHeroSlots* m_Hero;
    const CardInventory* m_CardInventory;

private:
    [[nodiscard]] std::int32_t RowCount() const
    {
        if (!m_Configs)
            return 0;
        return static_cast<std::int32_t>(
            std::min<std::size_t>(m_Configs->rows.size(), std::numeric_limits<std::int32_t>::max()));
    }
    [[nodiscard]] std::int32_t ClampIndex(std::int64_t index) const
    {
        const std::int32_t last = RowCount() - 1;
        return last < 0 ? 0 : static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, last));
    }
    [[nodiscard]] const TRow* RowAt(std::int32_t index) const
    {
        if (index < 0 || index >= RowCount())
            return nullptr;
        return &m_Configs->rows[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] const CardsData* Cards() const { return m_CardInventory->data(); }
};

} // namespace zentu
