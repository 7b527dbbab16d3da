/*
 * Applies the game's rules to a player's record: energy, mission rewards, experience, hero tiers,
 * slot upgrades and nanobots. Costs and thresholds come from the tables and the reward tuning from
 * the constants; what the client claims to have paid or reached is only compared and noted. The
 * hero actions share one path: HeroForAction finds the hero, the checks run before anything is
 * spent, and a refusal adds a note and returns false. For a finished mission, RollRewards only
 * builds a list, GrantRewards books it and ApplyResult sets the stars.
 */
#include "server/Rules.h"

#include "server/NoteText.h"
#include "server/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentu::server
{

namespace
{

// Kept as 64-bit values so that ClampToInt and the check in CacheHeroPower compare before anything
// is narrowed.
constexpr std::int64_t IntMax = std::numeric_limits<int>::max();
constexpr std::int64_t IntMin = std::numeric_limits<int>::min();

int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp(value, IntMin, IntMax));
}

// Adds without wrapping: a sum beyond the 64-bit range stops at the end it passed. Two numbers can
// only overflow when their signs agree, so the sign of b tells which end that is.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// A table cost below 0 would pay the player; it counts as free.
std::int64_t Cost(int tableValue)
{
    return std::max(tableValue, 0);
}

// Stores an exact value, where AddCount takes a difference. A missing id is appended, so the
// entries already there keep their order.
void SetCount(OrderedCounts& counts, std::string_view id, int value)
{
    const auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == id; });
    if (found == counts.end())
        counts.emplace_back(std::string(id), value);
    else
        found->second = value;
}

// Takes a cost off a count; a free item leaves the counts untouched. The callers check beforehand
// that enough is held.
void Spend(OrderedCounts& counts, std::string_view id, std::int64_t amount)
{
    if (amount > 0)
        AddCount(counts, id, -amount);
}

// Only writes a note: the action goes on with the server's figure whatever the client said. A
// claim the client did not send is not compared.
void CompareClaim(const char* action, std::string_view what, const std::optional<std::int64_t>& claimed,
                  std::int64_t actual, std::vector<std::string>& notes)
{
    if (claimed && *claimed != actual)
        notes.push_back("rule: " + std::string(action) + ": the client says " + std::string(what) + " " +
                        std::to_string(*claimed) + ", the server's tables say " + std::to_string(actual));
}

int DropAmount(double value, bool isReplay, double replayChanceFactor, RandomSource& random)
{
    if (isReplay)
        return random.Chance(std::min(value, 1.0) * replayChanceFactor) ? 1 : 0;
    if (value >= 1.0)
        return static_cast<int>(std::min(std::floor(value), static_cast<double>(IntMax)));
    return random.Chance(value) ? 1 : 0;
}

} // namespace

// Brings the stored energy up to date. `next` is the time the next unit arrives, and a negative
// value means the energy is full and no refill is running. Afterwards the amount lies between 0
// and the maximum, which ChargeEnergy relies on.
void Rules::FoldEnergy(EnergyRecord& energy, std::int64_t now) const
{
    const std::int64_t max = m_Tables->Energy().max;
    const std::int64_t refill = m_Tables->Energy().refillSeconds;
    if (energy.next < 0)
    {
        energy = {static_cast<int>(max), -1};
        return;
    }
    // Whole refill periods since the one that ends at `next` began; a `next` beyond now counts none.
    const std::int64_t elapsed = SaturatingAdd(now - energy.next, refill);
    // With a refill of 300, `next` at 1000 and now at 1650, elapsed is 950 and periods is 3, for
    // the units due at 1000, 1300 and 1600. `next` then moves by whole periods to 1900, so the 50
    // seconds already waited still count.
    const std::int64_t periods = elapsed > 0 ? elapsed / refill : 0;
    const std::int64_t amount = std::clamp<std::int64_t>(SaturatingAdd(energy.amount, periods), 0, max);
    if (amount >= max)
        energy = {static_cast<int>(max), -1};
    else
        energy = {static_cast<int>(amount), energy.next + periods * refill};
}

int Rules::MissionEnergyCost(const MissionRow& mission, bool isHard) const
{
    const std::int64_t factor = isHard ? m_Tables->Energy().hardMissionEnergyCoef : 1;
    return ClampToInt(Cost(mission.energyCost) * factor);
}

