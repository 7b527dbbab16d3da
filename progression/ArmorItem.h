#pragma once

#include "progression/ArmorDefinition.h"
#include "progression/Item.h"
#include "progression/ItemConfigs.h"

#include <memory>
#include <string>
#include <utility>

namespace zentu
{

// A hero's armor over its level rows (of the armor columns), in the slot "1" ("armorId"). The armor kind the armor
// manager builds is ArmorItem<ArmorConfigRow>, over the table ArmorConfig.
template <typename TRow>
class ArmorItem final : public Item<TRow, IArmorItem>
{
    using Base = Item<TRow, IArmorItem>;

public:
    // definition is never null; localization may be (the key itself then). All outlive the item.
    ArmorItem(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
              std::shared_ptr<const ArmorDefinition> definition, const LocalizationModule* localization,
              std::shared_ptr<ConfigurationBase<TRow>> configs)
        : Base(hero, cardInventory, std::move(id), std::move(configs))
        , m_ArmorDefinition(std::move(definition))
        , m_Localization(localization)
    {
    }

    [[nodiscard]] std::string slotId() const override { return "1"; }
    [[nodiscard]] std::string slotType() const override { return "armorId"; }
    [[nodiscard]] std::string name() const override
    {
        return Base::Localize(m_Localization, m_ArmorDefinition->localizationId);
    }
    [[nodiscard]] std::string description() const override
    {
        return Base::Localize(m_Localization, m_ArmorDefinition->descriptionLocalizationId());
    }
    [[nodiscard]] std::string itemDescriptionPostfix() const override { return "-armorDescription"; }
    [[nodiscard]] std::string spriteLook() const override { return m_ArmorDefinition->armorSprite; }

    [[nodiscard]] float armor() const override { return Base::Read(Base::BoughtRow(), &TRow::armor); }
    [[nodiscard]] float nextLevelArmor() const override { return Base::Read(Base::NextRow(), &TRow::armor); }

private:
    [[nodiscard]] std::int32_t StoredIndex() const override { return Base::m_Hero->armorBoughtIndex(); }

    std::shared_ptr<const ArmorDefinition> m_ArmorDefinition;
    const LocalizationModule* m_Localization;
};

} // namespace zentu
