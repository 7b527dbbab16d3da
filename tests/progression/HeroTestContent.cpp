/*
 * Builds the small, fixed game content that the hero tests calculate with, and turns heroes and
 * waiting actions into plain values that a test can compare. The content is written as sheet rows
 * (column names, column types, then data, all as text) and as JSON definitions and localization
 * texts, which refer to each other by id. It has to be complete before a game is started on it.
 */
#include "tests/progression/HeroTestContent.h"

#include "core/server/RequestBuffer.h"
#include "core/server/ServerActionsBuffer.h"
#include "progression/Hero.h"
#include "tests/progression/ItemsTestContent.h"

namespace tests
{

void WriteHeroContent(ProgressionContent& content, const std::vector<TestHero>& heroes)
{
    // The hero rows name AssaultRifleConfig, LightArmorConfig and RocketLauncherConfig, which are
    // not written below and come from here.
    WriteItemContent(content);
    engine::SheetRows cards = {{"cardId", "isHeroCard"}, {"string", "bool"}};
    for (const TestHero& hero : heroes)
        cards.push_back({hero.id, "True"});
    for (const char* item :
         {"IronAssaultRifle", "BronzeAssaultRifle", "GoldAssaultRifle", "PlatinumAssaultRifle", "IronLightArmor",
          "IronRocketLauncher", "IronBerserker", "IronSniperRifle", "BronzeSniperRifle"})
        cards.push_back({item, "False"});
    content.WriteTable("CardConfig", cards);
    // The looks go by item family, without the metal of the card ids above: the one AssaultRifle
    // look stands beside four rifle cards.
    for (const char* item : {"AssaultRifle", "LightArmor", "RocketLauncher", "Berserker", "SniperRifle"})
        content.WriteFile(std::string("Definitions/Cards/") + item + ".json",
                          std::string(R"({"assetType": "CardDefinition", "cardNameId": "ID_Card_)") + item +
                              R"(", "cardLookSpriteName": "zentu-menu-cardlook-)" + item + R"("})");