// Takes the cost, or as much of it as there is, and returns what was really taken. A shortage is
// noted but does not refuse the mission. Folding comes first, so that units refilled since the
// last update can be spent.
int Rules::ChargeEnergy(EnergyRecord& energy, int cost, std::int64_t now, std::vector<std::string>& notes) const
{
    FoldEnergy(energy, now);
    const bool wasFull = energy.next == -1;
    const int taken = std::clamp(cost, 0, energy.amount);
    if (taken < cost)
        notes.push_back("rule: creategame: the mission costs " + std::to_string(cost) + " energy but only " +
                        std::to_string(energy.amount) + " is there; took what there was");
    energy.amount -= taken;
    // The refill timer starts only when energy drops from full; otherwise it is already running,
    // and a restart would lose the time waited so far. A free mission leaves full energy full,
    // with no timer.
    if (wasFull && energy.amount < m_Tables->Energy().max)
        energy.next = now + m_Tables->Energy().refillSeconds;
    return taken;
}

// Adds experience and moves up as many levels as it pays for. Row level + 1 holds the price of the
// next level: with prices of 100 and 200, a total of 301 at level 0 ends at level 2 with 1 left,
// while 300 ends at level 1 with 200. At the top level the experience goes on adding up.
void Rules::AddPlayerExperience(PlayerLevelRecord& player, std::int64_t amount) const
{
    const std::vector<PlayerLevelRow>& rows = m_Tables->PlayerLevels();
    const int top = static_cast<int>(rows.size()) - 1;
    int level = std::clamp(player.level, 0, top);
    std::int64_t experience = SaturatingAdd(player.levelXp, amount);
    // Strictly above the threshold, as the client counts: experience equal to it stays with a full bar.
    while (level < top && experience > rows[static_cast<std::size_t>(level) + 1].levelXP)
    {
        experience -= rows[static_cast<std::size_t>(level) + 1].levelXP;
        ++level;
    }
    player = {level, experience};
}

// Adds experience and returns whether the hero gained a level. levelIndex counts from 0, while
// `level` here counts from 1 and is also the index of the row that prices the next level. Without
// a level table the experience is kept and the level stays.
bool Rules::AddHeroExperience(HeroRecord& hero, const HeroRow& row, std::int64_t amount) const
{
    std::int64_t total = SaturatingAdd(hero.experience, amount);
    const std::vector<HeroLevelRow>* levels = m_Tables->HeroLevels(row.heroLevelConfig);
    if (!levels)
    {
        hero.experience = ClampToInt(total);
        return false;
    }
    const std::int64_t lastRow = static_cast<std::int64_t>(levels->size()) - 1;
    const std::int64_t before = std::max(hero.levelIndex, 0) + 1;
    std::int64_t level = before;
    // At or above the requirement, as the client counts; experience beyond the maximum level is kept.
    while (level < row.maxHeroLevel)
    {
        const std::int64_t index = std::clamp<std::int64_t>(level, 0, lastRow);
        const std::int64_t needed = (*levels)[static_cast<std::size_t>(index)].levelXP;
        if (total < needed)
            break;
        if (index == lastRow)
        {
            // Every level from here on asks the last row's amount; count them at once rather than one by one.
            const std::int64_t remaining = row.maxHeroLevel - level;
            // The total already covers `needed` here, so at least one level is gained. With a
            // price of 100, a total of 350 and 8 levels remaining, 3 are gained and 50 is left. A
            // price of 0 or less gives all remaining levels for nothing and also avoids the
            // division.
            const std::int64_t affordable = needed > 0 ? total / needed : remaining;
            const std::int64_t gained = std::min(remaining, affordable);
            total -= gained * std::max<std::int64_t>(needed, 0);
            level += gained;
            break;
        }
        total -= needed;
        ++level;
    }
    hero.levelIndex = ClampToInt(level - 1);
    hero.experience = ClampToInt(total);
    return level > before;
}

