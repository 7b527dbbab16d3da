/*
 * Combines a hero's configuration row, stored record, three items and shared tier table into the
 * figures and texts others read, and carries out the purchases that change them. Level, tier and
 * bought indexes are read from the record on each call, so a change to it shows at once. Evolve
 * and UpgradeItem check everything first, then buffer the server action, change the local data,
 * publish analytics and signal the change. Power stays as stored until LoadResources has run;
 * after that, reading it may write a new value and send it.
 */
#include "progression/Hero.h"

#include "core/EventAggregator.h"
#include "core/LocalizationModule.h"
#include "core/server/CacheHeroPowerAction.h"
#include "core/server/EvolveHeroAction.h"
#include "core/server/ServerModule.h"
#include "core/server/UpgradeSlotAction.h"
#include "progression/AbilityManager.h"
#include "progression/ArmorManager.h"
#include "progression/Card.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/HeroDataRaw.h"
#include "progression/HeroDefinition.h"
#include "progression/HeroGui.h"
#include "progression/HeroManager.h"
#include "progression/HeroTierConfig.h"
#include "progression/HeroesData.h"
#include "progression/IItem.h"
#include "progression/IPassiveSkill.h"
#include "progression/PassiveSkillParser.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/WeaponsManager.h"
#include "progression/analytics/CommonAnalytlytics.h"
#include "progression/detail/ItemMath.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zentu
{

namespace
{

constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();

// Callers add in 64 bits and narrow here, so a sum past the int range stops at its end and does
// not wrap.
[[nodiscard]] std::int32_t ClampToInt(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, IntMin, IntMax));
}

// The power of a multiplier over a base power: the product in single precision, rounded up (1.5 and 101 give 152).
// A product that is not finite gives 0; one beyond the int range its end.
[[nodiscard]] std::int32_t CeilPower(float multiplier, std::int64_t base)
{
    // The base becomes a float before the product, so bases above 16777216 may lose their last
    // digits.
    const float power = std::ceil(multiplier * static_cast<float>(base));
    if (!std::isfinite(power))
        return 0;
    // As a float the largest int rounds up to 2147483648, which no longer fits an int. The test
    // therefore includes equality, or the cast below would be undefined for exactly that value.
    if (power >= static_cast<float>(IntMax))
        return IntMax;
    if (power <= static_cast<float>(IntMin))
        return IntMin;
    return static_cast<std::int32_t>(power);
}

// Lower bound first, as the tier rows are counted: with hi below lo the result is hi.
[[nodiscard]] std::int32_t ClampLowThenHigh(std::int32_t value, std::int32_t lo, std::int32_t hi)
{
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

// Looked up in one of the hero look tables; empty without the tables or an entry.
template <typename E>
[[nodiscard]] std::string LookOf(const HeroGui* looks, const HeroGui::Texts HeroGui::*table, E key)
{
    if (looks == nullptr)
        return {};
    // The member pointer picks the table, so one helper serves names, icons and backgrounds, keyed
    // by faction, element or weapon type.
    const std::string* found = HeroGui::Lookup(looks->*table, key);
    return found != nullptr ? *found : std::string();
}

} // namespace

// The row is copied into m_HeroConfig and the collaborators are kept as bare pointers, so they
// must outlive the hero. No item is built here.
Hero::Hero(std::string id, const HeroesConfigRow& row, std::shared_ptr<HeroTierConfig> tierConfig,
           std::shared_ptr<const HeroDefinition> heroDefinition, const HeroServices& services)
    : m_Id(std::move(id))
    , m_HeroManager(&services.heroManager)
    , m_HeroDefinition(std::move(heroDefinition))
    , m_WeaponsManager(&services.weaponsManager)
    , m_ArmorManager(&services.armorManager)
    , m_AbilityManager(&services.abilityManager)
    , m_CardInventory(&services.cardInventory)
    , m_ServerModule(&services.serverModule)
    , m_LocalizationModule(&services.localizationModule)
    , m_Wallet(&services.wallet)
    , m_EventAggregator(&services.eventAggregator)
    , m_Looks(services.looks)
    , m_HeroConfig(row)
    , m_HeroTierConfig(std::move(tierConfig))
{
    // The parser receives the hero while class, damage type and faction still hold their defaults,
    // because UpdateLocalCache runs after it. Code reached from here must not rely on those three.
    m_PassiveSkill = PassiveSkillParser::GetSkill(*this, m_HeroConfig.heroLevelConfig(), services.configurationsModule);
    UpdateLocalCache();
}

