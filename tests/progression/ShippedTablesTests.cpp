/*
 * Checks the shipped balance tables, the index that lists them and the new account's record for
 * broken numbers and for ids that point nowhere. The fixture registers the asset types and its
 * Table helper loads a table as the row type a test asks for, throwing if that fails, so the tests
 * can use the rows directly. From there the tests follow references from one table to the next:
 * heroes to items, items to cards, missions to reward sets, and reward sets to cards and nanobots.
 * The new account is read as plain JSON and compared with the same tables.
 */
#include "core/CoreComponents.h"
#include "core/configurations/ConfigurationsData.h"
#include "progression/CardConfig.h"
#include "progression/Energy.h"
#include "progression/HeroTierConfig.h"
#include "progression/HeroesConfig.h"
#include "progression/ItemConfigs.h"
#include "progression/MissionsConfig.h"
#include "progression/Nanobots.h"
#include "progression/PlayerLevelConfig.h"
#include "progression/ProgressionContent.h"
#include "progression/ProtectorLevelConfig.h"
#include "progression/RewardSets.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/AppSettings.h"
#include "engine/content/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::filesystem::path ContentRoot = std::filesystem::path(ZENTU_SOURCE_DIR) / "content";

// In member order: the order of the heroes is the roster's.
nlohmann::ordered_json ReadJson(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened leaves the text empty. Parsing that throws, which fails the
    // test that asked.
    return nlohmann::ordered_json::parse(text.str());
}

// The bits of the weapon kinds a mission's leader and wingman masks use, by the hero table's class words.
int WeaponBit(const std::string& classType)
{
    // Each kind has a bit of its own, so a mask can allow several: 5 allows Assault and Sniper. A
    // word that is not in the map gives 0, which fits no mask.
    static const std::map<std::string, int> bits = {
        {"Assault", 1}, {"Machinegunner", 2}, {"Sniper", 4}, {"Shotgunner", 8}};
    const auto found = bits.find(classType);
    return found != bits.end() ? found->second : 0;
}

// The mission table says LMG and Shotgun where the hero table says Machinegunner and Shotgunner.
// Both functions give the same bit for the same kind, so a mission's leader can be compared with a
// hero's class.
int LeaderBit(const std::string& heroType)
{
    static const std::map<std::string, int> bits = {{"Assault", 1}, {"LMG", 2}, {"Sniper", 4}, {"Shotgun", 8}};
    const auto found = bits.find(heroType);
    return found != bits.end() ? found->second : 0;
}

// The shipped tables, each read by the type the game reads it as; the rules every shipped value must satisfy, so
// that a broken number or cross-reference fails here rather than in a mission.
class ShippedTablesTest : public ::testing::Test
{
protected:
    ShippedTablesTest()
    {
        zentu::RegisterCoreAssets(m_Resources);
        zentu::RegisterProgressionAssets(m_Resources);
    }

    // Loads a table as the given type and throws when it is missing or of another type. The
    // returned reference is therefore valid without a check, and a test can use the throw itself
    // to ask whether a table exists.
    template <typename TTable>
    const TTable& Table(const std::string& id)
    {
        std::shared_ptr<TTable> table = m_Resources.Load<TTable>("Configurations/" + id);
        if (!table)
            throw std::runtime_error("the table " + id + " does not load as " + std::string(TTable::StaticTypeName));
        // The caller gets a plain reference, so the fixture holds the table until the test is
        // over.
        m_Loaded.push_back(table);
        return *table;
    }

    // Gives the ids of the hero cards for true and of the item cards for false; the two sets
    // together are the whole card table.
    [[nodiscard]] std::set<std::string> CardIds(bool heroCards)
    {
        std::set<std::string> ids;
        for (const auto& row : Table<zentu::CardConfig>("CardConfig").rows)
        {
            if (row.isHeroCard() == heroCards)
                ids.insert(row.cardId());
        }
        return ids;
    }

    tests::CapturedLog m_Log;
    engine::Resources m_Resources{ContentRoot};
    std::vector<std::shared_ptr<engine::Asset>> m_Loaded;
};