// Works out what a finished mission gives without changing the record. A missing reward set costs
// the player the soft and hard currency and the drops, but not the experience. firstClear matters
// only on a win.
std::vector<Reward> Rules::RollRewards(const MissionRow& mission, bool isHard, bool isWin, bool firstClear,
                                       RandomSource& random, std::vector<std::string>& notes) const
{
    const std::string& setId = isHard ? mission.hardmodeRewardSet : mission.rewardSet;
    const RewardSetRow* set = m_Tables->RewardSet(setId);
    if (!set)
        notes.push_back("rule: endgame: mission " + std::to_string(mission.missionId) + " names the reward set " +
                        Quoted(setId) + ", which RewardSets lacks; only player experience is given");

    // With the default constants mission 3 gives 50 + 10 * 2 = 70, or 140 on hard; a replay then
    // halves that. The product is formed in 64 bits, as two ints could overflow it.
    std::int64_t clearXp = m_Constants.firstClearPlayerXp +
                           std::int64_t{m_Constants.playerXpPerMission} * std::max(mission.missionId - 1, 0);
    if (isHard)
        clearXp *= m_Constants.hardModePlayerXpFactor;

    std::int64_t soft = 0;
    std::int64_t experience = 0;
    std::int64_t hard = 0;
    std::vector<Reward> drops;
    if (isWin)
    {
        const bool isReplay = !firstClear;
        experience = isReplay ? clearXp / m_Constants.replayPlayerXpDivisor : clearXp;
        if (set)
        {
            // The draws run in a fixed order: soft currency, then cards, then bots, each in table
            // order. Reordering them changes which draw decides which reward.
            soft = random.UniformInt(set->softMin, set->softMax);
            if (isReplay)
                soft /= m_Constants.replaySoftDivisor;
            else if (m_Tables->IsDistrictFinale(mission))
                hard = isHard ? m_Constants.districtFinaleHardOnHardClear : m_Constants.districtFinaleHardOnNormalClear;
            const auto roll = [&](const std::vector<RewardDrop>& entries, RewardType type) {
                for (const RewardDrop& drop : entries)
                {
                    const int amount = DropAmount(drop.value, isReplay, m_Constants.replayDropChanceFactor, random);
                    if (amount > 0)
                        drops.push_back({type, amount, drop.id});
                }
            };
            roll(set->cards, RewardType::Card);
            roll(set->bots, RewardType::NanoBot);
        }
    }
    else
    {
        experience = m_Constants.lossPlayerXp;
        // A loss draws nothing at random: a softMin of 100 with the default divisor of 4 gives 25.
        if (set)
            soft = set->softMin / m_Constants.lossSoftDivisor;
    }

    std::vector<Reward> rewards;
    if (soft > 0)
        rewards.push_back({RewardType::Soft, ClampToInt(soft), ""});
    if (experience > 0)
        rewards.push_back({RewardType::PlayerExperience, ClampToInt(experience), ""});
    if (hard > 0)
        rewards.push_back({RewardType::Hard, ClampToInt(hard), ""});
    rewards.insert(rewards.end(), drops.begin(), drops.end());
    return rewards;
}

// Books each reward on the record. Currency is added in 64 bits and then held between 0 and the
// largest int, so a full wallet stays full instead of wrapping.
void Rules::GrantRewards(PlayerRecord& record, const std::vector<Reward>& rewards) const
{
    for (const Reward& reward : rewards)
    {
        switch (reward.type)
        {
        case RewardType::Soft:
            record.wallet.soft =
                ClampToInt(std::max<std::int64_t>(SaturatingAdd(record.wallet.soft, reward.amount), 0));
            break;
        case RewardType::Hard:
            record.wallet.hard =
                ClampToInt(std::max<std::int64_t>(SaturatingAdd(record.wallet.hard, reward.amount), 0));
            break;
        case RewardType::PlayerExperience:
            AddPlayerExperience(record.player, reward.amount);
            break;
        case RewardType::Card:
            AddCount(record.cards, reward.param, reward.amount);
            break;
        case RewardType::NanoBot:
            AddCount(record.nanoBots, reward.param, reward.amount);
            break;
        // RollRewards does not produce these types; if one is passed in, it changes nothing.
        case RewardType::Material:
        case RewardType::HeroExperience:
        case RewardType::Energy:
            break;
        }
    }
}

// A win sets three stars for the difficulty played and leaves the other one alone. A loss returns
// before MissionEntry is called, so earlier stars stay. A caller that judges a first clear by the
// stars has to read them before this call.
void Rules::ApplyResult(PlayerRecord& record, int missionId, bool isHard, bool isWin) const
{
    if (!isWin)
        return;
    MissionStars& stars = record.MissionEntry(missionId);
    (isHard ? stars.hardStars : stars.normalStars) = 3;
}

// Searches the missions directly, so that asking about one without an entry gives 0 and adds
// nothing to the record.
int Rules::StarsOf(const PlayerRecord& record, int missionId, bool isHard)
{
    const auto found = std::find_if(record.missions.begin(), record.missions.end(),
                                    [&](const auto& entry) { return entry.first == missionId; });
    if (found == record.missions.end())
        return 0;
    return isHard ? found->second.hardStars : found->second.normalStars;
}

