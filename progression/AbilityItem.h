/*
 * Joins an ability's definition with the level rows of its table behind IAbilityItem. Texts,
 * pictures and slot names don't depend on the level, while the figures are read from a row:
 * BoughtRow for the level the hero has, NextRow for the one after. AbilityItem holds what both
 * kinds share; the two final classes fix the row type and accept only the matching table.
 */
#pragma once

#include "progression/AbilityDefinition.h"
#include "progression/Item.h"
#include "progression/ItemConfigs.h"

#include <memory>
#include <string>
#include <utility>

namespace zentu
{

// A hero's ability over its level rows (of the ability columns), in the slot "2" ("abilityId"). Built by the
// ability manager as the kind its definition's configType names.
template <typename TRow>
class AbilityItem : public Item<TRow, IAbilityItem>
{
    using Base = Item<TRow, IAbilityItem>;

public:
    [[nodiscard]] std::string slotId() const override { return "2"; }
    [[nodiscard]] std::string slotType() const override { return "abilityId"; }
    [[nodiscard]] std::string name() const override
    {
        // The Base:: prefix is needed because the base class depends on TRow, and the compiler
        // doesn't look up plain names in such a base. The two classes at the end aren't templates
        // and can do without it. The text is looked up at each call, so the item stores none.
        return Base::Localize(m_Localization, m_AbilityDefinition->localizationId);
    }
    [[nodiscard]] std::string description() const override
    {
        // A localizationId of "Grenade" asks for the key "Grenade-description".
        return Base::Localize(m_Localization, m_AbilityDefinition->descriptionLocalizationId());
    }
    [[nodiscard]] std::string itemDescriptionPostfix() const override { return "-abilityDescription"; }
    [[nodiscard]] std::string spriteLook() const override { return m_AbilityDefinition->abilitySprite; }

    // Read gets a row and a pointer to the wanted column, so one helper serves all the figures.
    // Whatever is used as TRow must therefore have the columns rechargeTime and damage.
    [[nodiscard]] float rechargeTime() const override { return Base::Read(Base::BoughtRow(), &TRow::rechargeTime); }
    [[nodiscard]] float nextLevelRechargeTime() const override
    {
        return Base::Read(Base::NextRow(), &TRow::rechargeTime);
    }
    [[nodiscard]] float damage() const override { return Base::Read(Base::BoughtRow(), &TRow::damage); }
    [[nodiscard]] float nextLevelDamage() const override { return Base::Read(Base::NextRow(), &TRow::damage); }
    // The kind handed over at construction; the ability manager passes the definition's type.
    [[nodiscard]] AbilityType abilityType() const override { return m_AbilityType; }
    [[nodiscard]] std::string gameSpriteLook() const override { return m_AbilityDefinition->gameSprite; }

protected:
    // definition is never null; localization may be (the key itself then). All outlive the item.
    AbilityItem(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
                std::shared_ptr<const AbilityDefinition> definition, const LocalizationModule* localization,
                AbilityType abilityType, std::shared_ptr<ConfigurationBase<TRow>> configs)
        : Base(hero, cardInventory, std::move(id), std::move(configs))
        , m_AbilityDefinition(std::move(definition))
        , m_Localization(localization)
        , m_AbilityType(abilityType)
    {
    }

    // Ties the item to the hero's ability slot, where the armor item uses armorBoughtIndex(). The
    // hero is asked at each call, so the index isn't a copy that could grow stale.
    [[nodiscard]] std::int32_t StoredIndex() const override { return Base::m_Hero->abilityBoughtIndex(); }

    // Shared ownership keeps the definition alive as long as the item. The text and picture
    // getters dereference it without a check, which is why it must not be null.
    std::shared_ptr<const AbilityDefinition> m_AbilityDefinition;
    const LocalizationModule* m_Localization;
    AbilityType m_AbilityType;
};

// An ability over the base ability rows: recharge time and damage per level.
class BaseAbilityItem final : public AbilityItem<AbilityBaseConfigRow>
{
public:
    // Takes the table by its own type and passes it on as the ConfigurationBase of the row, so a
    // table with other rows fails to compile.
    BaseAbilityItem(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
                    std::shared_ptr<const AbilityDefinition> definition, const LocalizationModule* localization,
                    AbilityType abilityType, std::shared_ptr<AbilityBaseConfig> configs)
        : AbilityItem(hero, cardInventory, std::move(id), std::move(definition), localization, abilityType,
                      std::move(configs))
    {
    }
};

// An ability that lasts, over the buff rows: a duration per level besides.
class BaseAbilityBuffItem final : public AbilityItem<AbilityBuffBaseConfigRow>
{
public:
    BaseAbilityBuffItem(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
                        std::shared_ptr<const AbilityDefinition> definition, const LocalizationModule* localization,
                        AbilityType abilityType, std::shared_ptr<AbilityBuffBaseConfig> configs)
        : AbilityItem(hero, cardInventory, std::move(id), std::move(definition), localization, abilityType,
                      std::move(configs))
    {
    }

    // Declared without override, unlike the getters of AbilityItem: a caller needs this class, not
    // just the item interface, to read a duration.
    [[nodiscard]] float duration() const { return Read(BoughtRow(), &AbilityBuffBaseConfigRow::duration); } // s
    [[nodiscard]] float nextLevelDuration() const { return Read(NextRow(), &AbilityBuffBaseConfigRow::duration); }
};

} // namespace zentu