TEST_F(ShippedTablesTest, EveryListedTableLoadsAsItsTypeWithoutAProblem)
{
    const auto index = m_Resources.Load<zentu::ConfigurationsData>("Configurations/ConfigurationsData");
    ASSERT_NE(index, nullptr);
    const engine::AppSettingsReadResult settings = engine::ReadAppSettings(ContentRoot / engine::AppSettingsPath);
    ASSERT_TRUE(settings.settings) << settings.error;
    // The index carries a version of its own, which has to match the client version in the app
    // settings. The two are changed together or this fails.
    EXPECT_EQ(index->version, settings.settings->clientVersion);
    // The loop below can only check what is listed. The fixed count makes a table that dropped out
    // of the list fail, and it has to be changed when a table is added.
    ASSERT_EQ(index->configurationList.size(), 23u);
    for (const std::string& id : index->configurationList)
    {
        SCOPED_TRACE(id);
        // Loaded through the common base, which is enough to ask for rows without knowing the row
        // type of each table.
        const auto table = m_Resources.Load<zentu::ConfigurationBase<>>("Configurations/" + id);
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->HasRows());
        EXPECT_GT(table->RowCount(), 0u);
    }
    // Comes last, so it covers whatever loading the tables above has logged.
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ShippedTablesTest, EnergyLevelsAndNanobotsHoldWhatTheirReadersNeed)
{
    const auto& energy = Table<zentu::Energy>("Energy");
    // These rows are found by name and used through pointers below, so a missing one has to stop
    // the test here.
    ASSERT_NE(energy.GetRow("Max"), nullptr);
    ASSERT_NE(energy.GetRow("RefillTime"), nullptr);
    ASSERT_NE(energy.GetRow("HardMissionEnergyCoef"), nullptr);
    const int max = energy.GetRow("Max")->Value();
    const int coefficient = energy.GetRow("HardMissionEnergyCoef")->Value();
    EXPECT_GT(max, 0);
    EXPECT_GT(energy.GetRow("RefillTime")->Value(), 0);
    // A coefficient below 1 would make the hard mode cheaper than the normal one.
    EXPECT_GE(coefficient, 1);
    // A full store of energy has to pay for a mission in hard mode. With a maximum of 20 and a
    // coefficient of 2, no mission may cost more than 10.
    for (const auto& mission : Table<zentu::MissionsConfig>("MissionsConfig").rows)
        EXPECT_LE(mission.energyCost() * coefficient, max) << "mission " << mission.missionId() << " in hard mode";

    const auto& levels = Table<zentu::PlayerLevelConfig>("PlayerLevelConfig").rows;
    ASSERT_GE(levels.size(), 2u);
    // Starts at the second row: the first is where a player begins and may need no experience. A
    // later row with 0 would be passed without earning anything.
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_GT(levels[i].levelXP(), 0) << "row " << i << " gives a free level";

    std::vector<std::string> nanobotIds;
    for (const auto& row : Table<zentu::Nanobots>("Nanobots").rows)
    {
        nanobotIds.push_back(row.id());
        EXPECT_GT(row.amount(), 0) << row.id();
    }
    // Compares a list and not a set, so the order of the rows and a repeated id count as well.
    EXPECT_EQ(nanobotIds, (std::vector<std::string>{"nanobot1", "nanobot2", "nanobot3", "nanobot4"}));
}