// Finds the table row and the player's record of a hero for the actions below. A null return means
// the id is not in the table; otherwise `row` is set as well. The pointer leads into
// record.heroes, so use it before adding another hero.
HeroRecord* Rules::HeroForAction(PlayerRecord& record, std::string_view action, std::string_view heroId,
                                 const HeroRow*& row, std::vector<std::string>& notes) const
{
    row = m_Tables->Hero(heroId);
    if (!row)
    {
        notes.push_back("rule: " + std::string(action) + ": no hero " + Quoted(heroId) +
                        " in HeroesConfig; nothing changed");
        return nullptr;
    }
    if (HeroRecord* hero = record.FindHero(heroId))
        return hero;
    // A hero known to the tables but not yet to the record starts at the row's startTier. The
    // entry is added before the calling action makes its own checks.
    HeroRecord hero;
    hero.tier = row->startTier;
    return &record.heroes.emplace_back(std::string(heroId), std::move(hero)).second;
}

bool Rules::EvolveHero(PlayerRecord& record, std::string_view heroId, const ClientClaims& claims,
                       std::vector<std::string>& notes) const
{
    const HeroRow* row = nullptr;
    HeroRecord* hero = HeroForAction(record, "evolvehero", heroId, row, notes);
    if (!hero)
        return false;
    const int tier = std::clamp(hero->tier, row->startTier, row->maxTier);
    const std::vector<HeroTierRow>& tiers = m_Tables->HeroTiers();
    if (tier >= row->maxTier)
    {
        notes.push_back("rule: evolvehero " + Quoted(heroId) + ": already at its maximum tier " +
                        std::to_string(row->maxTier) + "; nothing changed");
        return false;
    }
    if (tier < 0 || tier >= static_cast<int>(tiers.size()))
    {
        notes.push_back("rule: evolvehero " + Quoted(heroId) + ": HeroTierConfig has no row for tier " +
                        std::to_string(tier + 1) + "; nothing changed");
        return false;
    }
    // Tier rows count from tier 1 at index 0, so the current tier is also the index of the next
    // tier's row: a hero at tier 2 pays by tiers[2] and becomes tier 3.
    const HeroTierRow& next = tiers[static_cast<std::size_t>(tier)];
    const std::int64_t softCost = Cost(next.softCurrencyCost);
    const std::int64_t cardCost = Cost(next.tierCards);
    CompareClaim("evolvehero", "cardsUsed", claims.cards, cardCost, notes);
    CompareClaim("evolvehero", "currencySpent", claims.soft, softCost, notes);
    const int heldCards = CountOf(record.cards, heroId);
    // Both balances are checked before either is touched, so a refusal cannot leave the upgrade
    // half paid.
    if (record.wallet.soft < softCost || heldCards < cardCost)
    {
        notes.push_back("rule: evolvehero " + Quoted(heroId) + ": tier " + std::to_string(tier + 1) + " costs " +
                        std::to_string(softCost) + " soft and " + std::to_string(cardCost) +
                        " cards, the account has " + std::to_string(record.wallet.soft) + " and " +
                        std::to_string(heldCards) + "; nothing changed");
        return false;
    }
    record.wallet.soft -= static_cast<int>(softCost);
    Spend(record.cards, heroId, cardCost);
    hero->tier = tier + 1;
    return true;
}

