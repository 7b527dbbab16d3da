/*
 * Checks the weapon, armor and ability items that the game's managers build from level tables and
 * looks. A test starts a game over the written content, sets the fake hero's slot indices and asks
 * a manager for an item by its table id. The item then works out levels, prices, grades and
 * displayed figures from the hero's index and the table at each call, so tests change the index,
 * the card inventory or the table under an item they already hold. The parameterized suites cover
 * index clamping, weapon kinds and items that cannot be built.
 */
#include "core/configurations/ConfigurationsModule.h"
#include "progression/AbilityItem.h"
#include "progression/AbilityManager.h"
#include "progression/ArmorManager.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/IItem.h"
#include "progression/ItemConfigs.h"
#include "progression/WeaponDefinition.h"
#include "progression/WeaponItem.h"
#include "progression/WeaponsManager.h"
#include "tests/progression/ItemsTestContent.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace
{

// A started game over the tests' item content, its download giving the cards of `owned`, and a hero whose slot
// indices the test sets.
class ItemsTest : public ::testing::Test
{
protected:
    // Only content is written here; the game is built in Start. A test that needs more tables or
    // looks adds them between the two, as the RifleA and Prototype tests do.
    ItemsTest() { tests::WriteItemContent(m_Content); }

    // `owned` maps card ids to counts, such as {"IronAssaultRifle", 1}. The default is an explicit
    // empty object because a default-constructed json would be null.
    void Start(const nlohmann::json& owned = nlohmann::json::object())
    {
        m_Game = tests::StartedGame(m_Http, m_Device, m_Content.Resources(), {{"cards", {{"cards", owned}}}});
        ASSERT_NE(m_Game, nullptr);
    }

    // Needs Start first, since it goes through m_Game. The caller owns the item, which keeps
    // reading m_Hero, so a later change of m_Hero.weapon shows in it.
    std::unique_ptr<zentu::IWeaponItem> Rifle() { return m_Game->Weapons().GetWeapon("AssaultRifleConfig", m_Hero); }

    // Declared first, so it is there before the other members are built and is destroyed after
    // them.
    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    // Built from the content, device and HTTP client above, so it is declared after them and
    // destroyed before them.
    std::unique_ptr<tests::ProgressionGame> m_Game;
    // Items read this at every call. Tests keep their items in local variables, which are gone
    // before the fixture is.
    tests::FakeHeroSlots m_Hero;
};

// One stored index and what the rifle must report for it. The cases fill it by position, so the
// order of the fields matters.
struct IndexCase
{
    const char* name;
    // Set on the hero as it is; it may be negative or lie past the table.
    int stored;
    // The stored index held within 0..4 for the five rifle rows: -3 gives 0 and 9 gives 4.
    int boughtIndex;
    int level;
    bool isMaxLevel;
    // Both prices come from the row after the current one, or from the last row itself when there
    // is none after it.
    int softPrice;
    int cardPrice;
    int power;
    int nextLevelPower;
    // The card of the next row, while the grade below goes with the current row: at index 2 the
    // grade is Bronze and the next card is Gold.
    const char* nextCardId;
    zentu::Grade grade;
    // Not the same as the level: at index 2 the level is 3 and the progress 2.
    int gradeProgress;
};

class ItemIndexTest : public ItemsTest, public ::testing::WithParamInterface<IndexCase>
{
};

// Traced for a stored 2: the current row is level 3 with power 140, and the next row gives power
// 160, 350 soft, 0 cards and the Gold card. For a stored 9 the index becomes 4, and current and
// next are both the level 5 row.
TEST_P(ItemIndexTest, TheStoredIndexIsClampedToTheTableAndPricesAreTheNextRows)
{
    const IndexCase& c = GetParam();
    Start();
    m_Hero.weapon = c.stored;
    const auto rifle = Rifle();
    ASSERT_NE(rifle, nullptr);

    EXPECT_EQ(rifle->maxLevel(), 5);
    EXPECT_EQ(rifle->boughtIndex(), c.boughtIndex);
    EXPECT_EQ(rifle->level(), c.level);
    EXPECT_EQ(rifle->isMaxLevel(), c.isMaxLevel);
    EXPECT_EQ(rifle->softPrice(), c.softPrice);
    EXPECT_EQ(rifle->cardPrice(), c.cardPrice);
    EXPECT_EQ(rifle->power(), c.power);
    EXPECT_EQ(rifle->nextLevelPower(), c.nextLevelPower);
    EXPECT_EQ(rifle->maxPower(), 180);
    // A card is expected even at the maximum level. The check has to stop the test, because the
    // next line reads through the pointer.
    ASSERT_NE(rifle->cardForUpgrade(), nullptr);
    EXPECT_EQ(rifle->cardForUpgrade()->id(), c.nextCardId);
    EXPECT_EQ(rifle->itemGrade(), c.grade);
    EXPECT_EQ(rifle->gradeProgress(), c.gradeProgress);
}

// The name of each case becomes part of its test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    StoredIndices, ItemIndexTest,
    ::testing::Values(
        IndexCase{"NothingBoughtYet", 0, 0, 1, false, 100, 2, 100, 120, "IronAssaultRifle", zentu::Grade::Iron, 1},
        IndexCase{"ANegativeIndexReadsTheFirstRow", -3, 0, 1, false, 100, 2, 100, 120, "IronAssaultRifle",
                  zentu::Grade::Iron, 1},
        IndexCase{"BoughtWithBronze", 2, 2, 3, false, 350, 0, 140, 160, "GoldAssaultRifle", zentu::Grade::Bronze, 2},
        IndexCase{"OneBelowTheTop", 3, 3, 4, false, 500, 5, 160, 180, "PlatinumAssaultRifle", zentu::Grade::Gold, 4},
        // At the last row the next row is the last row itself: its price is kept.
        IndexCase{"TheLastRow", 4, 4, 5, true, 500, 5, 180, 180, "PlatinumAssaultRifle", zentu::Grade::Platinum, 5},
        IndexCase{"BeyondTheTable", 9, 4, 5, true, 500, 5, 180, 180, "PlatinumAssaultRifle", zentu::Grade::Platinum,
                  5}),
    [](const ::testing::TestParamInfo<IndexCase>& testCase) { return std::string(testCase.param.name); });

