/*
 * Writes the mission and reward tables that tests feed to the game, and builds the matching part
 * of the player data. WriteMissionContent turns structs into sheet rows and stores them as two
 * tables, quoting the JSON cells on the way. MissionStars gives the stars in the shape of the
 * downloaded "missions" record.
 */
#include "tests/progression/MissionTestContent.h"

namespace tests
{

namespace
{

// A cell as CSV holds text with commas and quotes in it.
std::string Quoted(const std::string& text)
{
    // An empty cell stays empty instead of becoming a pair of quotes. Otherwise {"nanobot1": 1} is
    // written as "{""nanobot1"": 1}".
    if (text.empty())
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

void WriteMissionContent(ProgressionContent& content, const std::vector<TestMission>& missions,
                         const std::vector<TestRewardSet>& rewardSets)
{
    // The first row names the columns and the second gives their types. The mission rows below
    // fill the same 25 columns by position, so a new column needs a cell at the same place in each
    // of them.
    engine::SheetRows rows = {{"missionId", "world", "district", "mission", "sceneName", "missionConfigName",
                               "missionType", "heroType", "wingmanType", "timeLimit", "energyCost", "suggestedPower",
                               "hardmodeSuggestedPower", "enemy1Type", "enemy1Probability", "enemy2Type",
                               "enemy2Probability", "enemy3Type", "enemy3Probability", "rewardSet", "hardmodeRewardSet",
                               "damage", "damageHard", "health", "healthHard"},
                              {"int", "int", "int", "int", "string", "string", "string", "string", "int", "int", "int",
                               "int", "int", "string", "float", "string", "float", "string", "float", "string",
                               "string", "float", "float", "float", "float"}};
    for (const TestMission& m : missions)
        rows.push_back({std::to_string(m.id), std::to_string(m.world), std::to_string(m.district),
                        std::to_string(m.mission), m.sceneName, "Map_" + std::to_string(m.id), m.missionType,
                        m.heroType, std::to_string(m.wingmanType), "0", std::to_string(m.energyCost), "300", "480",
                        m.enemy1Type, "1.0", "", "0", "", "0", m.rewardSet, m.hardmodeRewardSet, m.damage,
                        m.damageHard, m.health, m.healthHard});
    content.WriteTable("MissionsConfig", rows);

    engine::SheetRows sets = {{"id", "softMin", "softMax", "cards", "bots"}, {"string", "int", "int", "string", "string"}};
    for (const TestRewardSet& set : rewardSets)
        sets.push_back({set.id, std::to_string(set.softMin), std::to_string(set.softMax), Quoted(set.cards),
                        Quoted(set.bots)});
    content.WriteTable("RewardSets", sets);
}

nlohmann::json MissionStars(const std::vector<std::vector<int>>& stars)
{
    // Made an object explicitly, so that no stars give an empty object and not null.
    nlohmann::json data = nlohmann::json::object();
    // An entry needs three numbers, or at() throws. {1, 3, 0} becomes "1": {"normalStars": 3,
    // "hardStars": 0}; a repeated id keeps the last entry.
    for (const std::vector<int>& entry : stars)
        data[std::to_string(entry.at(0))] = {{"normalStars", entry.at(1)}, {"hardStars", entry.at(2)}};
    return {{"missionData", data}};
}

} // namespace tests