bool Rules::UpgradeSlot(PlayerRecord& record, std::string_view heroId, std::string_view slotId,
                        const ClientClaims& claims, std::vector<std::string>& notes) const
{
    const HeroRow* row = nullptr;
    HeroRecord* hero = HeroForAction(record, "upgradeslot", heroId, row, notes);
    if (!hero)
        return false;
    // The client's slot types and the record's slot keys, in the hero row's item order.
    struct Slot
    {
        std::string_view slotId;
        std::string_view key;
        const std::string HeroRow::*itemId;
    };
    static constexpr Slot Slots[] = {
        {"weaponId", "0", &HeroRow::weaponId},
        {"armorId", "1", &HeroRow::armorId},
        {"abilityId", "2", &HeroRow::abilityId},
    };
    const auto slot =
        std::find_if(std::begin(Slots), std::end(Slots), [&](const Slot& s) { return s.slotId == slotId; });
    if (slot == std::end(Slots))
    {
        notes.push_back("rule: upgradeslot " + Quoted(heroId) + ": " + Quoted(slotId) +
                        " is not weaponId, armorId or abilityId; nothing changed");
        return false;
    }
    const std::string_view key = slot->key;
    // The slot found above picks which item id of the hero row to read, and that id names the
    // level table.
    const std::string& itemId = row->*(slot->itemId);
    const std::vector<ItemLevelRow>* levels = m_Tables->ItemLevels(itemId);
    if (!levels)
    {
        notes.push_back("rule: upgradeslot " + Quoted(heroId) + ": no level table " + Quoted(itemId) +
                        "; nothing changed");
        return false;
    }
    const int last = static_cast<int>(levels->size()) - 1;
    // The slot's count is the index of its current row. Clamping keeps a stored count outside the
    // table from reading past its ends.
    const int index = std::clamp(CountOf(hero->slots, key), 0, last);
    // The claim is compared with the level of the current row, not of the row being bought, and
    // before the last-level check, so a mismatch is noted even when the upgrade is refused.
    CompareClaim("upgradeslot", "boughtIndex", claims.itemLevel, (*levels)[static_cast<std::size_t>(index)].itemLevel,
                 notes);
    if (index >= last)
    {
        notes.push_back("rule: upgradeslot " + Quoted(heroId) + " " + std::string(slotId) +
                        ": already at its last level; nothing changed");
        return false;
    }
    // The price stands in the row being moved to: a slot at index 2 pays by row 3 and is then
    // stored as 3. The cards to spend are the ones this row names, not the hero's own as in
    // EvolveHero.
    const ItemLevelRow& next = (*levels)[static_cast<std::size_t>(index) + 1];
    const std::int64_t softCost = Cost(next.softCost);
    const std::int64_t cardCost = Cost(next.cardCount);
    CompareClaim("upgradeslot", "paidSoft", claims.soft, softCost, notes);
    const int heldCards = CountOf(record.cards, next.cardId);
    if (record.wallet.soft < softCost || heldCards < cardCost)
    {
        notes.push_back("rule: upgradeslot " + Quoted(heroId) + " " + std::string(slotId) + ": level " +
                        std::to_string(next.itemLevel) + " costs " + std::to_string(softCost) + " soft and " +
                        std::to_string(cardCost) + " " + next.cardId + ", the account has " +
                        std::to_string(record.wallet.soft) + " and " + std::to_string(heldCards) + "; nothing changed");
        return false;
    }
    record.wallet.soft -= static_cast<int>(softCost);
    Spend(record.cards, next.cardId, cardCost);
    SetCount(hero->slots, key, index + 1);
    return true;
}

bool Rules::UseNanobot(PlayerRecord& record, std::string_view nanoBotId, std::string_view heroId,
                       const ClientClaims& claims, std::vector<std::string>& notes) const
{
    const HeroRow* row = nullptr;
    HeroRecord* hero = HeroForAction(record, "usenanobot", heroId, row, notes);
    if (!hero)
        return false;
    if (CountOf(record.nanoBots, nanoBotId) < 1)
    {
        notes.push_back("rule: usenanobot: the account has no nanobot " + Quoted(nanoBotId) + "; nothing changed");
        return false;
    }
    // The nanobot is used up before its row is looked up. Without a row it adds 0 experience, yet
    // the action still succeeds and the level rule still runs on the experience already stored.
    AddCount(record.nanoBots, nanoBotId, -1);
    const NanobotRow* nanobot = m_Tables->Nanobot(nanoBotId);
    if (!nanobot)
        notes.push_back("rule: usenanobot: no Nanobots row for " + Quoted(nanoBotId) + "; it gives no experience");
    const bool leveledUp = AddHeroExperience(*hero, *row, nanobot ? nanobot->amount : 0);
    if (claims.leveledUp && *claims.leveledUp != leveledUp)
        notes.push_back(std::string("rule: usenanobot: the client says clientLeveledUp ") +
                        (*claims.leveledUp ? "True" : "False") + ", the server's level rule says " +
                        (leveledUp ? "True" : "False"));
    return true;
}

// Stores the power the caller passes in, with no comparison against the tables. A missing value or
// one outside the int range is refused, so the cast below cannot change the number.
bool Rules::CacheHeroPower(PlayerRecord& record, std::string_view heroId, std::optional<std::int64_t> power,
                           std::vector<std::string>& notes) const
{
    const HeroRow* row = nullptr;
    HeroRecord* hero = HeroForAction(record, "cacheheropower", heroId, row, notes);
    if (!hero)
        return false;
    if (!power || *power < IntMin || *power > IntMax)
    {
        notes.push_back("rule: cacheheropower " + Quoted(heroId) +
                        ": the power is not a 32-bit integer; nothing "
                        "changed");
        return false;
    }
    hero->power = static_cast<int>(*power);
    return true;
}

} // namespace zentu::server