TEST_F(ShippedTablesTest, HeroesNameTheirTablesAndTiersAndLevelsThatExist)
{
    const auto& heroes = Table<zentu::HeroesConfig>("HeroesConfig").rows;
    const auto& tiers = Table<zentu::HeroTierConfig>("HeroTierConfig").rows;
    const auto& heroLevels = Table<zentu::ProtectorLevelConfig>("ProtectorLevelConfig").rows;
    const std::set<std::string> heroCards = CardIds(true);
    const std::set<std::string> elements = {"Electric", "Kinetic", "Magnetic", "Nuclear", "Toxic"};
    const std::set<std::string> factions = {"Agents", "Elites", "Misfits"};
    std::set<std::string> abilities;
    for (const auto& hero : heroes)
    {
        SCOPED_TRACE(hero.heroId());
        // A class word that WeaponBit does not know gives 0, and such a hero would fit no
        // mission's mask.
        EXPECT_NE(WeaponBit(hero.classType()), 0) << hero.classType();
        EXPECT_TRUE(elements.count(hero.damageType())) << hero.damageType();
        EXPECT_TRUE(factions.count(hero.factionType())) << hero.factionType();
        EXPECT_EQ(hero.heroLevelConfig(), "ProtectorLevelConfig");
        // Table throws when the id is missing or names a table of another type, so this checks
        // both that the weapon table exists and that it is one.
        EXPECT_NO_THROW((void)Table<zentu::WeaponConfig>(hero.weaponId()));
        EXPECT_NO_THROW((void)Table<zentu::ArmorConfig>(hero.armorId()));
        // An ability may have either of two table types, so it is loaded through their common base
        // and then tried as each. A missing table gives null, fails both casts and reports the id.
        const auto ability = m_Resources.Load<zentu::ConfigurationBase<>>("Configurations/" + hero.abilityId());
        EXPECT_TRUE(std::dynamic_pointer_cast<zentu::AbilityBaseConfig>(ability) ||
                    std::dynamic_pointer_cast<zentu::AbilityBuffBaseConfig>(ability))
            << hero.abilityId();
        abilities.insert(hero.abilityId());
        EXPECT_GE(hero.startTier(), 1);
        // Tiers have to be in the order start, unlocks, maximum, and the maximum has to have a
        // row. A hero starting at tier 1 with unlocks at 2 and 3 and a maximum of 5 needs a tier
        // table of at least five rows.
        EXPECT_LE(hero.startTier(), hero.armorUnlockTier());
        EXPECT_LE(hero.startTier(), hero.abilityUnlockTier());
        EXPECT_LE(hero.armorUnlockTier(), hero.maxTier());
        EXPECT_LE(hero.abilityUnlockTier(), hero.maxTier());
        EXPECT_LE(static_cast<std::size_t>(hero.maxTier()), tiers.size());
        // Hero levels are counted from 1, so the highest one may equal the number of level rows
        // but not exceed it.
        EXPECT_LE(static_cast<std::size_t>(hero.maxHeroLevel()), heroLevels.size());
        EXPECT_TRUE(heroCards.count(hero.heroId())) << "no hero card";
    }
    // Counts distinct ability tables, so heroes sharing one add nothing.
    EXPECT_EQ(abilities.size(), 8u) << "every ability kind is playable";

    // The first tier is where the climb begins, so it needs no price and has no tier before it to
    // compare with. From the second on, a tier costs cards and soft currency, and no multiplier
    // may fall below the one before; an equal one is allowed.
    for (std::size_t i = 1; i < tiers.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GT(tiers[i].tierCards(), 0);
        EXPECT_GT(tiers[i].softCurrencyCost(), 0);
        EXPECT_GE(tiers[i].powerMultiplier(), tiers[i - 1].powerMultiplier());
        EXPECT_GE(tiers[i].hpMultiplier(), tiers[i - 1].hpMultiplier());
        EXPECT_GE(tiers[i].damageMultiplier(), tiers[i - 1].damageMultiplier());
        EXPECT_GE(tiers[i].abilityMultiplier(), tiers[i - 1].abilityMultiplier());
    }
    // As the multiplier never falls from tier to tier, a positive first one makes the later ones
    // positive too.
    EXPECT_GT(tiers.front().powerMultiplier(), 0.0f);
    for (std::size_t i = 1; i < heroLevels.size(); ++i)
        EXPECT_GT(heroLevels[i].levelXP(), 0) << "hero level row " << i << " gives a free level";
}