// One item is held through the whole test while the hero's index moves from 3 to 4 and then 5, so
// it also proves that no level is remembered from the time the item was built.
TEST_F(ItemsTest, AnUpgradeAcrossTheLastRowStopsAtTheMaximumLevelAndKeepsItsPrice)
{
    Start();
    const auto rifle = Rifle();
    ASSERT_NE(rifle, nullptr);
    m_Hero.weapon = 3;
    EXPECT_FALSE(rifle->isMaxLevel());
    EXPECT_EQ(rifle->softPrice(), 500);

    // Index 4 is the last row and 5 is one past it; both must read the same.
    for (const int stored : {4, 5})
    {
        SCOPED_TRACE(stored);
        m_Hero.weapon = stored;
        EXPECT_TRUE(rifle->isMaxLevel()) << "the item reads the hero's index at every call";
        EXPECT_EQ(rifle->level(), 5);
        EXPECT_EQ(rifle->softPrice(), 500);
        EXPECT_EQ(rifle->cardPrice(), 5);
        // With no further row, next-level figures equal the current ones: power 180 and shot
        // damage 14.
        EXPECT_EQ(rifle->nextLevelPower(), rifle->power());
        EXPECT_FLOAT_EQ(rifle->nextLevelShotDamage(), rifle->shotDamage());
        EXPECT_EQ(rifle->gradeProgress(), 5);
    }
}

