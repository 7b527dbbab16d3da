/*
 * Tests the game rules directly on player records, without the service or its requests. One set of
 * fixture tables is shared by the whole run, while each test has its own Rules object, list of
 * notes and records. Most rules are driven by tables of cases that give a state before, an input
 * and the state after; thresholds, clamping and refusals are covered there. Reward rolls take a
 * seed, so they can be repeated, and granting is tested apart from rolling. Rules report through
 * m_Notes what they refuse or find odd.
 */
#include "server/PlayerRecord.h"
#include "server/RandomSource.h"
#include "server/Rules.h"
#include "server/Tables.h"

#include "tests/server/fixtures/GameServiceFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{

using zentu::server::EnergyRecord;
using zentu::server::HeroRecord;
using zentu::server::PlayerLevelRecord;
using zentu::server::PlayerRecord;
using zentu::server::RandomSource;
using zentu::server::Reward;
using zentu::server::RewardType;
using zentu::server::Rules;

constexpr std::int64_t T = 1'800'000'000; // a refill moment; the fixture's Energy table: Max 30, RefillTime 300

// Loads the tables on first use and keeps them for the rest of the run, so pointers obtained from
// Hero and Mission stay valid. If loading fails, the failure is recorded and empty tables are
// returned; a lookup in those may then find nothing to dereference.
const zentu::server::Tables& FixtureTables()
{
    static const zentu::server::Tables tables = [] {
        std::string error;
        std::optional<zentu::server::Tables> loaded =
            zentu::server::Tables::Load(tests::server::FixtureContentDir(), {}, error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? std::move(*loaded) : zentu::server::Tables{};
    }();
    return tables;
}

class RulesTest : public ::testing::Test
{
protected:
    // A record with a Vanguard at level 1, tier 1, no slots bought.
    static PlayerRecord Account(int soft, int vanguardCards)
    {
        // The cards are chosen to suit the upgrade tests: two IronAssaultRifle are exactly the
        // price of weapon level 2. No slots are set, which is the state of a hero that has bought
        // nothing.
        PlayerRecord record;
        record.wallet = {soft, 0};
        record.cards = {{"Vanguard", vanguardCards}, {"IronAssaultRifle", 2}};
        record.nanoBots = {{"nanobot1", 1}, {"nanobot2", 1}};
        HeroRecord vanguard;
        vanguard.tier = 1;
        record.heroes = {{"Vanguard", vanguard}};
        return record;
    }

    // Uses the default reward constants and not the fixture's Rewards.json, so amounts such as 50
    // experience for a win follow the defaults in code.
    Rules m_Rules{FixtureTables(), zentu::server::RewardConstants{}};
    // Rules append to this list. It starts empty for each test because GoogleTest builds a new
    // fixture object every time, which lets a test check for emptiness or an exact count.
    std::vector<std::string> m_Notes;
};

// In an EnergyRecord, next is the second at which the next unit arrives, or -1 when the stock is
// full.
struct FoldCase
{
    const char* name;
    EnergyRecord before;
    std::int64_t now;
    EnergyRecord after;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const FoldCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnergyFoldTest : public RulesTest, public ::testing::WithParamInterface<FoldCase>
{
};

TEST_P(EnergyFoldTest, CountsWholeRefillPeriodsUpToNow)
{
    EnergyRecord energy = GetParam().before;
    // Changes the record in place. Units arrive at next and then every 300 seconds: with 5 units
    // and next T, the time T + 300 has seen two arrivals, so the amount is 7 and next is T + 600.
    m_Rules.FoldEnergy(energy, GetParam().now);
    EXPECT_EQ(energy.amount, GetParam().after.amount);
    EXPECT_EQ(energy.next, GetParam().after.next);
}

// A next of -1 outranks the stored amount, so 5 reads as 30. An amount above Max is cut even
// before a unit is due. From -4 at T the period moves on, but the amount ends at 0 and not at 1.
// The long absence spans over three million periods and must still stop at Max.
INSTANTIATE_TEST_SUITE_P(Energy, EnergyFoldTest,
                         ::testing::Values(FoldCase{"FullStockReadsMaxWhateverItsAmount", {5, -1}, T, {30, -1}},
                                           FoldCase{"BeforeTheNextUnitNothingArrives", {5, T}, T - 1, {5, T}},
                                           FoldCase{"TheNextUnitArrivesAtItsSecond", {5, T}, T, {6, T + 300}},
                                           FoldCase{"OneUnitPerRefillPeriod", {5, T}, T + 300, {7, T + 600}},
                                           FoldCase{"ReachingMaxMakesTheStockFull", {28, T}, T + 600, {30, -1}},
                                           FoldCase{"AnAmountAboveMaxIsCutToMax", {40, T}, T - 1, {30, -1}},
                                           FoldCase{"ANegativeAmountRegeneratesFromZero", {-4, T}, T, {0, T + 300}},
                                           FoldCase{"ALongAbsenceFillsTheStock", {0, T}, T + 1'000'000'000, {30, -1}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The charge is always made at T. The expected taken amount differs from the cost only when the
// stock is too small.
struct ChargeCase
{
    const char* name;
    EnergyRecord before;
    int cost;
    int expectedTaken;
    EnergyRecord after;
    bool notesShortfall;
};

void PrintTo(const ChargeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnergyChargeTest : public RulesTest, public ::testing::WithParamInterface<ChargeCase>
{
};

TEST_P(EnergyChargeTest, TakesTheCostAndNeverGoesBelowZero)
{
    const ChargeCase& c = GetParam();
    EnergyRecord energy = c.before;
    // The return value is what was really taken, which creategame reports as energyCost. A
    // shortfall is not an error: it takes what is there and adds a note.
    EXPECT_EQ(m_Rules.ChargeEnergy(energy, c.cost, T, m_Notes), c.expectedTaken);
    EXPECT_EQ(energy.amount, c.after.amount);
    EXPECT_EQ(energy.next, c.after.next);
    EXPECT_EQ(!m_Notes.empty(), c.notesShortfall);
}

// Refills are counted before the charge. With 1 unit and next T - 600, units arrive at T - 600, T
// - 300 and T, which makes 4; the cost of 3 leaves 1. A new period starts only when a full stock
// is really reduced, so a cost of 0 keeps next at -1.
INSTANTIATE_TEST_SUITE_P(
    Energy, EnergyChargeTest,
    ::testing::Values(ChargeCase{"FromFullStartsARefillPeriodNow", {30, -1}, 3, 3, {27, T + 300}, false},
                      ChargeCase{"FromPartKeepsTheRunningPeriod", {10, T + 200}, 4, 4, {6, T + 200}, false},
                      ChargeCase{"RegeneratedUnitsCountFirst", {1, T - 600}, 3, 3, {1, T + 300}, false},
                      ChargeCase{"AShortfallTakesWhatIsThere", {2, T + 100}, 3, 2, {0, T + 100}, true},
                      ChargeCase{"AFreeMissionKeepsAFullStockFull", {30, -1}, 0, 0, {30, -1}, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Shared by the player and the hero tests, whose rules differ at the threshold itself. Levels are
// indices from 0, so index 0 is level 1.
struct LevelCase
{
    const char* name;
    int levelBefore; // level index
    std::int64_t experienceBefore;
    std::int64_t gained;
    int levelAfter;
    std::int64_t experienceAfter;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerLevelTest : public RulesTest, public ::testing::WithParamInterface<LevelCase>
{
};

// The fixture's PlayerLevelConfig asks 100, 200 and 300 to leave level indices 0, 1 and 2.
TEST_P(PlayerLevelTest, LeavesALevelOnlyWhenExperienceIsAboveItsThreshold)
{
    const LevelCase& c = GetParam();
    PlayerLevelRecord player{c.levelBefore, c.experienceBefore};
    // Adds the gain to the stored experience first, then pays for levels from the sum. A gain of 0
    // can therefore still raise the level of a record that already holds enough.
    m_Rules.AddPlayerExperience(player, c.gained);
    EXPECT_EQ(player.level, c.levelAfter);
    EXPECT_EQ(player.levelXp, c.experienceAfter);
}

// Exactly 100 stays at index 0, because a player must exceed the threshold. With 400, leaving
// index 0 costs 100 and leaves 300, which is above 200, so index 2 is reached with 100 left. Index
// 3 has no threshold, so experience simply piles up there.
INSTANTIATE_TEST_SUITE_P(Levels, PlayerLevelTest,
                         ::testing::Values(LevelCase{"PastTheThreshold", 0, 0, 150, 1, 50},
                                           LevelCase{"ExactlyTheThresholdStays", 0, 0, 100, 0, 100},
                                           LevelCase{"SeveralLevelsAtOnce", 0, 0, 400, 2, 100},
                                           LevelCase{"StopsAtTheTopLevel", 2, 0, 350, 3, 50},
                                           LevelCase{"TheTopLevelOnlyGathers", 3, 50, 1000, 3, 1050},
                                           LevelCase{"StoredExperienceCountsToo", 1, 250, 0, 2, 50}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

class HeroLevelTest : public RulesTest, public ::testing::WithParamInterface<LevelCase>
{
};

// The fixture's ProtectorLevelConfig asks 100, 200, 300 and 400 to leave levels 1 to 4; maxHeroLevel is 5.
TEST_P(HeroLevelTest, LeavesALevelWhenExperienceReachesItsRequirement)
{
    const LevelCase& c = GetParam();
    HeroRecord hero;
    hero.levelIndex = c.levelBefore;
    // The cases hold 64-bit experience while a hero's is set from an int, so a stored value in the
    // cases has to fit an int.
    hero.experience = static_cast<int>(c.experienceBefore);
    m_Rules.AddHeroExperience(hero, *FixtureTables().Hero("Vanguard"), c.gained);
    EXPECT_EQ(hero.levelIndex, c.levelAfter);
    EXPECT_EQ(hero.experience, c.experienceAfter);
}

// Here exactly 100 is enough, unlike for the player. Levels 1 to 4 cost 1000 together, so 100,000
// stops at index 4 with 99,000 kept. A stored index of -3 is treated as 0 before levelling.
INSTANTIATE_TEST_SUITE_P(Levels, HeroLevelTest,
                         ::testing::Values(LevelCase{"BelowTheRequirement", 0, 0, 99, 0, 99},
                                           LevelCase{"ExactlyTheRequirementLevelsUp", 0, 0, 100, 1, 0},
                                           LevelCase{"SeveralLevelsAtOnce", 0, 0, 350, 2, 50},
                                           LevelCase{"StopsAtTheMaximumKeepingTheRest", 0, 0, 100'000, 4, 99'000},
                                           LevelCase{"AtTheMaximumExperienceOnlyGathers", 4, 10, 1000, 4, 1010},
                                           LevelCase{"ANegativeStoredLevelCountsAsLevelOne", -3, 0, 100, 1, 0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RulesTest, AHeroWithoutALevelTableOnlyGathersExperience)
{
    HeroRecord warden;
    // Having no level table is no error: the experience is stored, the level stays and the call
    // returns false.
    EXPECT_FALSE(m_Rules.AddHeroExperience(warden, *FixtureTables().Hero("Warden"), 5000));
    EXPECT_EQ(warden.levelIndex, 0);
    EXPECT_EQ(warden.experience, 5000);
}

// storedTier is the raw value in the record, which may lie outside the hero's range. A refusal
// must leave that raw value, the currency and the cards as they were.
struct EvolveCase
{
    const char* name;
    int soft;
    int cards;
    int storedTier;
    bool evolves;
    int tierAfter;
    int softAfter;
    int cardsAfter;
};

void PrintTo(const EvolveCase& c, std::ostream* os)
{
    *os << c.name;
}

class EvolveTest : public RulesTest, public ::testing::WithParamInterface<EvolveCase>
{
};

// The fixture's HeroTierConfig: tier 2 costs 10 cards and 500 soft, tier 3 20 cards and 1200; Vanguard's tiers run
// from 1 to 3.
TEST_P(EvolveTest, PaysTheNextTierFromTheServersTable)
{
    const EvolveCase& c = GetParam();
    PlayerRecord record = Account(c.soft, c.cards);
    // Account always creates Vanguard at tier 1, so the tier of the case is put in afterwards.
    // Vanguard is the one hero in the record, hence front().
    record.heroes.front().second.tier = c.storedTier;
    EXPECT_EQ(m_Rules.EvolveHero(record, "Vanguard", {}, m_Notes), c.evolves);
    EXPECT_EQ(record.FindHero("Vanguard")->tier, c.tierAfter);
    EXPECT_EQ(record.wallet.soft, c.softAfter);
    EXPECT_EQ(zentu::server::CountOf(record.cards, "Vanguard"), c.cardsAfter);
    EXPECT_EQ(m_Notes.empty(), c.evolves) << "a no-op says why; a success says nothing";
}

// Both prices must be covered before anything is paid: with 499 soft the 40 cards stay untouched.
// A stored tier of 9 is read as 3 and refused, but it is not corrected in the record. A tier of 0
// is read as the start tier 1, so it pays for tier 2 and becomes 2.
INSTANTIATE_TEST_SUITE_P(Heroes, EvolveTest,
                         ::testing::Values(EvolveCase{"Affordable", 1500, 12, 1, true, 2, 1000, 2},
                                           EvolveCase{"ExactlyAffordable", 500, 10, 1, true, 2, 0, 0},
                                           EvolveCase{"NotEnoughCards", 1500, 9, 1, false, 1, 1500, 9},
                                           EvolveCase{"NotEnoughSoft", 499, 40, 1, false, 1, 499, 40},
                                           EvolveCase{"AtTheMaximumTier", 5000, 40, 3, false, 3, 5000, 40},
                                           EvolveCase{"AboveTheMaximumReadsAsTheMaximum", 5000, 40, 9, false, 9, 5000,
                                                      40},
                                           EvolveCase{"BelowTheStartTierEvolvesFromIt", 1500, 10, 0, true, 2, 1000, 0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Slot indices count from 0, so index 1 means item level 2. softAfter equals soft wherever the
// upgrade is refused.
struct UpgradeCase
{
    const char* name;
    const char* slotId;
    int storedIndex; // -100: no slot key at all
    int soft;
    int bronzeCards;
    bool upgrades;
    int indexAfter;
    int softAfter;
};

void PrintTo(const UpgradeCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpgradeTest : public RulesTest, public ::testing::WithParamInterface<UpgradeCase>
{
};

// The fixture's AssaultRifleConfig: level 2 costs 2 IronAssaultRifle and 100 soft, level 3 3 BronzeAssaultRifle
// and 200 soft, and there is no level 4.
TEST_P(UpgradeTest, PaysTheItemsNextRowFromTheServersTable)
{
    const UpgradeCase& c = GetParam();
    PlayerRecord record = Account(c.soft, 4);
    zentu::server::AddCount(record.cards, "BronzeAssaultRifle", c.bronzeCards);
    // Leaves the slots empty for the marker -100, which differs from a slot stored with index 0;
    // both have to buy level 2 next.
    if (c.storedIndex != -100)
        record.heroes.front().second.slots = {{"0", c.storedIndex}};
    EXPECT_EQ(m_Rules.UpgradeSlot(record, "Vanguard", c.slotId, {}, m_Notes), c.upgrades);
    // The weapon is kept under slot key "0" although the call names it weaponId.
    EXPECT_EQ(zentu::server::CountOf(record.FindHero("Vanguard")->slots, "0"), c.indexAfter);
    EXPECT_EQ(record.wallet.soft, c.softAfter);
}

// From index 1 the next row costs 3 BronzeAssaultRifle and 200 soft, so 2 cards are refused and 3
// cards with 200 soft leave 0. Index 2 is the last row. An index of 9 is read as the last and
// stays stored as 9, while -3 is read as 0 and becomes 1 after the purchase.
INSTANTIATE_TEST_SUITE_P(
    Items, UpgradeTest,
    ::testing::Values(UpgradeCase{"NoSlotYetBuysLevelTwo", "weaponId", -100, 1500, 0, true, 1, 1400},
                      UpgradeCase{"SecondLevelNeedsBronzeCards", "weaponId", 1, 1500, 2, false, 1, 1500},
                      UpgradeCase{"SecondLevelAffordable", "weaponId", 1, 200, 3, true, 2, 0},
                      UpgradeCase{"AtTheLastLevel", "weaponId", 2, 1500, 9, false, 2, 1500},
                      UpgradeCase{"AnIndexBeyondTheTableReadsAsTheLast", "weaponId", 9, 1500, 9, false, 9, 1500},
                      UpgradeCase{"ANegativeIndexReadsAsTheFirst", "weaponId", -3, 1500, 0, true, 1, 1400},
                      UpgradeCase{"NotEnoughSoft", "weaponId", 0, 99, 0, false, 0, 99},
                      UpgradeCase{"AnUnknownSlotType", "helmetId", 0, 1500, 0, false, 0, 1500}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RulesTest, ArmorAndAbilityUpgradesUseTheirOwnSlotKeysAndTables)
{
    PlayerRecord record = Account(1500, 4);
    record.cards.push_back({"IronLightArmor", 2});
    record.cards.push_back({"IronRocketLauncher", 2});
    EXPECT_TRUE(m_Rules.UpgradeSlot(record, "Vanguard", "armorId", {}, m_Notes));
    EXPECT_TRUE(m_Rules.UpgradeSlot(record, "Vanguard", "abilityId", {}, m_Notes));
    // Armor is kept under key "1" and the ability under "2". The whole map is compared, so this
    // also shows that no weapon slot was created along the way.
    const zentu::server::OrderedCounts expected{{"1", 1}, {"2", 1}};
    EXPECT_EQ(record.FindHero("Vanguard")->slots, expected);
    EXPECT_EQ(zentu::server::CountOf(record.cards, "IronLightArmor"), 0);
    EXPECT_EQ(zentu::server::CountOf(record.cards, "IronAssaultRifle"), 2) << "the weapon's cards are untouched";
}

TEST_F(RulesTest, ClientAmountsAreOnlyComparedAndNoted)
{
    PlayerRecord record = Account(1500, 12);
    zentu::server::ClientClaims claims;
    // Both claims contradict the table, which asks for 10 cards and 500 soft. The evolution still
    // succeeds, and each wrong claim adds one note, the cards first.
    claims.cards = 0;
    claims.soft = 1;
    EXPECT_TRUE(m_Rules.EvolveHero(record, "Vanguard", claims, m_Notes));
    EXPECT_EQ(record.wallet.soft, 1000) << "the table's 500 is paid, not the client's 1";
    EXPECT_EQ(zentu::server::CountOf(record.cards, "Vanguard"), 2);
    ASSERT_EQ(m_Notes.size(), 2u);
    EXPECT_NE(m_Notes[0].find("cardsUsed 0"), std::string::npos) << m_Notes[0];
}

TEST_F(RulesTest, ANanobotGivesItsTableExperienceByTheHeroRule)
{
    PlayerRecord record = Account(0, 0);
    EXPECT_TRUE(m_Rules.UseNanobot(record, "nanobot2", "Vanguard", {}, m_Notes));
    EXPECT_EQ(zentu::server::CountOf(record.nanoBots, "nanobot2"), 0);
    EXPECT_EQ(record.FindHero("Vanguard")->levelIndex, 1) << "150 experience passes level 1's 100";
    EXPECT_EQ(record.FindHero("Vanguard")->experience, 50);

    // The first call used the last nanobot2. Refusals must come before spending, which the unknown
    // hero in the next call checks by the nanobot1 that remains.
    EXPECT_FALSE(m_Rules.UseNanobot(record, "nanobot2", "Vanguard", {}, m_Notes)) << "none left";
    EXPECT_FALSE(m_Rules.UseNanobot(record, "nanobot1", "Nobody", {}, m_Notes));
    EXPECT_EQ(zentu::server::CountOf(record.nanoBots, "nanobot1"), 1) << "an unknown hero spends nothing";
}

TEST_F(RulesTest, AHeroOfTheTableWithoutARecordGetsTheDefaultRecordFirst)
{
    // Account creates a record for Vanguard alone, while Bulwark exists in the hero table. The
    // rule adds the missing record and then evolves it from tier 1 to 2.
    PlayerRecord record = Account(5000, 0);
    record.cards.push_back({"Bulwark", 10});
    EXPECT_TRUE(m_Rules.EvolveHero(record, "Bulwark", {}, m_Notes));
    const HeroRecord* bulwark = record.FindHero("Bulwark");
    ASSERT_NE(bulwark, nullptr);
    EXPECT_EQ(bulwark->tier, 2);
    EXPECT_TRUE(bulwark->slots.empty());
    EXPECT_EQ(bulwark->power, -1);
    // Paying for a tier does not unlock the hero: the flag keeps the value of the default record.
    EXPECT_FALSE(bulwark->isUnlocked);
}

// The fixture's mission 1 is the first of district 1-1 and uses reward1 (soft 55..85, cards IronAssaultRifle 2,
// BronzeAssaultRifle 0.3, Vanguard 0.5, bots nanobot1 1, nanobot2 0.25); mission 2 is the district's last.
class RewardTest : public RulesTest
{
protected:
    // Makes a new random source for each roll, so the result depends on the arguments and the seed
    // and not on earlier rolls. The caller states whether this is a first clear, since no player
    // record is involved.
    std::vector<Reward> Roll(int missionId, bool isHard, bool isWin, bool firstClear, std::uint64_t seed)
    {
        RandomSource random(seed);
        return m_Rules.RollRewards(*FixtureTables().Mission(missionId), isHard, isWin, firstClear, random, m_Notes);
    }

    static int AmountOf(const std::vector<Reward>& rewards, RewardType type, const std::string& param = "")
    {
        int total = 0;
        for (const Reward& reward : rewards)
        {
            if (reward.type == type && reward.param == param)
                total += reward.amount;
        }
        return total;
    }
};

TEST_F(RewardTest, FirstClearGivesTheSetsSoftItsSureDropsAndFullExperience)
{
    // Many seeds are tried because the soft amount and the chance drops vary, while the checks
    // below must hold for every roll.
    for (std::uint64_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        const std::vector<Reward> rewards = Roll(1, false, true, true, seed);
        // Soft, experience and the two sure drops make four entries at least; BronzeAssaultRifle,
        // Vanguard and nanobot2 may add more.
        ASSERT_GE(rewards.size(), 4u);
        EXPECT_EQ(rewards[0].type, RewardType::Soft);
        EXPECT_GE(rewards[0].amount, 55);
        EXPECT_LE(rewards[0].amount, 85);
        EXPECT_EQ(rewards[1].type, RewardType::PlayerExperience);
        EXPECT_EQ(rewards[1].amount, 50);
        // A table value of 2 means two cards every time, not a chance. Values below 1, such as
        // 0.5, are chances.
        EXPECT_EQ(AmountOf(rewards, RewardType::Card, "IronAssaultRifle"), 2);
        EXPECT_EQ(AmountOf(rewards, RewardType::NanoBot, "nanobot1"), 1);
        EXPECT_EQ(AmountOf(rewards, RewardType::Hard), 0) << "mission 1 is not its district's last";
    }
}

TEST_F(RewardTest, ChanceDropsComeSometimesAndTheSameSeedRollsTheSame)
{
    int vanguardDrops = 0;
    std::set<int> softAmounts;
    for (std::uint64_t seed = 1; seed <= 200; ++seed)
    {
        const std::vector<Reward> rewards = Roll(1, false, true, true, seed);
        vanguardDrops += AmountOf(rewards, RewardType::Card, "Vanguard");
        softAmounts.insert(rewards[0].amount);
        const std::vector<Reward> again = Roll(1, false, true, true, seed);
        // Stops on different lengths, as the loop indexes both lists by the same position.
        ASSERT_EQ(again.size(), rewards.size());
        for (std::size_t i = 0; i < rewards.size(); ++i)
            EXPECT_EQ(again[i].amount, rewards[i].amount);
    }
    // About 100 drops are expected, so the limits are wide. The seeds are fixed, so the outcome
    // does not vary between runs.
    EXPECT_GT(vanguardDrops, 50) << "a 0.5 chance over 200 games";
    EXPECT_LT(vanguardDrops, 150);
    // The range 55 to 85 has 31 possible amounts, so more than 20 different ones rule out a draw
    // confined to a small part of it.
    EXPECT_GT(softAmounts.size(), 20u) << "soft is drawn over the whole range";
}

TEST_F(RewardTest, ReplayHalvesSoftAndExperienceAndDropsAtMostOneOfEach)
{
    for (std::uint64_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        const std::vector<Reward> rewards = Roll(2, false, true, false, seed);
        EXPECT_GE(AmountOf(rewards, RewardType::Soft), 35);
        EXPECT_LE(AmountOf(rewards, RewardType::Soft), 50);
        EXPECT_EQ(AmountOf(rewards, RewardType::PlayerExperience), 30) << "(50 + 10) / 2";
        EXPECT_EQ(AmountOf(rewards, RewardType::Hard), 0) << "no hard currency on a replay";
        for (const Reward& reward : rewards)
        {
            // Drops may be absent on a replay, so this loop checks the amount of those that appear
            // and does not ask for any.
            if (reward.type == RewardType::Card || reward.type == RewardType::NanoBot)
            {
                EXPECT_EQ(reward.amount, 1) << reward.param;
            }
        }
    }
}

TEST_F(RewardTest, LossGivesAQuarterOfTheLeastSoftAndTenExperience)
{
    // The first-clear flag is set but has no effect on a loss. The amount comes from the set's
    // lowest soft value and is not drawn, so any seed would give 13, with the fraction of 13.75
    // dropped. There are no cards, nanobots or hard currency.
    const std::vector<Reward> rewards = Roll(1, false, false, true, 7);
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0].type, RewardType::Soft);
    EXPECT_EQ(rewards[0].amount, 13) << "55 / 4";
    EXPECT_EQ(rewards[1].type, RewardType::PlayerExperience);
    EXPECT_EQ(rewards[1].amount, 10);
}

TEST_F(RewardTest, FirstClearOfADistrictsLastMissionGivesHardCurrency)
{
    const std::vector<Reward> normal = Roll(2, false, true, true, 7);
    ASSERT_GE(normal.size(), 3u);
    // The order of the list is part of what is tested: hard currency stands between the experience
    // and the item drops.
    EXPECT_EQ(normal[2].type, RewardType::Hard) << "soft, player experience, then hard";
    EXPECT_EQ(normal[2].amount, 5);
    EXPECT_EQ(AmountOf(normal, RewardType::PlayerExperience), 60);

    const std::vector<Reward> hard = Roll(2, true, true, true, 7);
    EXPECT_EQ(AmountOf(hard, RewardType::Hard), 10);
    EXPECT_EQ(AmountOf(hard, RewardType::PlayerExperience), 120) << "doubled in hard mode";
    EXPECT_EQ(AmountOf(hard, RewardType::Card, "BronzeAssaultRifle"), 2) << "the hard set reward5";
}

TEST_F(RewardTest, AMissingRewardSetGivesOnlyPlayerExperience)
{
    // Mission 4 in hard mode names a set that the tables lack. Experience does not come from the
    // set and is still given, but even the hard currency for closing the district is left out. The
    // gap is reported as a note and not as a failure.
    const std::vector<Reward> rewards = Roll(4, true, true, true, 7);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].type, RewardType::PlayerExperience);
    EXPECT_EQ(rewards[0].amount, 160) << "(50 + 30) x 2";
    ASSERT_EQ(m_Notes.size(), 1u);
    EXPECT_NE(m_Notes[0].find("reward99"), std::string::npos) << m_Notes[0];
}

TEST_F(RewardTest, GrantingAddsEveryRewardAndLevelsThePlayer)
{
    PlayerRecord record = Account(100, 0);
    // The 150 experience passes the first threshold of 100, so granting also levels the player to
    // index 1 with 50 left. Known items are added to their count, 2 + 2 = 4, and ids the record
    // lacks get a new entry.
    m_Rules.GrantRewards(record, {{RewardType::Soft, 70, ""},
                                  {RewardType::PlayerExperience, 150, ""},
                                  {RewardType::Hard, 5, ""},
                                  {RewardType::Card, 2, "IronAssaultRifle"},
                                  {RewardType::Card, 1, "GoldShotgun"},
                                  {RewardType::NanoBot, 1, "nanobot3"}});
    EXPECT_EQ(record.wallet.soft, 170);
    EXPECT_EQ(record.wallet.hard, 5);
    EXPECT_EQ(record.player.level, 1);
    EXPECT_EQ(record.player.levelXp, 50);
    EXPECT_EQ(zentu::server::CountOf(record.cards, "IronAssaultRifle"), 4);
    EXPECT_EQ(record.cards.back().first, "GoldShotgun") << "a new card id is appended";
    EXPECT_EQ(zentu::server::CountOf(record.nanoBots, "nanobot3"), 1);
}

} // namespace
