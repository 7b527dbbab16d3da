/*
 * Writes the cards, level tables, looks and texts that the item tests read, all through one
 * ProgressionContent. Each table is a list of string rows: the first names the columns, the second
 * gives their types, and the data rows follow. A level row's cardId points at a row of CardConfig,
 * and a table's name without "Config" is the file name of the look that belongs to it. The tests
 * assert these exact numbers, so a changed value here has to be followed there.
 */
#include "tests/progression/ItemsTestContent.h"

namespace tests
{

void WriteItemContent(ProgressionContent& content)
{
    // Holds a row for every cardId the level tables below use. Vanguard is the only hero card.
    content.WriteTable("CardConfig", {{"cardId", "isHeroCard"},
                                      {"string", "bool"},
                                      {"Vanguard", "True"},
                                      {"IronAssaultRifle", "False"},
                                      {"BronzeAssaultRifle", "False"},
                                      {"GoldAssaultRifle", "False"},
                                      {"PlatinumAssaultRifle", "False"},
                                      {"IronLightArmor", "False"},
                                      {"IronRocketLauncher", "False"},
                                      {"IronBerserker", "False"}});
    // A row holds the price of reaching it: from level 3 the upgrade costs level 4's 0 cards and
    // 350 soft. That zero card count is the case where card progress has nothing to divide by.
    // Cadence 0.16 and accuracy 0.725 land on exact halves (62.5 and 72.5), which the rounding
    // test depends on.
    content.WriteTable("AssaultRifleConfig",
                       {{"itemLevel", "cardId", "cardCount", "softCost", "power", "shotDamage", "magazineSize",
                         "reloadTime", "cadence", "accuracy", "critical"},
                        {"int", "string", "int", "int", "int", "float", "int", "float", "float", "float", "float"},
                        {"1", "IronAssaultRifle", "0", "0", "100", "10", "30", "2.0", "0.15", "0.725", "0.05"},
                        {"2", "IronAssaultRifle", "2", "100", "120", "11", "32", "1.9", "0.16", "0.735", "0.06"},
                        {"3", "BronzeAssaultRifle", "3", "200", "140", "12", "34", "1.8", "0.12", "0.8", "0.07"},
                        {"4", "GoldAssaultRifle", "0", "350", "160", "13", "36", "1.7", "0.12", "0.85", "0.08"},
                        {"5", "PlatinumAssaultRifle", "5", "500", "180", "14", "38", "1.6", "0.1", "0.9", "0.09"}});
    // With two rows, stored index 1 is already the last, so next-level figures read there repeat
    // the current ones.
    content.WriteTable("LightArmorConfig", {{"itemLevel", "cardId", "cardCount", "softCost", "power", "armor"},
                                            {"int", "string", "int", "int", "int", "float"},
                                            {"1", "IronLightArmor", "0", "0", "60", "5"},
                                            {"2", "IronLightArmor", "2", "100", "72", "7"}});
    content.WriteTable("RocketLauncherConfig",
                       {{"itemLevel", "cardId", "cardCount", "softCost", "power", "rechargeTime", "damage"},
                        {"int", "string", "int", "int", "int", "float", "float"},
                        {"1", "IronRocketLauncher", "0", "0", "40", "15", "150"},
                        {"2", "IronRocketLauncher", "2", "100", "48", "14.5", "175"}});
    content.WriteTable("BerserkerConfig",
                       {{"itemLevel", "cardId", "cardCount", "softCost", "power", "rechargeTime", "damage", "duration"},
                        {"int", "string", "int", "int", "int", "float", "float", "float"},
                        {"1", "IronBerserker", "0", "0", "40", "20", "1.5", "4"},
                        {"2", "IronBerserker", "2", "100", "48", "19", "1.6", "4.25"}});
    // The name feeds the path, the text key and the sprite: "Shotgun" gives Shotgun.json,
    // ID_Weapon_Shotgun and zentu-menu-weapon-Shotgun. It is pasted into the JSON unescaped, so it
    // must hold no quotes or backslashes.
    const auto weapon = [&content](const char* name, int type) {
        content.WriteFile(std::string("Definitions/Weapons/") + name + ".json",
                          std::string(R"({"assetType": "WeaponDefinition", "localizationId": "ID_Weapon_)") + name +
                              R"(", "weaponSprite": "zentu-menu-weapon-)" + name + R"(", "weaponType": )" +
                              std::to_string(type) + "}");
    };
    weapon("AssaultRifle", 1);
    weapon("SniperRifle", 4);
    weapon("Shotgun", 8);
    // Type 3 leads to no weapon class: the tests expect an error and no item for it.
    weapon("MachineGun", 3);
    content.WriteFile("Definitions/Armors/LightArmor.json",
                      R"({"assetType": "ArmorDefinition", "localizationId": "ID_Armor_LightArmor",)"
                      R"( "armorSprite": "zentu-menu-armor-LightArmor"})");
    // Works like the weapon helper, with a second sprite for the game and a configType that
    // decides whether the manager builds a plain ability or a buff.
    const auto ability = [&content](const char* name, int type, const char* configType) {
        content.WriteFile(std::string("Definitions/Abilities/") + name + ".json",
                          std::string(R"({"assetType": "AbilityDefinition", "localizationId": "ID_Ability_)") + name +
                              R"(", "abilitySprite": "zentu-menu-ability-)" + name +
                              R"(", "gameSprite": "game-ability-)" + name + R"(", "type": )" + std::to_string(type) +
                              R"(, "configType": ")" + configType + R"("})");
    };
    ability("RocketLauncher", 1, "AbilityBaseConfig");
    ability("Berserker", 8, "AbilityBuffBaseConfig");
    ability("Grenade", 3, "");
    // The rifle has a name but no description, and Berserker a description but no name. The tests
    // use the gap to see the bare key shown for the rifle.
    content.WriteFile("Localizations/en.txt",
                      "ID_Weapon_AssaultRifle = Assault rifle\nID_Armor_LightArmor = Light armor\n"
                      "ID_Ability_Berserker-description = Fires faster for a while.\n");
}

} // namespace tests