// The rate of fire is the shots in ten seconds, rounded to a whole number, then divided by ten: 10
// / 0.15 = 66.7 rounds to 67 and gives 6.7. Precision matters as much as the rounding rule: the
// float nearest 0.725 is slightly above it, so multiplying by 100 in double would exceed 72.5 and
// round to 73, while in float the product is exactly 72.5 and goes to the even 72.
TEST_F(ItemsTest, WeaponFiguresRoundHalvesToEvenInSinglePrecision)
{
    Start();
    const auto rifle = Rifle();
    ASSERT_NE(rifle, nullptr);

    EXPECT_FLOAT_EQ(rifle->rateOfFire(), 6.7f) << "cadence 0.15";
    EXPECT_FLOAT_EQ(rifle->nextLevelRateOfFire(), 6.2f) << "cadence 0.16: 62.5 shots in ten seconds round to 62";
    EXPECT_EQ(rifle->guiAccuracy(), 72) << "0.725: 72.5 rounds to the even 72";
    EXPECT_EQ(rifle->guiNextAccuracy(), 74) << "0.735: 73.5 rounds to 74";
    EXPECT_FLOAT_EQ(rifle->shotDamage(), 10.0f);
    EXPECT_EQ(rifle->magazineSize(), 30);
    EXPECT_FLOAT_EQ(rifle->reloadTime(), 2.0f);
    EXPECT_FLOAT_EQ(rifle->cadence(), 0.15f);
    EXPECT_FLOAT_EQ(rifle->critical(), 0.05f);
    EXPECT_EQ(rifle->nextLevelMagazineSize(), 32);

    // The last row has cadence 0.1, so 100 shots in ten seconds give 10.0, and accuracy 0.9 gives
    // 90.
    m_Hero.weapon = 4;
    EXPECT_FLOAT_EQ(rifle->rateOfFire(), 10.0f) << "cadence 0.1";
    EXPECT_EQ(rifle->guiAccuracy(), 90);
}

// Progress is the owned cards over the next row's card count, held to at most 1. Level 2 asks for
// 2 Iron cards, so one owned card gives 0.5.
TEST_F(ItemsTest, CardProgressDividesByTheNextPriceAndIsFullWhenNothingIsNeeded)
{
    Start({{"IronAssaultRifle", 1}});
    const auto rifle = Rifle();
    ASSERT_NE(rifle, nullptr);

    EXPECT_EQ(rifle->currentCards(), 1);
    EXPECT_FLOAT_EQ(rifle->cardProgress(), 0.5f);
    // Goes straight into the game's inventory, and the item already held sees it: 5 owned over 2
    // needed is 2.5, cut to 1.
    m_Game->Cards().data()->AddCard("IronAssaultRifle", 4);
    EXPECT_FLOAT_EQ(rifle->cardProgress(), 1.0f) << "clamped";

    // The next row now asks for the Gold card. Five Iron cards are owned but no Gold one, so the
    // count reads 0 and the division would be 0 / 0.
    m_Hero.weapon = 2;
    EXPECT_EQ(rifle->cardPrice(), 0);
    EXPECT_EQ(rifle->currentCards(), 0);
    EXPECT_FLOAT_EQ(rifle->cardProgress(), 1.0f) << "a price of 0 asks for nothing: never 0/0";
}

TEST_F(ItemsTest, ANewSheetForTheTableShowsAtTheNextRead)
{
    Start();
    const auto rifle = Rifle();
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->power(), 100);

    // The new sheet replaces the old one as a whole and is not merged into it: five levels become
    // two, and critical, 0.05 before, drops to 0 because its column is gone. The rate follows too,
    // with cadence 0.5 giving 2 shots a second.
    m_Game->World().Configurations().UpdateConfiguration(
        "AssaultRifleConfig", {{"itemLevel", "cardId", "cardCount", "softCost", "power", "cadence"},
                               {"int", "string", "int", "int", "int", "float"},
                               {"1", "IronAssaultRifle", "0", "0", "111", "0.5"},
                               {"2", "GoldAssaultRifle", "7", "70", "222", "0.25"}});

    EXPECT_EQ(rifle->power(), 111);
    EXPECT_EQ(rifle->maxLevel(), 2);
    EXPECT_EQ(rifle->softPrice(), 70);
    EXPECT_FLOAT_EQ(rifle->rateOfFire(), 2.0f);
    EXPECT_FLOAT_EQ(rifle->critical(), 0.0f) << "a column the sheet lacks reads 0";
}

