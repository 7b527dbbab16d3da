/*
 * Presents a weapon's level table and its definition as the values that the rest of the game
 * reads. Each stat is read on demand from one of two rows, the bought level or the next one,
 * through a pointer to a column of the row type, so no stat is copied into the item. Texts,
 * picture and icon come from the definition and do not depend on the level. StoredIndex links the
 * item to its hero by supplying the bought index. The concrete classes only fix the row type and
 * pass their arguments on.
 */
#pragma once

#include "progression/Item.h"
#include "progression/ItemConfigs.h"
#include "progression/WeaponDefinition.h"
#include "progression/WeaponGUI.h"
#include "progression/detail/ItemMath.h"

#include <memory>
#include <string>
#include <utility>

namespace zentu
{

// A hero's weapon over its level rows (of the weapon columns), in the slot "0" ("weaponId"). Built by the weapons
// manager as the kind of its definition's weapon type.
template <typename T>
class WeaponItem : public Item<T, IWeaponItem>
{
    using Base = Item<T, IWeaponItem>;

public:
    [[nodiscard]] std::string slotId() const override { return "0"; }
    [[nodiscard]] std::string slotType() const override { return "weaponId"; }
    [[nodiscard]] std::string name() const override
    {
        return Base::Localize(m_Localization, m_WeaponDefinition->localizationId);
    }
    // The key is the name key with a suffix: a localizationId of "rifle" is looked up as
    // "rifle-description". Both texts therefore hang on the one authored id.
    [[nodiscard]] std::string description() const override
    {
        return Base::Localize(m_Localization, m_WeaponDefinition->descriptionLocalizationId());
    }
    [[nodiscard]] std::string itemDescriptionPostfix() const override { return "-weaponDescription"; }
    [[nodiscard]] std::string spriteLook() const override { return m_WeaponDefinition->weaponSprite; }

    // The row type must have all six columns under these names: shotDamage, magazineSize,
    // reloadTime, cadence, critical and accuracy. A type that lacks one does not compile once a
    // weapon is built from it.
    [[nodiscard]] float shotDamage() const override { return Base::Read(Base::BoughtRow(), &T::shotDamage); }
    [[nodiscard]] std::int32_t magazineSize() const override { return Base::Read(Base::BoughtRow(), &T::magazineSize); }
    [[nodiscard]] float reloadTime() const override { return Base::Read(Base::BoughtRow(), &T::reloadTime); }
    [[nodiscard]] float cadence() const override { return Base::Read(Base::BoughtRow(), &T::cadence); }
    [[nodiscard]] float critical() const override { return Base::Read(Base::BoughtRow(), &T::critical); }
    [[nodiscard]] float accuracy() const override { return Base::Read(Base::BoughtRow(), &T::accuracy); }
    // The reference stays valid as long as the item does, because the item shares ownership of the
    // definition. Code that keeps it longer needs its own shared pointer from the weapons manager.
    [[nodiscard]] const WeaponDefinition& weaponDefinition() const override { return *m_WeaponDefinition; }
    // From here on the same columns are read from the next row instead of the bought one, so a
    // menu can show both side by side.
    [[nodiscard]] float nextLevelShotDamage() const override { return Base::Read(Base::NextRow(), &T::shotDamage); }
    [[nodiscard]] std::int32_t nextLevelMagazineSize() const override
    {
        return Base::Read(Base::NextRow(), &T::magazineSize);
    }
    [[nodiscard]] float nextLevelReloadTime() const override { return Base::Read(Base::NextRow(), &T::reloadTime); }
    [[nodiscard]] float nextLevelCadence() const override { return Base::Read(Base::NextRow(), &T::cadence); }
    [[nodiscard]] float nextLevelCritical() const override { return Base::Read(Base::NextRow(), &T::critical); }
    [[nodiscard]] float nextLevelAccuracy() const override { return Base::Read(Base::NextRow(), &T::accuracy); }
    // Derived from cadence() and not from a column of its own, so a change to the cadence column
    // also changes this figure. The next-level version does the same with the next row.
    [[nodiscard]] float rateOfFire() const override { return detail::RateOfFire(cadence()); }
    [[nodiscard]] float nextLevelRateOfFire() const override { return detail::RateOfFire(nextLevelCadence()); }
    // The type comes from the definition, not from the C++ class, so the icon follows the authored
    // data.
    [[nodiscard]] std::string weaponTypeIcon() const override
    {
        return m_Looks != nullptr ? m_Looks->WeaponTypeIcon(m_WeaponDefinition->weaponType) : std::string();
    }
    // Integer forms of the two accuracy values for display; they go through the getters and so
    // follow the same rows.
    [[nodiscard]] std::int32_t guiAccuracy() const override { return detail::Percent(accuracy()); }
    [[nodiscard]] std::int32_t guiNextAccuracy() const override { return detail::Percent(nextLevelAccuracy()); }

protected:
    // definition is never null; localization and looks may be (the key itself and no icon then). All outlive the
    // item.
    WeaponItem(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
               std::shared_ptr<const WeaponDefinition> definition, const LocalizationModule* localization,
               const WeaponGUI* looks, std::shared_ptr<ConfigurationBase<T>> configs)
        : Base(hero, cardInventory, std::move(id), std::move(configs))
        , m_WeaponDefinition(std::move(definition))
        , m_Localization(localization)
        , m_Looks(looks)
    {
    }