// Defined here and not in the header, which only forward-declares the types held by the unique_ptr
// members; destroying them needs the complete types.
Hero::~Hero() = default;

void Hero::UpdateLocalCache()
{
    // The row's words are turned into enums once. As m_HeroConfig is a private copy that is not
    // replaced, the results need no refresh.
    m_ClassType = GetClassType(m_HeroConfig.classType());
    m_DamageType = GetDamageType(m_HeroConfig.damageType());
    m_Faction = GetFaction(m_HeroConfig.factionType());
}

Faction Hero::GetFaction(std::string_view text)
{
    if (text == "Elites")
        return Faction::Elites;
    if (text == "Misfits")
        return Faction::Misfits;
    return Faction::Agents;
}

ElementType Hero::GetDamageType(std::string_view text)
{
    if (text == "Electric")
        return ElementType::Electric;
    if (text == "Kinetic")
        return ElementType::Kinetic;
    if (text == "Magnetic")
        return ElementType::Magnetic;
    if (text == "Nuclear")
        return ElementType::Nuclear;
    return ElementType::Toxic;
}

// The row names a fighting role, and the result is the weapon type that goes with it: "Sniper"
// gives SniperRifle, while an empty or misspelt word gives AssaultRifle.
WeaponType Hero::GetClassType(std::string_view text)
{
    if (text == "Machinegunner")
        return WeaponType::LMG;
    if (text == "Sniper")
        return WeaponType::SniperRifle;
    if (text == "Shotgunner")
        return WeaponType::Shotgun;
    return WeaponType::AssaultRifle;
}

const HeroDataRaw& Hero::Record() const
{
    if (HeroesData* data = m_HeroManager->data())
        return data->GetHeroData(m_Id);
    // Built once and shared by every hero without data. It has to be static because the function
    // returns a reference.
    static const HeroDataRaw defaults = HeroDataRaw::CreateNewData();
    return defaults;
}

// Used by the methods that change the record. Unlike Record it offers no default, since a change
// made to a default would be lost.
HeroesData* Hero::DataFor(std::string_view what) const
{
    HeroesData* data = m_HeroManager->data();
    if (data == nullptr)
        ENGINE_LOG_ERROR("#Hero# ", m_Id, ": the heroes' records are not made yet; cannot ", what);
    return data;
}

std::int32_t Hero::level() const
{
    return Record().levelNumber();
}

std::int32_t Hero::experience() const
{
    return Record().experience;
}

std::int32_t Hero::GetMaxXPForLevel(std::int32_t level) const
{
    // The test at the maximum also keeps the table from being asked for a level beyond the last
    // one the row allows.
    if (level >= maxLevel() || m_PassiveSkill == nullptr)
        return -1;
    // The table is keyed by the level to be reached: the way from level 3 to 4 is the entry for
    // level 4.
    return m_PassiveSkill->GetRequiredXPForLevel(level + 1);
}

float Hero::currentXPProgress() const
{
    // Answered before the division, because at the maximum level the requirement is -1.
    if (isMaxLevel())
        return 1.0f;
    return detail::ProgressTowards(experience(), currentLevelMaxXP());
}

// Works on local copies and writes to the record once at the end, however many levels are gained.
// With requirements of 100 and 150, a hero at level 1 with 80 experience who gains 200 has 280,
// pays 100 and then 150, and ends at level 3 with 30 left.
bool Hero::AddXp(std::int32_t xpAmount, bool isAnimationOnBackground)
{
    HeroesData* data = DataFor("add experience");
    if (data == nullptr)
        return false;
    const std::int32_t before = level();
    // Widened before the addition, so a large gain on top of large experience cannot overflow.
    std::int64_t total = static_cast<std::int64_t>(experience()) + xpAmount;
    std::int32_t reached = before;
    while (reached < maxLevel())
    {
        // A level without a requirement (no level table) is never reached.
        const std::int32_t needed = GetMaxXPForLevel(reached);
        if (needed < 0 || total < needed)
            break;
        total -= needed;
        ++reached;
    }
    const bool leveledUp = reached > before;
    if (leveledUp)
    {
        // The record receives the level reached and the experience left over after paying for the
        // levels, not the amount gained.
        data->AddXpAndLevelToHero(m_Id, reached, ClampToInt(total));
        PublishAnalytics("hero_level_upgraded", "hero_id", m_Id, "level", reached);
    }
    else
    {
        data->AddXpToHero(m_Id, ClampToInt(total));
    }
    m_HeroDataChanged.Invoke(isAnimationOnBackground);
    return leveledUp;
}