// The weapon index stays at 0 while armor and ability are set to 1, so an item reading another
// slot's index would show the wrong row.
TEST_F(ItemsTest, EachSlotKindNamesItsSlotAndReadsItsOwnIndexAndLook)
{
    Start();
    m_Hero.armor = 1;
    m_Hero.ability = 1;
    const auto rifle = Rifle();
    const auto armor = m_Game->Armors().GetArmor("LightArmorConfig", m_Hero);
    // Both abilities read the hero's single ability index, so each stands on its second row here.
    const auto rockets = m_Game->Abilities().GetAbility("RocketLauncherConfig", m_Hero);
    const auto berserker = m_Game->Abilities().GetAbility("BerserkerConfig", m_Hero);
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(armor, nullptr);
    ASSERT_NE(rockets, nullptr);
    ASSERT_NE(berserker, nullptr);

    EXPECT_EQ(rifle->slotId(), "0");
    EXPECT_EQ(rifle->slotType(), "weaponId");
    EXPECT_EQ(rifle->id(), "AssaultRifleConfig");
    EXPECT_EQ(rifle->name(), "Assault rifle");
    // The key is the look's localizationId with "-description" added. The English texts have such
    // an entry for Berserker but none for the rifle.
    EXPECT_EQ(rifle->description(), "ID_Weapon_AssaultRifle-description") << "a key without a text is shown";
    EXPECT_EQ(rifle->itemDescriptionPostfix(), "-weaponDescription");
    EXPECT_EQ(rifle->spriteLook(), "zentu-menu-weapon-AssaultRifle");
    EXPECT_EQ(rifle->weaponDefinition().weaponType, zentu::WeaponType::AssaultRifle);
    EXPECT_EQ(rifle->weaponTypeIcon(), "game-button-assault-rifle-ico");

    EXPECT_EQ(armor->slotId(), "1");
    EXPECT_EQ(armor->slotType(), "armorId");
    EXPECT_EQ(armor->name(), "Light armor");
    EXPECT_EQ(armor->itemDescriptionPostfix(), "-armorDescription");
    EXPECT_EQ(armor->level(), 2) << "the armor's own index";
    EXPECT_FLOAT_EQ(armor->armor(), 7.0f);
    // Index 1 is the last of the armor's two rows, so the next level repeats 7.
    EXPECT_FLOAT_EQ(armor->nextLevelArmor(), 7.0f);

    EXPECT_EQ(rockets->slotId(), "2");
    EXPECT_EQ(rockets->slotType(), "abilityId");
    EXPECT_EQ(rockets->itemDescriptionPostfix(), "-abilityDescription");
    EXPECT_EQ(rockets->abilityType(), zentu::AbilityType::RocketLauncher);
    EXPECT_EQ(rockets->gameSpriteLook(), "game-ability-RocketLauncher");
    EXPECT_EQ(rockets->spriteLook(), "zentu-menu-ability-RocketLauncher");
    EXPECT_FLOAT_EQ(rockets->rechargeTime(), 14.5f);
    EXPECT_FLOAT_EQ(rockets->damage(), 175.0f);
    // The rocket launcher's look names the base table, so its item must not be a buff.
    EXPECT_EQ(dynamic_cast<const zentu::BaseAbilityBuffItem*>(rockets.get()), nullptr);

    // Duration is read through the buff type. The pointer refers to the item `berserker` owns and
    // must not be used after it.
    const auto* buff = dynamic_cast<const zentu::BaseAbilityBuffItem*>(berserker.get());
    ASSERT_NE(buff, nullptr) << "the definition's configType names the buff table";
    EXPECT_EQ(berserker->abilityType(), zentu::AbilityType::Berserker);
    EXPECT_EQ(berserker->description(), "Fires faster for a while.");
    EXPECT_FLOAT_EQ(buff->duration(), 4.25f);
    EXPECT_FLOAT_EQ(buff->nextLevelDuration(), 4.25f);
    // Back on the first row, the current duration is 4 while the next-level figures come from the
    // second row: damage 1.6 and recharge 19.
    m_Hero.ability = 0;
    EXPECT_FLOAT_EQ(buff->duration(), 4.0f);
    EXPECT_FLOAT_EQ(berserker->nextLevelDamage(), 1.6f);
    EXPECT_FLOAT_EQ(berserker->nextLevelRechargeTime(), 19.0f);
}