// The checks every item table shares, whatever its kind.
template <typename TRow>
void ExpectLevels(const std::string& tableId, const std::vector<TRow>& rows, const std::set<std::string>& itemCards)
{
    SCOPED_TRACE(tableId);
    const std::string itemId = tableId.substr(0, tableId.size() - std::string("Config").size());
    // A fatal failure inside this helper returns from the helper alone, so the calling test goes
    // on with its next table.
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(i);
        const TRow& row = rows[i];
        // Levels count from 1 without a gap: the row at index 0 is level 1.
        EXPECT_EQ(row.itemLevel(), static_cast<int>(i) + 1);
        EXPECT_TRUE(itemCards.count(row.cardId())) << row.cardId() << " is not an item card";
        // The card has to be one of this very item. "GoldAssaultRifle" has 16 letters and
        // "AssaultRifle" 12, so the part from letter 4 on is compared and the grade in front is
        // ignored.
        EXPECT_EQ(row.cardId().substr(row.cardId().size() - itemId.size()), itemId);
        // The first row is the level an item starts with: it needs no cards and has no row before
        // it. Later rows need at least one card and may not lose power.
        if (i > 0)
        {
            EXPECT_GE(row.cardCount(), 1);
            EXPECT_GE(row.power(), rows[i - 1].power());
        }
        EXPECT_GE(row.softCost(), 0);
    }
}

TEST_F(ShippedTablesTest, ItemLevelsRiseInOrderAndCostCardsThatExist)
{
    const std::set<std::string> itemCards = CardIds(false);
    // Sets, because heroes may share a weapon or armor, and its table then needs checking only
    // once.
    std::set<std::string> weapons;
    std::set<std::string> armors;
    for (const auto& hero : Table<zentu::HeroesConfig>("HeroesConfig").rows)
    {
        weapons.insert(hero.weaponId());
        armors.insert(hero.armorId());
    }
    for (const std::string& id : weapons)
    {
        const auto& rows = Table<zentu::WeaponConfig>(id).rows;
        ExpectLevels(id, rows, itemCards);
        for (const auto& row : rows)
        {
            // Rate of fire, magazine and reload time have to be above zero for a weapon to work at
            // all.
            EXPECT_GT(row.cadence(), 0.0f) << id;
            EXPECT_GE(row.magazineSize(), 1) << id;
            EXPECT_GT(row.reloadTime(), 0.0f) << id;
            // Accuracy and critical are shares of 1. A critical of 0 is allowed, an accuracy of 0
            // is not.
            EXPECT_GT(row.accuracy(), 0.0f) << id;
            EXPECT_LE(row.accuracy(), 1.0f) << id;
            EXPECT_GE(row.critical(), 0.0f) << id;
            EXPECT_LE(row.critical(), 1.0f) << id;
        }
    }
    for (const std::string& id : armors)
        ExpectLevels(id, Table<zentu::ArmorConfig>(id).rows, itemCards);
    // These seven and the Berserker below make up the eight abilities that the hero test counts.
    // They are listed by hand, so a new ability table has to be added here to be checked.
    for (const char* id : {"RocketLauncherConfig", "TripleRocketsConfig", "GrenadeConfig", "TripleGrenadeConfig",
                           "MinesConfig", "AirstrikeConfig", "BigBoomConfig"})
    {
        const auto& rows = Table<zentu::AbilityBaseConfig>(id).rows;
        ExpectLevels(id, rows, itemCards);
        for (const auto& row : rows)
            EXPECT_GT(row.rechargeTime(), 0.0f) << id;
    }
    // The Berserker's table has the buff row type, so loading it with the seven above would throw.
    const auto& berserker = Table<zentu::AbilityBuffBaseConfig>("BerserkerConfig").rows;
    ExpectLevels("BerserkerConfig", berserker, itemCards);
    // At 2.5 HP a second a duration of 12 would burn exactly 30, so the limit below keeps each
    // level's duration under 12 seconds.
    for (const auto& row : berserker)
    {
        EXPECT_GT(row.rechargeTime(), 0.0f);
        EXPECT_GT(row.damage(), 0.0f);
        // The buff burns 2.5 HP a second of the rig's 30.
        EXPECT_LT(row.duration() * 2.5f, 30.0f);
    }
}