std::int32_t Hero::tier() const
{
    // The upper bound is raised to startTier when a row has maxTier below it, because std::clamp
    // is undefined with its bounds reversed. With tiers 2 to 5, a stored 0 reads as 2 and a stored
    // 9 as 5.
    return std::clamp(Record().tier, startTier(), std::max(startTier(), maxTier()));
}

// Tiers count from 1 and table rows from 0, so tier 3 uses row 2. A maxTier of 0 can lead to -1
// here, which TierRow answers with null.
std::int32_t Hero::CurrentTierIndex() const
{
    return ClampLowThenHigh(tier() - 1, 0, maxTier() - 1);
}

std::int32_t Hero::NextTierIndex() const
{
    // At the top tier the index stays on the last row: with five tiers, row 4 is followed by row 4
    // again. The next-tier multipliers then equal the current ones.
    return ClampLowThenHigh(CurrentTierIndex() + 1, 0, maxTier() - 1);
}

const HeroTierConfigRow* Hero::TierRow(std::int32_t index) const
{
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index. A table
    // shorter than maxTier also ends in null here.
    if (m_HeroTierConfig == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_HeroTierConfig->rows.size())
        return nullptr;
    return &m_HeroTierConfig->rows[static_cast<std::size_t>(index)];
}

std::int32_t Hero::cardsForUnlock() const
{
    const HeroTierConfigRow* row = TierRow(CurrentTierIndex());
    return row != nullptr ? row->unlockTierCards() : 0;
}

std::int32_t Hero::cardsForNextTier() const
{
    const HeroTierConfigRow* row = TierRow(NextTierIndex());
    // The test for the maximum tier is needed although the row exists: the index is clamped there,
    // and the row would give the price of the tier already held. Evolve takes -1 as a refusal.
    return isMaxTier() || row == nullptr ? -1 : row->tierCards();
}

std::int32_t Hero::nextTierSoftCost() const
{
    const HeroTierConfigRow* row = TierRow(NextTierIndex());
    return isMaxTier() || row == nullptr ? -1 : row->softCurrencyCost();
}

// The member pointer names the column to read, so the eight public getters differ only in row and
// column.
float Hero::Multiplier(std::int32_t index, float (HeroTierConfigRow::*field)() const) const
{
    // A tier the table has no row for leaves the hero's figures as they are.
    const HeroTierConfigRow* row = TierRow(index);
    return row != nullptr ? (row->*field)() : 1.0f;
}

float Hero::powerMultiplier() const
{
    return Multiplier(CurrentTierIndex(), &HeroTierConfigRow::powerMultiplier);
}

float Hero::hpMultiplier() const
{
    return Multiplier(CurrentTierIndex(), &HeroTierConfigRow::hpMultiplier);
}

float Hero::damageMultiplier() const
{
    return Multiplier(CurrentTierIndex(), &HeroTierConfigRow::damageMultiplier);
}

float Hero::abilityMultiplier() const
{
    return Multiplier(CurrentTierIndex(), &HeroTierConfigRow::abilityMultiplier);
}

float Hero::nextTierPowerMultiplier() const
{
    return Multiplier(NextTierIndex(), &HeroTierConfigRow::powerMultiplier);
}

float Hero::nextTierHpMultiplier() const
{
    return Multiplier(NextTierIndex(), &HeroTierConfigRow::hpMultiplier);
}

float Hero::nextTierDamageMultiplier() const
{
    return Multiplier(NextTierIndex(), &HeroTierConfigRow::damageMultiplier);
}

float Hero::nextTierAbilityMultiplier() const
{
    return Multiplier(NextTierIndex(), &HeroTierConfigRow::abilityMultiplier);
}

