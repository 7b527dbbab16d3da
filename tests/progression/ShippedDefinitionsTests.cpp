/*
 * Checks the shipped look assets against the shipped tables: hero, weapon, armor, ability and card
 * definitions, and the two GUI tables with names, icons and colors. The fixture registers the
 * asset types, opens the content folder and collects the keys of the English text file. Two tests
 * walk the rows of a table, build the path of a look from each id and load it; the third walks the
 * enums and looks each value up in the GUI tables. Text ids found on the way are checked against
 * the collected keys. Each test ends by requiring a log without problems, so a load that only
 * complains fails too.
 */
#include "core/CoreComponents.h"
#include "progression/AbilityDefinition.h"
#include "progression/ArmorDefinition.h"
#include "progression/Card.h"
#include "progression/CardConfig.h"
#include "progression/CardDefinition.h"
#include "progression/HeroDefinition.h"
#include "progression/HeroGui.h"
#include "progression/HeroesConfig.h"
#include "progression/ItemConfigs.h"
#include "progression/ProgressionContent.h"
#include "progression/WeaponDefinition.h"
#include "progression/WeaponGUI.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The content folder in the source tree, so the tests read the shipped files themselves and not a
// test's copy.
const std::filesystem::path ContentRoot = std::filesystem::path(ZENTU_SOURCE_DIR) / "content";

// Turns a table id into the name its look is filed under, such as "BerserkerConfig" into
// "Berserker". The id has to end in "Config", because the last six letters are cut without looking
// at them.
std::string WithoutConfig(const std::string& itemId)
{
    return itemId.substr(0, itemId.size() - std::string("Config").size());
}

// The looks of every hero, item and card the tables name, and the look tables the hero screens read: each must
// exist, read without a warning, and agree with the tables, so a missing look fails here and not on a screen.
class ShippedDefinitionsTest : public ::testing::Test
{
protected:
    ShippedDefinitionsTest()
    {
        // Both modules' types are registered before the tests load their first asset.
        zentu::RegisterCoreAssets(m_Resources);
        zentu::RegisterProgressionAssets(m_Resources);
        const auto text = m_Resources.LoadText("Localizations/en");
        // A missing text file reads as empty, so the fixture is still built and the failure shows
        // as a missing text for each key asked for.
        std::istringstream lines(text.value_or(""));
        for (std::string line; std::getline(lines, line);)
        {
            // The key is what stands before the first " = ", so a text may contain the same sign
            // again. Lines without it are skipped.
            if (const auto split = line.find(" = "); split != std::string::npos)
                m_Texts.insert(line.substr(0, split));
        }
    }

    template <typename T>
    std::shared_ptr<T> Look(const std::string& path)
    {
        // Gives null when the asset does not load, which the callers check. The reference kept in
        // the list holds the asset until the fixture is destroyed.
        auto asset = m_Resources.Load<T>(path);
        m_Loaded.push_back(asset);
        return asset;
    }

    // Does not stop the test, so one run reports the missing keys together.
    void ExpectText(const std::string& key) { EXPECT_TRUE(m_Texts.count(key)) << "no English text for " << key; }

    tests::CapturedLog m_Log;
    engine::Resources m_Resources{ContentRoot};
    std::set<std::string> m_Texts;
    std::vector<std::shared_ptr<engine::Asset>> m_Loaded;
};