    // Names, types and the values pushed for each hero are matched by position, so a new column
    // needs an entry at the same place in all three.
    engine::SheetRows rows = {{"heroId", "classType", "damageType", "factionType", "heroLevelConfig", "weaponId",
                               "armorId", "abilityId", "unlocked", "startTier", "maxTier", "armorUnlockTier",
                               "abilityUnlockTier", "maxHeroLevel", "leaderPassiveSkillMultiplication",
                               "wingmanPassiveSkillMultiplication"},
                              {"string", "string", "string", "string", "string", "string", "string", "string", "bool",
                               "int", "int", "int", "int", "int", "float", "float"}};
    std::string texts = "ID_Weapon_AssaultRifle = Assault rifle\nID_Armor_LightArmor = Light armor\n"
                        "ID_Agents = Agents\nID_Elites = Elites\n";
    for (const TestHero& hero : heroes)
    {
        rows.push_back({hero.id, hero.classType, hero.damageType, hero.factionType, hero.heroLevelConfig, hero.weaponId,
                        hero.armorId, hero.abilityId, hero.unlocked ? "True" : "False", std::to_string(hero.startTier),
                        std::to_string(hero.maxTier), std::to_string(hero.armorUnlockTier),
                        std::to_string(hero.abilityUnlockTier), std::to_string(hero.maxHeroLevel), "2", "0.5"});
        // A hero without a look already has its row and its card by now; it lacks only the
        // definition and the texts.
        if (!hero.look)
            continue;
        // Ties the definition to its texts: for Vanguard the localizationId is ID_Hero_Vanguard,
        // and the quote is found under ID_Hero_Vanguard-quote.
        const std::string key = "ID_Hero_" + hero.id;
        content.WriteFile("Definitions/Heroes/" + hero.id + ".json",
                          R"({"assetType": "HeroDefinition", "localizationId": ")" + key +
                              R"(", "heroSmallCardSpriteName": "zentu-menu-hero-)" + hero.id +
                              R"(-small", "heroBigCardSpriteName": "zentu-menu-hero-)" + hero.id +
                              R"(-card", "heroBigLookSpriteName": "zentu-menu-hero-)" + hero.id + R"(-look"})");
        texts += key + " = " + hero.id + "\n" + key + "-quote = Hold the line.\n" + key +
                 "-weaponDescription = Never jams.\n";
    }
    content.WriteTable("HeroesConfig", rows);
    content.WriteFile("Localizations/en.txt", texts);

    // A row's tierCards and softCurrencyCost are the price of reaching that tier, so a hero at
    // tier 1 pays row 2's 10 cards and 500. Its unlockTierCards belong to the tier the hero is at:
    // 15 for a locked hero at tier 1.
    content.WriteTable("HeroTierConfig", {{"tier", "tierCards", "unlockTierCards", "softCurrencyCost",
                                           "powerMultiplier", "hpMultiplier", "damageMultiplier", "abilityMultiplier"},
                                          {"int", "int", "int", "int", "float", "float", "float", "float"},
                                          {"1", "0", "15", "0", "1", "1", "1", "1"},
                                          {"2", "10", "30", "500", "1.5", "1.2", "1.15", "1.1"},
                                          {"3", "20", "60", "1200", "2", "1.4", "1.3", "1.2"}});
    engine::SheetRows levels = {{"heroLevel", "levelXP", "increaseArmor"}, {"int", "int", "float"}};
    // The first row is 1, 0, 0.00 and the last 10, 900, 0.09. The armor text is put together from
    // a single digit, so an eleventh row would read 0.010 instead of 0.10. The table goes on past
    // the default maxHeroLevel of 5, so it is the hero's row that ends the levelling.
    for (int level = 0; level < 10; ++level)
        levels.push_back({std::to_string(level + 1), std::to_string(100 * level), "0.0" + std::to_string(level)});
    content.WriteTable("ProtectorLevelConfig", levels);
    // The odd power 101 makes rounding visible: 1.5 x 101 is 151.5.
    content.WriteTable("SniperRifleConfig",
                       {{"itemLevel", "cardId", "cardCount", "softCost", "power", "shotDamage", "magazineSize",
                         "reloadTime", "cadence", "accuracy", "critical"},
                        {"int", "string", "int", "int", "int", "float", "int", "float", "float", "float", "float"},
                        {"1", "IronSniperRifle", "0", "0", "101", "10", "30", "2.0", "0.15", "0.8", "0.05"},
                        {"2", "BronzeSniperRifle", "2", "100", "121", "11", "32", "1.9", "0.15", "0.8", "0.05"}});
    content.WriteTable(
        "Nanobots", {{"id", "amount"}, {"string", "int"}, {"nanobot1", "50"}, {"nanobot2", "40"}, {"nanobot3", "400"}});
}

nlohmann::json HeroRecord(int tier, int weaponIndex, int levelIndex, int experience, int power, bool isUnlocked)
{
    // Slot keys are strings, which is what makes nlohmann build an object from these pairs; slot 0
    // is the weapon, and the other two stay at their first level.
    return {{"slots", {{"0", weaponIndex}, {"1", 0}, {"2", 0}}},
            {"levelIndex", levelIndex},
            {"experience", experience},
            {"tier", tier},
            {"power", power},
            {"isUnlocked", isUnlocked}};
}

std::vector<BufferedAction> WaitingActions(ProgressionGame& game)
{
    // Copies only the buffer that is still being filled, in queue order, so the result stays as it
    // is when the game queues more.
    std::vector<BufferedAction> actions;
    for (const auto& action : game.World().Buffer().CurrentBuffer().serverActions)
        actions.emplace_back(std::string(action->id()), action->postData);
    return actions;
}

std::vector<std::string> HeroIds(const std::vector<zentu::Hero*>& heroes)
{
    std::vector<std::string> ids;
    // The pointers are followed unchecked, so the list must not hold a null.
    for (const zentu::Hero* hero : heroes)
        ids.push_back(hero->heroId());
    return ids;
}

} // namespace tests
