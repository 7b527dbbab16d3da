#pragma once

#include "progression/ElementType.h"
#include "progression/Faction.h"
#include "progression/HeroesConfig.h"
#include "progression/IHeroLevel.h"
#include "progression/IHeroSlots.h"
#include "progression/WeaponType.h"

#include "engine/async/Signal.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zentu
{

class AbilityManager;
class ArmorManager;
class CardInventory;
class ConfigurationsModule;
class EventAggregator;
struct HeroDataRaw;
class HeroDefinition;
class HeroGui;
class HeroManager;
class HeroTierConfig;
class HeroTierConfigRow;
class HeroesData;
class IAbilityItem;
class IArmorItem;
class IItem;
class IPassiveSkill;
class IWeaponItem;
class LocalizationModule;
class ServerModule;
class Wallet;
class WeaponsManager;

// The collaborators every hero of the roster shares; each outlives the heroes. looks may be null (no hero look
// tables in the content: the looked-up texts and sprites are then empty).
struct HeroServices
{
    HeroManager& heroManager;
    const WeaponsManager& weaponsManager;
    const ArmorManager& armorManager;
    const AbilityManager& abilityManager;
    ConfigurationsModule& configurationsModule;
    const CardInventory& cardInventory;
    ServerModule& serverModule;
    const LocalizationModule& localizationModule;
    const Wallet& wallet;
    EventAggregator& eventAggregator;
    const HeroGui* looks;
};

// One playable character of the roster, built and owned by the hero manager: its row of "HeroesConfig" (kept as
// it was when the hero was built), the shared tier table, its look and its stored record in the manager's
// HeroesData. Every change (experience, evolve, item upgrade, the power worked out anew) is made to the record at
// once and reported to the server as a batched action. The screens listen to HeroDataChanged. Main thread only.
class Hero final : public IHeroSlots, public IHeroLevel
{
public:
    // Builds the passive skill the row names; the items come with LoadResources.
    Hero(std::string id, const HeroesConfigRow& row, std::shared_ptr<HeroTierConfig> tierConfig,
         std::shared_ptr<const HeroDefinition> heroDefinition, const HeroServices& services);
    ~Hero() override;
    Hero(const Hero&) = delete;
    Hero& operator=(const Hero&) = delete;

    // Builds each item still missing from its manager, then the maximum power over the three items' maximum
    // powers at the top tier; from then on the power is worked out on the device.
    void LoadResources();
    // Adds experience and levels up as far as it reaches (at the requirement or above, up to the maximum level,
    // beyond which it is kept); true when the level rose. backgroundAnimation goes to HeroDataChanged.
    bool AddXp(std::int32_t xpAmount, bool isAnimationOnBackground);
    // Spends the next tier's cards and soft currency and raises the tier. Refused (false, logged, nothing changed
    // or sent) at the maximum tier and when the wallet or the hero's cards do not cover the costs, as the server
    // would refuse it.
    bool Evolve();
    // Buys the item's next level with its soft and card prices. Refused (false, logged, nothing changed or sent) at
    // the item's last level, without an upgrade card, and when the wallet or the cards do not cover the prices.
    bool UpgradeItem(const IItem& item);
    // Works the power out from the items and the tier; when it differs from the stored one, stores it and sends
    // it to the server. Does nothing before the items were first loaded.
    void UpdatePower();

    [[nodiscard]] const std::string& heroId() const { return m_Id; }
    [[nodiscard]] std::int32_t level() const override;
    [[nodiscard]] std::int32_t experience() const;
    [[nodiscard]] std::int32_t maxLevel() const { return m_HeroConfig.maxHeroLevel(); }
    [[nodiscard]] bool isMaxLevel() const { return level() >= maxLevel(); }
    // The experience that takes the hero from level to level + 1; -1 at the maximum level or without a level table.
    [[nodiscard]] std::int32_t GetMaxXPForLevel(std::int32_t level) const;
    [[nodiscard]] std::int32_t currentLevelMaxXP() const { return GetMaxXPForLevel(level()); }
    // 0..1; 1 at the maximum level.
    [[nodiscard]] float currentXPProgress() const;

    // The stored tier clamped to startTier..maxTier.
    [[nodiscard]] std::int32_t tier() const;
    [[nodiscard]] std::int32_t startTier() const { return m_HeroConfig.startTier(); }
    [[nodiscard]] std::int32_t maxTier() const { return m_HeroConfig.maxTier(); }
    [[nodiscard]] bool isMaxTier() const { return tier() >= maxTier(); }
    [[nodiscard]] std::int32_t armorUnlockTier() const { return m_HeroConfig.armorUnlockTier(); }
    [[nodiscard]] std::int32_t abilityUnlockTier() const { return m_HeroConfig.abilityUnlockTier(); }
    [[nodiscard]] bool isArmorLocked() const { return tier() < armorUnlockTier(); }
    // The mission takes the ability only from its unlock tier on.
    [[nodiscard]] bool isAbilityLocked() const { return tier() < abilityUnlockTier(); }
    // The hero cards shown as the unlock target of a locked hero.
    [[nodiscard]] std::int32_t cardsForUnlock() const;
    // -1 at the maximum tier.
    [[nodiscard]] std::int32_t cardsForNextTier() const;
    [[nodiscard]] std::int32_t nextTierSoftCost() const;
    [[nodiscard]] float powerMultiplier() const;
    [[nodiscard]] float hpMultiplier() const;
    [[nodiscard]] float damageMultiplier() const;
    [[nodiscard]] float abilityMultiplier() const;
    // The same of the next tier; the current tier's at the maximum.
    [[nodiscard]] float nextTierPowerMultiplier() const;
    [[nodiscard]] float nextTierHpMultiplier() const;
    [[nodiscard]] float nextTierDamageMultiplier() const;
    [[nodiscard]] float nextTierAbilityMultiplier() const;

    [[nodiscard]] std::int32_t weaponBoughtIndex() const override;
    [[nodiscard]] std::int32_t armorBoughtIndex() const override;
    [[nodiscard]] std::int32_t abilityBoughtIndex() const override;

    // Works the power out first (UpdatePower), then gives the stored one.
    [[nodiscard]] std::int32_t power();
    // What the power would be at the next tier; nothing is stored.
    [[nodiscard]] std::int32_t nextTierPower();
    // 5000 until the items were first loaded.
    [[nodiscard]] std::int32_t maxPower() const { return m_MaxPower; }
    [[nodiscard]] float powerProgress();

    // A row that says locked keeps the hero locked; otherwise the stored flag decides, taken as it stands.
    [[nodiscard]] bool isLockedHero() const;
    // The owned cards of the hero's own id.
    [[nodiscard]] std::int32_t currentCards() const;
    // currentCards over the unlock target when locked, else over the next tier's cards; 0..1.
    [[nodiscard]] float cardsProgress() const;

    // None when the row names no known level table: the hero then never levels up.
    [[nodiscard]] const IPassiveSkill* passiveSkill() const { return m_PassiveSkill.get(); }
    [[nodiscard]] float leaderPassiveSkillMultiplication() const override;
    [[nodiscard]] float wingmanPassiveSkillMultiplication() const override;

    [[nodiscard]] Faction faction() const { return m_Faction; }
    [[nodiscard]] WeaponType classType() const { return m_ClassType; }
    [[nodiscard]] ElementType damageType() const { return m_DamageType; }
    // Null until built, and when the manager could not build it (logged there).
    [[nodiscard]] IWeaponItem* weaponItem() const { return m_WeaponItem.get(); }
    [[nodiscard]] IArmorItem* armorItem() const { return m_ArmorItem.get(); }
    [[nodiscard]] IAbilityItem* abilityItem() const { return m_AbilityItem.get(); }

    [[nodiscard]] std::string name() const;
    // The hero's quote in the azure quote colour, signed "- " + name on the next line.
    [[nodiscard]] std::string quote() const;
    [[nodiscard]] std::string description() const;
    // The hero's words on one of its items, framed and signed as its quote.
    [[nodiscard]] std::string GetHeroItemDescription(const IItem& item) const;
    [[nodiscard]] std::string factionName() const;
    [[nodiscard]] std::string weaponTypeName() const;
    [[nodiscard]] std::string damageTypeName() const;
    [[nodiscard]] std::string smallCardSpriteName() const;
    [[nodiscard]] std::string bigCardSpriteName() const;
    [[nodiscard]] std::string bigLookSpriteName() const;
    [[nodiscard]] std::string smallCardBackgroundSpriteName() const;
    [[nodiscard]] std::string bigCardBackgroundSpriteName() const;
    [[nodiscard]] std::string damageTypeIconSpriteName() const;
    // None when the look tables have no colour for the element.
    [[nodiscard]] std::optional<engine::Color32> damageTypeColor() const;
    [[nodiscard]] std::string factionBackgroundSpriteName() const;
    [[nodiscard]] std::string factionIconSpriteName() const;
    [[nodiscard]] std::string weaponTypeIconSpriteName() const;

    // The row's words: exact and letter-case sensitive, anything unknown the fallback.
    [[nodiscard]] static Faction GetFaction(std::string_view text); // "Elites", "Misfits", else Agents
    [[nodiscard]] static ElementType GetDamageType(std::string_view text); // the four names, else Toxic
    [[nodiscard]] static WeaponType GetClassType(std::string_view text); // three class words, else AssaultRifle

    // After every change of the hero's data; true only when the change plays out with the animation in the
    // background (a nanobot used).
    [[nodiscard]] engine::Signal<bool>& HeroDataChanged() { return m_HeroDataChanged; }

    static constexpr std::int32_t MaxPowerBeforeItems = 5000;

private:
    void UpdateLocalCache();
    // The stored record; a default one while the manager has no data yet (before its start).
    [[nodiscard]] const HeroDataRaw& Record() const;
    // The manager's data, or null with an error naming what could not be done.
    [[nodiscard]] HeroesData* DataFor(std::string_view what) const;
    [[nodiscard]] std::int64_t BasePower();
    [[nodiscard]] const HeroTierConfigRow* TierRow(std::int32_t index) const;
    [[nodiscard]] std::int32_t CurrentTierIndex() const;
    [[nodiscard]] std::int32_t NextTierIndex() const;
    [[nodiscard]] float Multiplier(std::int32_t index, float (HeroTierConfigRow::*field)() const) const;
    [[nodiscard]] std::string Localize(const std::string& key) const;
    // The text of a key from the look tables; empty for no key (the tables have no entry).
    [[nodiscard]] std::string LocalizeLook(const std::string& key) const;
    [[nodiscard]] std::string Framed(const std::string& words) const;
    void PublishAnalytics(std::string name, std::string key, std::string text, std::string numberKey,
                          std::int32_t number) const;

    engine::Signal<bool> m_HeroDataChanged{"A HeroDataChanged handler failed"};
    std::string m_Id;
    HeroManager* m_HeroManager;
    bool m_UseServerData = true;
    std::shared_ptr<const HeroDefinition> m_HeroDefinition; // never null
    const WeaponsManager* m_WeaponsManager;
    const ArmorManager* m_ArmorManager;
    const AbilityManager* m_AbilityManager;
    const CardInventory* m_CardInventory;
    ServerModule* m_ServerModule;
    const LocalizationModule* m_LocalizationModule;
    const Wallet* m_Wallet;
    EventAggregator* m_EventAggregator;
    const HeroGui* m_Looks;
    HeroesConfigRow m_HeroConfig; // a copy: a sheet that replaces the table's rows does not change the hero
    std::unique_ptr<IPassiveSkill> m_PassiveSkill;
    std::shared_ptr<HeroTierConfig> m_HeroTierConfig; // none when the content has no tier table
    std::unique_ptr<IWeaponItem> m_WeaponItem;
    std::unique_ptr<IArmorItem> m_ArmorItem;
    std::unique_ptr<IAbilityItem> m_AbilityItem;
    std::int32_t m_MaxPower = MaxPowerBeforeItems;
    Faction m_Faction = Faction::Agents;
    WeaponType m_ClassType = WeaponType::AssaultRifle;
    ElementType m_DamageType = ElementType::Toxic;
};

} // namespace zentu
