#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zentu::server
{

// The constants of the reward rule, read from Server/Rewards.json; a key the file leaves out keeps the default
// written here.
struct RewardConstants
{
    int firstClearPlayerXp = 50; // player experience for mission 1
    int playerXpPerMission = 10; // added per mission id above 1
    int hardModePlayerXpFactor = 2;
    int replaySoftDivisor = 2; // >= 1
    double replayDropChanceFactor = 0.5; // in [0, 1]: a replay's chance of each card or bot, times min(value, 1)
    int replayPlayerXpDivisor = 2; // >= 1
    int lossSoftDivisor = 4; // >= 1: a loss gives softMin / this
    int lossPlayerXp = 10;
    int districtFinaleHardOnNormalClear = 5; // hard currency for the first normal clear of a district's last mission
    int districtFinaleHardOnHardClear = 10; // the same for the first hard clear

    // On failure returns null with error naming the file and the key; an unknown key is an error too, so that a
    // misspelt constant does not silently keep its default.
    [[nodiscard]] static std::optional<RewardConstants> Load(const std::filesystem::path& path, std::string& error);
};

} // namespace zentu::server