std::int32_t Hero::weaponBoughtIndex() const
{
    // The bought indexes come straight from the record, so IncreaseSlotIndex in UpgradeItem shows
    // here without any cached copy to renew.
    return Record().boughIndexWeapon();
}

std::int32_t Hero::armorBoughtIndex() const
{
    return Record().boughIndexArmor();
}

std::int32_t Hero::abilityBoughtIndex() const
{
    return Record().boughIndexAbility();
}

void Hero::LoadResources()
{
    // Each item is built only while it is missing, so calling this again keeps existing items and
    // the pointers handed out for them.
    if (m_WeaponItem == nullptr)
        m_WeaponItem = m_WeaponsManager->GetWeapon(m_HeroConfig.weaponId(), *this);
    if (m_ArmorItem == nullptr)
        m_ArmorItem = m_ArmorManager->GetArmor(m_HeroConfig.armorId(), *this);
    if (m_AbilityItem == nullptr)
        m_AbilityItem = m_AbilityManager->GetAbility(m_HeroConfig.abilityId(), *this);
    // An item that could not be built (logged by its manager) counts for nothing.
    std::int64_t itemsMaxPower = 0;
    for (const IItem* item :
         {static_cast<const IItem*>(m_WeaponItem.get()), static_cast<const IItem*>(m_ArmorItem.get()),
          static_cast<const IItem*>(m_AbilityItem.get())})
        itemsMaxPower += item != nullptr ? item->maxPower() : 0;
    // Counts all three items whatever their unlock tiers. Item maxima of 1000, 800 and 600 with a
    // top multiplier of 2.5 give 6000.
    m_MaxPower = CeilPower(Multiplier(maxTier() - 1, &HeroTierConfigRow::powerMultiplier), itemsMaxPower);
    // Set last and even when an item is missing. From here on UpdatePower may replace the stored
    // power.
    m_UseServerData = false;
}

std::int64_t Hero::BasePower()
{
    // An item its manager could not build is not asked for again on every read; LoadResources called from
    // outside tries again.
    if (m_UseServerData)
        LoadResources();
    std::int64_t base = m_WeaponItem != nullptr ? m_WeaponItem->power() : 0;
    // Armor and ability add power only from their unlock tiers on; the weapon counts from the
    // start. With an armor unlock tier of 3, a hero of tier 2 gets nothing from its armor.
    if (m_ArmorItem != nullptr && tier() >= armorUnlockTier())
        base += m_ArmorItem->power();
    if (m_AbilityItem != nullptr && tier() >= abilityUnlockTier())
        base += m_AbilityItem->power();
    return base;
}

void Hero::UpdatePower()
{
    // Returns without loading, so reading the power of a hero whose items were never loaded gives
    // the stored value and sends nothing.
    if (m_UseServerData)
        return;
    HeroesData* data = m_HeroManager->data();
    if (data == nullptr)
        return; // nothing stored yet to compare with
    const std::int32_t power = CeilPower(powerMultiplier(), BasePower());
    const std::int32_t stored = data->GetPower(m_Id);
    // Stops repeated reads from buffering the same action again: once the new power is stored, the
    // next call finds both values equal.
    if (power == stored)
        return;
    ENGINE_LOG("#Hero# Client calculated new power for hero (", stored, " -> ", power, "),",
               " saving new power to server data.");
    data->SetNewPower(m_Id, power);
    m_ServerModule->BufferAction(std::make_shared<CacheHeroPowerAction>(m_Id, power));
}

std::int32_t Hero::power()
{
    // This getter may write to the record and buffer an action, which is why it is not const.
    UpdatePower();
    return Record().power;
}

std::int32_t Hero::nextTierPower()
{
    // BasePower loads the items on first use, so this works before any call to LoadResources and
    // also ends the reliance on the stored power.
    return CeilPower(nextTierPowerMultiplier(), BasePower());
}

float Hero::powerProgress()
{
    return detail::ProgressTowards(power(), maxPower());
}