    // Asked of the hero at each call instead of being copied at construction, so the item has no
    // index of its own to keep in step. As a virtual override it cannot be reached while the base
    // constructor is still running.
    [[nodiscard]] std::int32_t StoredIndex() const override { return Base::m_Hero->weaponBoughtIndex(); }

    // Shared, so the definition lives at least as long as the item even if its other holders let
    // go.
    std::shared_ptr<const WeaponDefinition> m_WeaponDefinition;
    // Borrowed and possibly null, as is the icon table below; neither is deleted here.
    const LocalizationModule* m_Localization;

private:
    // Points into the table held by the weapons manager, so the manager must outlive its weapons.
    const WeaponGUI* m_Looks;
};

// The four weapon kinds, one per weapon type; they behave alike.
class AssaultRifle final : public WeaponItem<WeaponConfigRow>
{
public:
    // Public so that std::make_unique can call it, while the template's constructor is protected:
    // a weapon can be made only through a concrete kind.
    AssaultRifle(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
                 std::shared_ptr<const WeaponDefinition> definition, const LocalizationModule* localization,
                 const WeaponGUI* looks, std::shared_ptr<WeaponConfig> configs)
        : WeaponItem(hero, cardInventory, std::move(id), std::move(definition), localization, looks, std::move(configs))
    {
    }
};

class LMGRifle final : public WeaponItem<WeaponConfigRow>
{
public:
    LMGRifle(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
             std::shared_ptr<const WeaponDefinition> definition, const LocalizationModule* localization,
             const WeaponGUI* looks, std::shared_ptr<WeaponConfig> configs)
        : WeaponItem(hero, cardInventory, std::move(id), std::move(definition), localization, looks, std::move(configs))
    {
    }
};

class SniperRifle final : public WeaponItem<WeaponConfigRow>
{
public:
    SniperRifle(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
                std::shared_ptr<const WeaponDefinition> definition, const LocalizationModule* localization,
                const WeaponGUI* looks, std::shared_ptr<WeaponConfig> configs)
        : WeaponItem(hero, cardInventory, std::move(id), std::move(definition), localization, looks, std::move(configs))
    {
    }
};

// Stands for WeaponType::Shotgun; a new kind needs an enum value with its name, a class like this
// one and a case in the weapons manager.
class ShotgunRifle final : public WeaponItem<WeaponConfigRow>
{
public:
    ShotgunRifle(const IHeroSlots& hero, const CardInventory& cardInventory, std::string id,
                 std::shared_ptr<const WeaponDefinition> definition, const LocalizationModule* localization,
                 const WeaponGUI* looks, std::shared_ptr<WeaponConfig> configs)
        : WeaponItem(hero, cardInventory, std::move(id), std::move(definition), localization, looks, std::move(configs))
    {
    }
};

} // namespace zentu