TEST_F(ShippedDefinitionsTest, EveryHeroAndEachOfItsItemsHasALookThatFitsItsRow)
{
    const auto heroes = Look<zentu::HeroesConfig>("Configurations/HeroesConfig");
    ASSERT_NE(heroes, nullptr);
    // The table's class words are not the enum's names: Machinegunner carries an LMG, for example.
    const std::map<std::string, zentu::WeaponType> classes = {{"Assault", zentu::WeaponType::AssaultRifle},
                                                              {"Machinegunner", zentu::WeaponType::LMG},
                                                              {"Sniper", zentu::WeaponType::SniperRifle},
                                                              {"Shotgunner", zentu::WeaponType::Shotgun}};
    std::set<zentu::AbilityType> abilities;
    for (const auto& row : heroes->rows)
    {
        SCOPED_TRACE(row.heroId());
        const auto hero = Look<zentu::HeroDefinition>("Definitions/Heroes/" + row.heroId());
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->localizationId, "ID_Hero_" + row.heroId());
        // The empty suffix is the hero's name itself; the others add to the same id, as in
        // "-quote".
        for (const char* suffix :
             {"", "-quote", "-description", "-weaponDescription", "-armorDescription", "-abilityDescription"})
            ExpectText(hero->localizationId + suffix);

        const auto weapon = Look<zentu::WeaponDefinition>("Definitions/Weapons/" + WithoutConfig(row.weaponId()));
        ASSERT_NE(weapon, nullptr);
        // Has to hold before the lookup below, because at() throws for a word the map lacks.
        ASSERT_TRUE(classes.count(row.classType())) << row.classType();
        EXPECT_EQ(weapon->weaponType, classes.at(row.classType())) << "the weapon fits the hero's class";
        ExpectText(weapon->localizationId);
        ExpectText(weapon->descriptionLocalizationId());

        const auto armor = Look<zentu::ArmorDefinition>("Definitions/Armors/" + WithoutConfig(row.armorId()));
        ASSERT_NE(armor, nullptr);
        ExpectText(armor->localizationId);
        ExpectText(armor->descriptionLocalizationId());

        const auto ability = Look<zentu::AbilityDefinition>("Definitions/Abilities/" + WithoutConfig(row.abilityId()));
        ASSERT_NE(ability, nullptr);
        // Loaded through the base type that both kinds of ability table share; the cast then tells
        // which kind it is. The look stores that kind as a word, and the two have to agree.
        const auto table = m_Resources.Load<zentu::ConfigurationBase<>>("Configurations/" + row.abilityId());
        const bool buff = std::dynamic_pointer_cast<zentu::AbilityBuffBaseConfig>(table) != nullptr;
        EXPECT_EQ(ability->configType, buff ? "AbilityBuffBaseConfig" : "AbilityBaseConfig")
            << "the look names the kind of its level table";
        abilities.insert(ability->type);
        ExpectText(ability->localizationId);
        ExpectText(ability->descriptionLocalizationId());
    }
    // A set counts an ability shared by several heroes once. With None ruled out below, the eight
    // are real kinds.
    EXPECT_EQ(abilities.size(), 8u) << "every ability kind is playable";
    EXPECT_FALSE(abilities.count(zentu::AbilityType::None));
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ShippedDefinitionsTest, EveryItemCardHasAGradeWordAndALookOfItsItem)
{
    const auto cards = Look<zentu::CardConfig>("Configurations/CardConfig");
    ASSERT_NE(cards, nullptr);
    const std::set<std::string> grades = {"Iron", "Bronze", "Silver", "Gold", "Platinum"};
    std::set<std::string> items;
    for (const auto& row : cards->rows)
    {
        if (row.isHeroCard())
            continue;
        SCOPED_TRACE(row.cardId());
        // "GoldAssaultRifle" splits into the grade "Gold" and the item "AssaultRifle". The look is
        // filed under the item, so the cards of different grades share one.
        const std::string grade(zentu::ItemCard::GradePrefix(row.cardId()));
        EXPECT_TRUE(grades.count(grade)) << "'" << grade << "' is no grade word";
        const std::string itemId = row.cardId().substr(grade.size());
        items.insert(itemId);
        EXPECT_NE(Look<zentu::CardDefinition>("Definitions/Cards/" + itemId), nullptr);
    }
    // Pins the number of distinct items, so an item whose cards are gone from the table, or a
    // misspelled id that makes one more, is noticed.
    EXPECT_EQ(items.size(), 14u);
    for (const std::string& item : items)
    {
        const auto look = Look<zentu::CardDefinition>("Definitions/Cards/" + item);
        ASSERT_NE(look, nullptr) << item;
        // The name is asked for once per item here, not once per card and grade.
        ExpectText(look->cardNameId);
    }
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ShippedDefinitionsTest, TheLookTablesCoverEveryFactionClassAndElementAHeroCanHave)
{
    const auto heroGui = Look<zentu::HeroGui>(std::string(zentu::HeroGui::Path));
    const auto weaponGui = Look<zentu::WeaponGUI>(std::string(zentu::WeaponGUI::Path));
    ASSERT_NE(heroGui, nullptr);
    ASSERT_NE(weaponGui, nullptr);
    // Walks the enum and not the table, so a value added to the enum without a name, icon or
    // background fails here.
    for (const auto& entry : engine::EnumNames<zentu::Faction>::entries)
    {
        SCOPED_TRACE(entry.name);
        for (const auto* table : {&heroGui->factionNames, &heroGui->factionIcons, &heroGui->factionBackgrounds})
            EXPECT_NE(zentu::HeroGui::Lookup(*table, entry.value), nullptr);
        ExpectText(*zentu::HeroGui::Lookup(heroGui->factionNames, entry.value));
    }
    for (const auto& entry : engine::EnumNames<zentu::WeaponType>::entries)
    {
        SCOPED_TRACE(entry.name);
        for (const auto* table : {&heroGui->heroTypeNames, &heroGui->heroTypeIcons})
            EXPECT_NE(zentu::HeroGui::Lookup(*table, entry.value), nullptr);
        ExpectText(*zentu::HeroGui::Lookup(heroGui->heroTypeNames, entry.value));
        // This table is keyed by the enum's name as text, unlike the hero tables, which are looked
        // up by value.
        EXPECT_TRUE(weaponGui->weaponTypeIcons.count(std::string(entry.name)));
    }
    for (const auto& entry : engine::EnumNames<zentu::ElementType>::entries)
    {
        // Undefined is no element a look is required for, so it is left out.
        if (entry.value == zentu::ElementType::Undefined)
            continue;
        SCOPED_TRACE(entry.name);
        for (const auto* table : {&heroGui->damageTypeNames, &heroGui->damageTypeIcons,
                                  &heroGui->heroSmallCardBackground, &heroGui->heroBigCardBackground})
            EXPECT_NE(zentu::HeroGui::Lookup(*table, entry.value), nullptr);
        EXPECT_TRUE(heroGui->HeroColor(entry.value).has_value());
        ExpectText(*zentu::HeroGui::Lookup(heroGui->damageTypeNames, entry.value));
    }
    // One color is checked by value, because the loop only asks that a color exists. Its red,
    // green and blue differ, so swapped channels would show.
    EXPECT_EQ(heroGui->HeroColor(zentu::ElementType::Electric), (engine::Color32{43, 188, 255, 255}));
    EXPECT_EQ(*zentu::HeroGui::Lookup(heroGui->heroTypeIcons, zentu::WeaponType::LMG),
              *zentu::HeroGui::Lookup(heroGui->heroTypeIcons, zentu::WeaponType::Shotgun))
        << "machine gunners and shotgunners share the other-class icon";
    EXPECT_FALSE(m_Log.HasProblems());
}

} // namespace