// Both prices are read up front, because after NewTier the same getters would answer for the tier
// that follows.
bool Hero::Evolve()
{
    const std::int32_t cards = cardsForNextTier();
    const std::int32_t soft = nextTierSoftCost();
    if (isMaxTier() || cards < 0 || soft < 0)
    {
        ENGINE_LOG_WARNING("#Hero# ", m_Id, " is at its highest tier ", tier(), "; it cannot evolve");
        return false;
    }
    HeroesData* data = DataFor("evolve");
    WalletData* wallet = m_Wallet->data();
    CardsData* stock = m_CardInventory->data();
    if (data == nullptr || wallet == nullptr || stock == nullptr)
        return false;
    // The hero's own cards are stocked under its id, so m_Id serves as the card id in the check
    // and in the spending below.
    if (!wallet->HasEnoughSoftCurrency(soft) || stock->GetCardAmount(m_Id) < cards)
    {
        ENGINE_LOG_WARNING("#Hero# ", m_Id, ": tier ", tier() + 1, " costs ", soft, " soft currency and ", cards,
                           " cards, the player has ", wallet->softCurrency(), " and ", stock->GetCardAmount(m_Id),
                           "; it does not evolve");
        return false;
    }
    // Nothing from here on can refuse, so the action, both payments and the new tier go together.
    // A new check belongs above this line.
    m_ServerModule->BufferAction(std::make_shared<EvolveHeroAction>(m_Id, cards, soft));
    wallet->SpendSoftCurrency(soft);
    stock->SpendCard(m_Id, cards);
    // Starts from the clamped tier, so a stored tier below startTier moves to startTier + 1. The
    // power is left alone here; the next power() call works it out with the new multiplier.
    data->NewTier(m_Id, tier() + 1);
    PublishAnalytics("hero_tier_upgraded", "hero_id", m_Id, "tier", data->GetTier(m_Id));
    m_HeroDataChanged.Invoke(false);
    return true;
}

bool Hero::UpgradeItem(const IItem& item)
{
    // The last row is the top: the server buys nothing past it, so neither does the device.
    if (item.boughtIndex() + 1 >= item.maxLevel())
    {
        ENGINE_LOG_WARNING("#Hero# ", m_Id, ": ", item.id(), " is at its last level; it cannot be upgraded");
        return false;
    }
    // Held for the whole call, so the check, the log and the spending refer to the same card even
    // after the stock changes.
    const std::shared_ptr<Card> card = item.cardForUpgrade();
    if (card == nullptr)
    {
        ENGINE_LOG_WARNING("#Hero# ", m_Id, ": ", item.id(), " has no upgrade card; it cannot be upgraded");
        return false;
    }
    HeroesData* data = DataFor("upgrade an item");
    WalletData* wallet = m_Wallet->data();
    CardsData* stock = m_CardInventory->data();
    if (data == nullptr || wallet == nullptr || stock == nullptr)
        return false;
    const std::int32_t soft = item.softPrice();
    const std::int32_t cards = item.cardPrice();
    if (!wallet->HasEnoughSoftCurrency(soft) || stock->GetCardAmount(card->id()) < cards)
    {
        ENGINE_LOG_WARNING("#Hero# ", m_Id, ": the next level of ", item.id(), " costs ", soft, " soft currency and ",
                           cards, " ", card->id(), ", the player has ", wallet->softCurrency(), " and ",
                           stock->GetCardAmount(card->id()), "; it is not upgraded");
        return false;
    }
    // Carries the item's level and price from before the purchase, so it has to be built before
    // IncreaseSlotIndex.
    m_ServerModule->BufferAction(std::make_shared<UpgradeSlotAction>(m_Id, item.slotType(), item.level(), soft));
    wallet->SpendSoftCurrency(soft);
    stock->SpendCard(card->id(), cards);
    // The returned index is the one reported to analytics, under the hero id and item id joined by
    // a hyphen.
    const std::int32_t newIndex = data->IncreaseSlotIndex(m_Id, item);
    PublishAnalytics("item_upgraded", "item_id", m_Id + "-" + item.id(), "level", newIndex);
    m_HeroDataChanged.Invoke(false);
    return true;
}

bool Hero::isLockedHero() const
{
    return !m_HeroConfig.unlocked() || Record().isUnlocked;
}

std::int32_t Hero::currentCards() const
{
    const CardsData* stock = m_CardInventory->data();
    // Without stock data the hero counts as owning no cards.
    return stock != nullptr ? stock->GetCardAmount(m_Id) : 0;
}