struct WeaponKindCase
{
    const char* name;
    const char* weaponId;
    const char* icon;
};

class WeaponKindTest : public ItemsTest, public ::testing::WithParamInterface<WeaponKindCase>
{
};

// The sniper rifle and the shotgun have looks but no level table, so their kind and icon can come
// only from the look.
TEST_P(WeaponKindTest, TheLookChoosesTheKindAndTheButtonIconFallsBackToTheAssaultRifles)
{
    const WeaponKindCase& c = GetParam();
    Start();
    const auto weapon = m_Game->Weapons().GetWeapon(c.weaponId, m_Hero);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->weaponTypeIcon(), c.icon);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WeaponKindTest,
    ::testing::Values(WeaponKindCase{"AssaultRifle", "AssaultRifleConfig", "game-button-assault-rifle-ico"},
                      WeaponKindCase{"SniperRifle", "SniperRifleConfig", "game-button-sniper-rifle-ico"},
                      WeaponKindCase{"ShotgunHasNoIconOfItsOwn", "ShotgunConfig", "game-button-assault-rifle-ico"}),
    [](const ::testing::TestParamInfo<WeaponKindCase>& testCase) { return std::string(testCase.param.name); });

// Each temporary item lives until the end of its full expression, so the cast pointer is compared
// while the item still exists.
TEST_F(ItemsTest, TheKindOfEveryWeaponLookIsItsOwn)
{
    Start();
    EXPECT_NE(dynamic_cast<zentu::AssaultRifle*>(Rifle().get()), nullptr);
    EXPECT_NE(dynamic_cast<zentu::SniperRifle*>(m_Game->Weapons().GetWeapon("SniperRifleConfig", m_Hero).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<zentu::ShotgunRifle*>(m_Game->Weapons().GetWeapon("ShotgunConfig", m_Hero).get()), nullptr);
}

// Both ids lead to the look RifleA, one by dropping "Config" and one as it stands, while each
// reads the table of its full name. Power 7 against 9 tells which table was read.
TEST_F(ItemsTest, AnItemIdNamesItsTableAndWithoutConfigItsLook)
{
    m_Content.WriteTable("RifleAConfig",
                         {{"itemLevel", "cardId", "power"}, {"int", "string", "int"}, {"1", "IronAssaultRifle", "7"}});
    m_Content.WriteTable("RifleA",
                         {{"itemLevel", "cardId", "power"}, {"int", "string", "int"}, {"1", "IronAssaultRifle", "9"}});
    // The type is given by name here, where the shared content writes a number; the look must load
    // from either form.
    m_Content.WriteFile("Definitions/Weapons/RifleA.json",
                        R"({"assetType": "WeaponDefinition", "localizationId": "ID_Weapon_RifleA",)"
                        R"( "weaponSprite": "zentu-menu-weapon-RifleA", "weaponType": "LMG"})");
    // Ties both new table names to WeaponConfig before the game starts.
    zentu::RegisterConfiguration<zentu::WeaponConfig>(m_Content.Resources(), "RifleAConfig");
    zentu::RegisterConfiguration<zentu::WeaponConfig>(m_Content.Resources(), "RifleA");
    Start();

    const auto withConfig = m_Game->Weapons().GetWeapon("RifleAConfig", m_Hero);
    const auto without = m_Game->Weapons().GetWeapon("RifleA", m_Hero);
    ASSERT_NE(withConfig, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(withConfig->power(), 7);
    EXPECT_EQ(without->power(), 9);
    // Compares addresses: the two items must share one definition object, not hold equal copies.
    EXPECT_EQ(&withConfig->weaponDefinition(), &without->weaponDefinition()) << "one look for both";
    EXPECT_NE(dynamic_cast<zentu::LMGRifle*>(without.get()), nullptr);
}

struct MissingItemCase
{
    const char* name;
    const char* slot; // "weapon", "armor" or "ability"
    const char* itemId;
    // The text searched for among the logged errors; it includes the item id.
    const char* logged;
};

class MissingItemTest : public ItemsTest, public ::testing::WithParamInterface<MissingItemCase>
{
};

TEST_P(MissingItemTest, AnItemThatCannotBeBuiltIsLoggedAndNone)
{
    const MissingItemCase& c = GetParam();
    Start();
    const std::string slot = c.slot;
    // Only whether an item came back is kept; the item itself is destroyed at once. A slot that is
    // neither "weapon" nor "armor" is taken as an ability.
    const bool built = slot == "weapon"  ? m_Game->Weapons().GetWeapon(c.itemId, m_Hero) != nullptr
                       : slot == "armor" ? m_Game->Armors().GetArmor(c.itemId, m_Hero) != nullptr
                                         : m_Game->Abilities().GetAbility(c.itemId, m_Hero) != nullptr;
    EXPECT_FALSE(built);
    EXPECT_TRUE(m_Log.ContainsError(c.logged)) << c.logged;
}

// MachineGun and Grenade have looks but no class to build, so their messages differ from those of
// ids without a look. The last id, followed as a path from the weapons folder, would reach the
// existing AssaultRifle look; it must still be refused as a name.
INSTANTIATE_TEST_SUITE_P(
    Items, MissingItemTest,
    ::testing::Values(
        MissingItemCase{"AWeaponTypeOfNoSingleKind", "weapon", "MachineGunConfig",
                        "Missing weapon type in scripts for weapon MachineGunConfig"},
        MissingItemCase{"NoWeaponLook", "weapon", "LaserConfig", "Missing Definition for weapon LaserConfig"},
        MissingItemCase{"NoArmorLook", "armor", "HeavyArmorConfig", "Missing Definition for armor HeavyArmorConfig"},
        MissingItemCase{"NoAbilityLook", "ability", "MinesConfig", "Missing definition for ability MinesConfig"},
        MissingItemCase{"AnAbilityLookWithoutATableKind", "ability", "GrenadeConfig",
                        "Wrong definition on ability GrenadeConfig"},
        MissingItemCase{"ANameThatIsNoResourceName", "weapon", "../Weapons/AssaultRifle",
                        "Missing Definition for weapon ../Weapons/AssaultRifle"}),
    [](const ::testing::TestParamInfo<MissingItemCase>& testCase) { return std::string(testCase.param.name); });

// A look alone is enough for an item to be built. With no rows its numbers read 0 and it counts as
// being at the maximum level, so no upgrade is offered.
TEST_F(ItemsTest, AnItemWithoutALevelTableReadsZeroAndOffersNoUpgrade)
{
    m_Content.WriteFile("Definitions/Weapons/Prototype.json",
                        R"({"assetType": "WeaponDefinition", "localizationId": "ID_Weapon_Prototype",)"
                        R"( "weaponSprite": "zentu-menu-weapon-Prototype", "weaponType": 1})");
    Start();
    const auto prototype = m_Game->Weapons().GetWeapon("PrototypeConfig", m_Hero);
    ASSERT_NE(prototype, nullptr) << "the look is there; the table is not";

    EXPECT_EQ(prototype->maxLevel(), 0);
    EXPECT_EQ(prototype->power(), 0);
    EXPECT_EQ(prototype->softPrice(), 0);
    EXPECT_TRUE(prototype->isMaxLevel());
    EXPECT_EQ(prototype->itemGrade(), zentu::Grade::Iron);
    // There is no cadence to divide by, and the rate must read 0 rather than infinity.
    EXPECT_FLOAT_EQ(prototype->rateOfFire(), 0.0f);
}

} // namespace