TEST_F(ShippedTablesTest, MissionsRunInOrderAndTheFirstOneCanBePlayedAtOnce)
{
    const auto& missions = Table<zentu::MissionsConfig>("MissionsConfig").rows;
    const auto& rewardSets = Table<zentu::RewardSets>("RewardSets");
    const std::set<std::string> kinds = {"MovingForward", "MovingBackward", "DrivingBackward",
                                         "Helicopter",    "StaticLow",      "StaticHigh"};
    const std::set<std::string> elements = {"Electric", "Kinetic", "Magnetic", "Nuclear", "Toxic"};
    // Counts the missions of each pair of world and district, since district numbers may repeat
    // from one world to another.
    std::map<std::pair<int, int>, int> perDistrict;
    for (std::size_t i = 0; i < missions.size(); ++i)
    {
        const auto& mission = missions[i];
        SCOPED_TRACE(mission.missionId());
        // The id has to equal the row's place counted from 1, so this one check finds gaps,
        // repeats and rows out of order.
        EXPECT_EQ(mission.missionId(), static_cast<int>(i) + 1) << "a gap locks the next mission for good";
        EXPECT_GE(mission.world(), 1);
        EXPECT_GE(mission.district(), 1);
        // A new pair starts at 0, so the count includes the current mission, and the eleventh one
        // in a district is the first to fail.
        const int inDistrict = ++perDistrict[std::make_pair(mission.world(), mission.district())];
        EXPECT_LE(inDistrict, 10) << "a map page shows 10";
        EXPECT_TRUE(kinds.count(mission.missionType())) << mission.missionType();
        EXPECT_NE(LeaderBit(mission.heroType()), 0) << mission.heroType();
        const bool sniperKind = mission.missionType() == "StaticLow" || mission.missionType() == "StaticHigh";
        // Holds in both directions: a static mission has to ask for a sniper, and a mission of
        // another kind must not.
        EXPECT_EQ(sniperKind, mission.heroType() == "Sniper");
        float total = 0.0f;
        // The three enemy slots get the same checks. A slot may be left without an element, but
        // its probability still counts towards the total.
        for (const auto& [type, probability] : {std::pair(mission.enemy1Type(), mission.enemy1Probability()),
                                                std::pair(mission.enemy2Type(), mission.enemy2Probability()),
                                                std::pair(mission.enemy3Type(), mission.enemy3Probability())})
        {
            EXPECT_TRUE(type.empty() || elements.count(type)) << type;
            EXPECT_GE(probability, 0.0f);
            EXPECT_LE(probability, 1.0f);
            total += probability;
        }
        // The sum may stay below 1. The small margin is for rounding, since shares that add up to
        // 1 in the table may come out slightly above it as floats.
        EXPECT_LE(total, 1.0f + 1e-6f);
        // A mission names one set for its normal and one for its hard mode, and both have to be in
        // the table.
        EXPECT_NE(rewardSets.GetRow(mission.rewardSet()), nullptr) << mission.rewardSet();
        EXPECT_NE(rewardSets.GetRow(mission.hardmodeRewardSet()), nullptr) << mission.hardmodeRewardSet();
        for (const float factor : {mission.damage(), mission.damageHard(), mission.health(), mission.healthHard()})
            EXPECT_GT(factor, 0.0f);
    }
    for (const auto& [district, count] : perDistrict)
        EXPECT_GE(district.second, 1);

    // The first start plays mission 1 with an automatic squad and no checks.
    ASSERT_FALSE(missions.empty());
    const auto& first = missions.front();
    EXPECT_EQ(first.missionType(), "MovingForward");
    int leaders = 0;
    int wingmen = 0;
    // Fills the squad from the unlocked heroes in table order. The first one of the leader's kind
    // takes the lead, and a further one of that kind can still be a wingman. If the leader is
    // Assault and the wingman mask is 1, three unlocked Assault heroes give one leader and two
    // wingmen.
    for (const auto& hero : Table<zentu::HeroesConfig>("HeroesConfig").rows)
    {
        if (!hero.unlocked())
            continue;
        const int bit = WeaponBit(hero.classType());
        if (bit == LeaderBit(first.heroType()) && leaders == 0)
            ++leaders;
        else if ((bit & first.wingmanType()) != 0)
            ++wingmen;
    }
    EXPECT_EQ(leaders, 1) << "no unlocked hero can lead mission 1";
    EXPECT_GE(wingmen, 2) << "mission 1 has no two unlocked wingmen";
    const nlohmann::ordered_json account = ReadJson(ContentRoot / "Server" / "NewAccount.json");
    // The new account's starting energy has to pay for the first mission.
    EXPECT_LE(first.energyCost(), account["energy"]["amount"].get<int>());
}