float Hero::cardsProgress() const
{
    // One bar serves two goals, the unlock cards of a locked hero and the next tier's cards of an
    // open one. At the top tier the target handed over is -1.
    return detail::ProgressTowards(currentCards(), isLockedHero() ? cardsForUnlock() : cardsForNextTier());
}

float Hero::leaderPassiveSkillMultiplication() const
{
    return m_HeroConfig.leaderPassiveSkillMultiplication();
}

float Hero::wingmanPassiveSkillMultiplication() const
{
    return m_HeroConfig.wingmanPassiveSkillMultiplication();
}

std::string Hero::Localize(const std::string& key) const
{
    return m_LocalizationModule->Localize(key);
}

std::string Hero::LocalizeLook(const std::string& key) const
{
    return key.empty() ? std::string() : Localize(key);
}

std::string Hero::Framed(const std::string& words) const
{
    // The colour covers the words and their quotation marks; the signature on the second line
    // stays outside it.
    return "<color=#3FFFFC>\"" + words + "\"</color>\n- " + name();
}

std::string Hero::name() const
{
    return Localize(m_HeroDefinition->localizationId);
}

std::string Hero::quote() const
{
    return Framed(Localize(m_HeroDefinition->quoteId()));
}

std::string Hero::description() const
{
    return Localize(m_HeroDefinition->descriptionId());
}

std::string Hero::GetHeroItemDescription(const IItem& item) const
{
    // The text key is the hero's localization id with the item's postfix appended, so each hero
    // needs its own entry for the item: "x" and "_y" look up "x_y".
    return Framed(Localize(m_HeroDefinition->localizationId + item.itemDescriptionPostfix()));
}

std::string Hero::factionName() const
{
    // Two steps: the look table gives a key for the faction, then the localization gives its text.
    // The sprite getters below stop after the first step.
    return LocalizeLook(LookOf(m_Looks, &HeroGui::factionNames, m_Faction));
}

std::string Hero::weaponTypeName() const
{
    return LocalizeLook(LookOf(m_Looks, &HeroGui::heroTypeNames, m_ClassType));
}

std::string Hero::damageTypeName() const
{
    return LocalizeLook(LookOf(m_Looks, &HeroGui::damageTypeNames, m_DamageType));
}

std::string Hero::smallCardSpriteName() const
{
    return m_HeroDefinition->heroSmallCardSpriteName;
}

std::string Hero::bigCardSpriteName() const
{
    return m_HeroDefinition->heroBigCardSpriteName;
}

std::string Hero::bigLookSpriteName() const
{
    return m_HeroDefinition->heroBigLookSpriteName;
}

std::string Hero::smallCardBackgroundSpriteName() const
{
    return LookOf(m_Looks, &HeroGui::heroSmallCardBackground, m_DamageType);
}

std::string Hero::bigCardBackgroundSpriteName() const
{
    return LookOf(m_Looks, &HeroGui::heroBigCardBackground, m_DamageType);
}

std::string Hero::damageTypeIconSpriteName() const
{
    return LookOf(m_Looks, &HeroGui::damageTypeIcons, m_DamageType);
}

std::optional<engine::Color32> Hero::damageTypeColor() const
{
    // Needs its own null test, since colours are not read through LookOf.
    return m_Looks != nullptr ? m_Looks->HeroColor(m_DamageType) : std::nullopt;
}

std::string Hero::factionBackgroundSpriteName() const
{
    return LookOf(m_Looks, &HeroGui::factionBackgrounds, m_Faction);
}

std::string Hero::factionIconSpriteName() const
{
    return LookOf(m_Looks, &HeroGui::factionIcons, m_Faction);
}

std::string Hero::weaponTypeIconSpriteName() const
{
    return LookOf(m_Looks, &HeroGui::heroTypeIcons, m_ClassType);
}

void Hero::PublishAnalytics(std::string name, std::string key, std::string text, std::string numberKey,
                            std::int32_t number) const
{
    // Sends an event with two parameters, one text and one number. The strings are taken by value,
    // so they can be moved into the event.
    m_EventAggregator->Publish(CommonAnalytlytics::CommonAnalyticsData(
        std::move(name), {{std::move(key), std::move(text)}, {std::move(numberKey), number}}));
}

} // namespace zentu
