#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zentu::server
{

// The rows of the configuration tables the server's rules read; the same CSV files the client ships.
// Only the columns the rules need are kept.

struct EnergyConfig
{
    int max = 0; // "Max": units the stock holds, > 0
    int refillSeconds = 0; // "RefillTime": seconds per unit, > 0
    int hardMissionEnergyCoef = 1; // "HardMissionEnergyCoef": hard-mode cost factor, >= 1
};

struct PlayerLevelRow
{
    int playerLevel = 0;
    int levelXP = 0; // experience that has to be passed to leave the level below this row
};

struct NanobotRow
{
    std::string id;
    int amount = 0; // hero experience one nanobot gives
};

struct HeroRow
{
    std::string heroId;
    std::string classType;
    std::string heroLevelConfig; // only "ProtectorLevelConfig" gives the hero levels
    std::string weaponId;
    std::string armorId;
    std::string abilityId;
    bool unlocked = false;
    int startTier = 0;
    int maxTier = 0;
    int maxHeroLevel = 0;
};

struct HeroTierRow
{
    int tier = 0;
    int tierCards = 0; // hero cards spent to evolve into this tier
    int softCurrencyCost = 0; // soft currency spent to evolve into this tier
};

struct HeroLevelRow
{
    int heroLevel = 0;
    std::int64_t levelXP = 0; // experience that takes a hero from this row's level to the next
};

struct ItemLevelRow
{
    int itemLevel = 0;
    std::string cardId; // card spent to reach this level
    int cardCount = 0;
    int softCost = 0;
    int power = 0;
};

struct MissionRow
{
    int missionId = 0;
    int world = 0;
    int district = 0;
    int mission = 0;
    int energyCost = 0;
    std::string rewardSet;
    std::string hardmodeRewardSet;
};

// One entry of a reward set's "cards" or "bots" cell: at least 1 is a sure amount, below 1 a chance.
struct RewardDrop
{
    std::string id;
    double value = 0.0;
};

struct RewardSetRow
{
    std::string id;
    int softMin = 0;
    int softMax = 0;
    std::vector<RewardDrop> cards; // in cell order
    std::vector<RewardDrop> bots; // in cell order
};

} // namespace zentu::server
