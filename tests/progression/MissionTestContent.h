#pragma once

#include "tests/progression/ProgressionTestWorld.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tests
{

// One row of the tests' mission table.
struct TestMission
{
    int id = 1;
    int world = 1;
    int district = 1;
    int mission = 1;
    std::string sceneName = "zentuLevelTest";
    std::string missionType = "MovingForward";
    std::string heroType = "Assault";
    int wingmanType = 11;
    int energyCost = 3;
    std::string enemy1Type = "Kinetic";
    std::string rewardSet = "reward1";
    std::string hardmodeRewardSet = "reward2";
    std::string damage = "1";
    std::string damageHard = "1.5";
    std::string health = "1";
    std::string healthHard = "1.6";
};

// One row of the tests' reward sets; cells are JSON objects as the CSV holds them (unquoted here).
struct TestRewardSet
{
    std::string id;
    int softMin = 0;
    int softMax = 0;
    std::string cards;
    std::string bots;
};

// "MissionsConfig" with the missions in the given order and "RewardSets" with the sets (by default reward1: 50 to 80
// soft, two IronAssaultRifle cards and maybe a Vanguard card, one nanobot1; reward2: nothing).
void WriteMissionContent(ProgressionContent& content, const std::vector<TestMission>& missions,
                         const std::vector<TestRewardSet>& rewardSets = {
                             {"reward1", 50, 80, R"({"IronAssaultRifle": 2, "Vanguard": 0.5})", R"({"nanobot1": 1})"},
                             {"reward2", 0, 0, "", ""}});

// The player data's "missions" with these stars: {mission id, normal stars, hard stars} each.
[[nodiscard]] nlohmann::json MissionStars(const std::vector<std::vector<int>>& stars);

} // namespace tests
