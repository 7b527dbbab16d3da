#pragma once

#include "progression/AbilityType.h"
#include "progression/Grade.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zentu
{

class Card;
class WeaponDefinition;

// One of a hero's three items, a view over its level table and the hero's bought index for its slot: everything
// is read from the table on each call, so an upgrade or a replaced sheet shows at the next read. Prices, cards and
// every "next" value are those of the level to buy next; at the last level they are the last level's own.
class IItem
{
public:
    virtual ~IItem() = default;

    // The row of the level bought, the stored index clamped to the table.
    [[nodiscard]] virtual std::int32_t boughtIndex() const = 0;
    // The number of levels (rows) of the table.
    [[nodiscard]] virtual std::int32_t maxLevel() const = 0;
    // The bought row's own level number.
    [[nodiscard]] virtual std::int32_t level() const = 0;
    [[nodiscard]] virtual std::int32_t softPrice() const = 0;
    [[nodiscard]] virtual std::int32_t cardPrice() const = 0;
    [[nodiscard]] virtual std::int32_t power() const = 0;
    // The last row's power.
    [[nodiscard]] virtual std::int32_t maxPower() const = 0;
    [[nodiscard]] virtual std::int32_t nextLevelPower() const = 0;
    // The owned cards of the id the next level costs.
    [[nodiscard]] virtual std::int32_t currentCards() const = 0;
    // currentCards over cardPrice, 0..1; 1 when the price is 0.
    [[nodiscard]] virtual float cardProgress() const = 0;
    // The card the next level costs; none when the card stock does not know its id.
    [[nodiscard]] virtual std::shared_ptr<Card> cardForUpgrade() const = 0;
    [[nodiscard]] virtual bool isMaxLevel() const = 0;
    [[nodiscard]] virtual std::string name() const = 0;
    [[nodiscard]] virtual std::string description() const = 0;
    // Follows the hero's name key in the key of the hero's words on the item ("-weaponDescription").
    [[nodiscard]] virtual std::string itemDescriptionPostfix() const = 0;
    [[nodiscard]] virtual std::string spriteLook() const = 0;
    // The item id, also the name of its level table.
    [[nodiscard]] virtual std::string id() const = 0;
    // The slot's key in the hero's record: "0", "1" or "2".
    [[nodiscard]] virtual std::string slotId() const = 0;
    // The slot's name on the wire: "weaponId", "armorId" or "abilityId".
    [[nodiscard]] virtual std::string slotType() const = 0;
    // The grade of the card the bought level was bought with; Iron when that is no item card.
    [[nodiscard]] virtual Grade itemGrade() const = 0;
    // itemGrade as a number below the maximum level; at it, the number of grades.
    [[nodiscard]] virtual std::int32_t gradeProgress() const = 0;
};

// A weapon: the mission's fire setup of the bought level, and the figures the screens show.
class IWeaponItem : public IItem
{
public:
    [[nodiscard]] virtual float shotDamage() const = 0;
    [[nodiscard]] virtual std::int32_t magazineSize() const = 0;
    [[nodiscard]] virtual float reloadTime() const = 0; // seconds
    [[nodiscard]] virtual float cadence() const = 0; // seconds per shot
    [[nodiscard]] virtual float critical() const = 0; // chance 0..1
    [[nodiscard]] virtual float accuracy() const = 0; // 0..1
    [[nodiscard]] virtual const WeaponDefinition& weaponDefinition() const = 0;
    [[nodiscard]] virtual float nextLevelShotDamage() const = 0;
    [[nodiscard]] virtual std::int32_t nextLevelMagazineSize() const = 0;
    [[nodiscard]] virtual float nextLevelReloadTime() const = 0;
    [[nodiscard]] virtual float nextLevelCadence() const = 0;
    [[nodiscard]] virtual float nextLevelCritical() const = 0;
    [[nodiscard]] virtual float nextLevelAccuracy() const = 0;
    // Accuracy as a whole percentage, halves to the even neighbour.
    [[nodiscard]] virtual std::int32_t guiAccuracy() const = 0;
    [[nodiscard]] virtual std::int32_t guiNextAccuracy() const = 0;
    // Shots a second to one decimal, halves to the even neighbour (cadence 0.16 gives 6.2).
    [[nodiscard]] virtual float rateOfFire() const = 0;
    [[nodiscard]] virtual float nextLevelRateOfFire() const = 0;
    // The in-game button picture of the weapon's kind.
    [[nodiscard]] virtual std::string weaponTypeIcon() const = 0;
};

class IArmorItem : public IItem
{
public:
    [[nodiscard]] virtual float armor() const = 0;
    [[nodiscard]] virtual float nextLevelArmor() const = 0;
};

// The leader's special ability: what it does at the bought level.
class IAbilityItem : public IItem
{
public:
    [[nodiscard]] virtual float rechargeTime() const = 0; // seconds
    [[nodiscard]] virtual float nextLevelRechargeTime() const = 0;
    [[nodiscard]] virtual float damage() const = 0;
    [[nodiscard]] virtual float nextLevelDamage() const = 0;
    [[nodiscard]] virtual AbilityType abilityType() const = 0;
    // The in-game button picture.
    [[nodiscard]] virtual std::string gameSpriteLook() const = 0;
};

} // namespace zentu