TEST_F(ShippedTablesTest, RewardSetsAndTheNewAccountGiveOnlyCardsNanobotsAndHeroesThatExist)
{
    const std::set<std::string> heroCards = CardIds(true);
    std::set<std::string> allCards = CardIds(false);
    allCards.insert(heroCards.begin(), heroCards.end());
    // A const name for the combined set. The list of pairs below needs pointers of one type, and
    // the nanobot set is const already.
    const std::set<std::string>& cards = allCards;
    const std::set<std::string> nanobots = {"nanobot1", "nanobot2", "nanobot3", "nanobot4"};
    const auto& sets = Table<zentu::RewardSets>("RewardSets");
    // Goes through the numbered ids 0 to 19, which stand for reward1 to reward20, so each of them
    // has to find a row.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(sets.GetRow(static_cast<zentu::RewardSets::Ids>(i)), nullptr) << "reward" << i + 1;
    for (const auto& set : sets.rows)
    {
        SCOPED_TRACE(set.id());
        EXPECT_LE(set.softMin(), set.softMax());
        // The two cells have the same form and differ only in the ids they may name, so each is
        // paired with its set of known ids.
        for (const auto& [cell, known] : {std::pair(set.cards(), &cards), std::pair(set.bots(), &nanobots)})
        {
            // Parsing without exceptions turns broken text into a value that is no object, so the
            // check below fails and prints the cell. An empty cell fails the same way: a set
            // without drops has to say {}.
            const nlohmann::json drops = nlohmann::json::parse(cell, nullptr, false);
            ASSERT_TRUE(drops.is_object()) << cell;
            for (const auto& [id, value] : drops.items())
            {
                EXPECT_TRUE(value.is_number()) << id;
                EXPECT_TRUE(known->count(id)) << id << " does not exist";
            }
        }
    }

    const nlohmann::ordered_json account = ReadJson(ContentRoot / "Server" / "NewAccount.json");
    const auto& energyMax = *Table<zentu::Energy>("Energy").GetRow("Max");
    // The starting energy has to equal the Max row, so changing one means changing the other.
    EXPECT_EQ(account["energy"]["amount"], energyMax.Value());
    EXPECT_EQ(account["energy"]["next"], -1) << "a new account starts full";
    std::set<std::string> expectedCards;
    std::vector<std::string> heroIds;
    for (const auto& hero : Table<zentu::HeroesConfig>("HeroesConfig").rows)
    {
        // Collected before locked heroes are skipped, because the account has a record for those
        // too.
        heroIds.push_back(hero.heroId());
        if (!hero.unlocked())
            continue;
        expectedCards.insert(hero.heroId());
        // An unlocked hero brings the Iron card of its weapon, armor and ability besides its own
        // card: "AssaultRifleConfig" becomes "IronAssaultRifle".
        for (const std::string& item : {hero.weaponId(), hero.armorId(), hero.abilityId()})
            expectedCards.insert("Iron" + item.substr(0, item.size() - std::string("Config").size()));
    }
    std::set<std::string> accountCards;
    for (const auto& [id, count] : account["cards"]["cards"].items())
    {
        EXPECT_TRUE(cards.count(id)) << id << " does not exist";
        // The account starts with 4 of each hero card and 2 of each item card.
        EXPECT_EQ(count, heroCards.count(id) ? 4 : 2) << id;
        accountCards.insert(id);
    }
    // Equal sets mean that no expected card is missing and no card of a locked hero has slipped
    // in.
    EXPECT_EQ(accountCards, expectedCards);
    for (const auto& [id, count] : account["nanoBots"]["nanoBots"].items())
        EXPECT_TRUE(nanobots.count(id)) << id;
    std::vector<std::string> accountHeroes;
    for (const auto& [id, record] : account["heroes"]["heroes"].items())
    {
        // The ordered JSON type gives the members in file order. The plain one would sort them by
        // id, and the comparison with the roster below would lose its meaning.
        accountHeroes.push_back(id);
        // Holds for the heroes the table marks as unlocked as well: the account's records start
        // out locked without exception.
        EXPECT_EQ(record["isUnlocked"], false) << id;
    }
    EXPECT_EQ(accountHeroes, heroIds) << "one record per hero row, in roster order";
}

} // namespace
