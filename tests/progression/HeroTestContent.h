#pragma once

#include "tests/progression/ProgressionTestWorld.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace zentu
{
class Hero;
}

namespace tests
{

// One row of the tests' heroes table, with its look unless look is false.
struct TestHero
{
    std::string id;
    std::string classType = "Assault";
    std::string damageType = "Kinetic";
    std::string factionType = "Agents";
    std::string heroLevelConfig = "ProtectorLevelConfig";
    std::string weaponId = "AssaultRifleConfig";
    std::string armorId = "LightArmorConfig";
    std::string abilityId = "RocketLauncherConfig";
    bool unlocked = true;
    int startTier = 1;
    int maxTier = 3;
    int armorUnlockTier = 2;
    int abilityUnlockTier = 3;
    int maxHeroLevel = 5;
    bool look = true;
};

// The item content of WriteItemContent and a roster over it:
// - "HeroesConfig" with the heroes' rows in the given order (leader factor 2, wingman factor 0.5), a look and an
//   English name, quote and item words for each hero that has a look, a hero card for every hero, and the looks of
//   the item cards;
// - "HeroTierConfig": tiers 1..3 costing 0, 10, 20 cards and 0, 500, 1200 soft currency, unlock targets 15, 30, 60,
//   power multipliers 1, 1.5, 2;
// - "ProtectorLevelConfig": 10 rows, row L needing 100 L experience (row 0 none) and giving 0.01 L armor;
// - "SniperRifleConfig", a weapon of 2 levels of power 101 and 121 bought with Iron and Bronze sniper rifle cards (look
// "SniperRifle");
// - "Nanobots": nanobot1 50, nanobot2 40, nanobot3 400 (no nanobot4).
void WriteHeroContent(ProgressionContent& content, const std::vector<TestHero>& heroes);

// A hero's downloaded record, as the server writes it.
[[nodiscard]] nlohmann::json HeroRecord(int tier, int weaponIndex = 0, int levelIndex = 0, int experience = 0,
                                        int power = -1, bool isUnlocked = false);

// The batched actions waiting to be sent, each as its id and its fields in order.
using BufferedAction = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;
[[nodiscard]] std::vector<BufferedAction> WaitingActions(ProgressionGame& game);

// The heroes' ids, in order.
[[nodiscard]] std::vector<std::string> HeroIds(const std::vector<zentu::Hero*>& heroes);

} // namespace tests
