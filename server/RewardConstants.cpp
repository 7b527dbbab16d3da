/*
 * Reads the reward constants from a JSON object, starting from the defaults in the struct and
 * overwriting those the file names. Integer keys are looked up in a table that pairs each name
 * with its member and minimum; the one fractional key is handled apart. The first bad key ends the
 * load with an error, so a caller gets a complete set or none.
 */
#include "server/RewardConstants.h"

#include "server/JsonFile.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string_view>

namespace zentu::server
{

std::optional<RewardConstants> RewardConstants::Load(const std::filesystem::path& path, std::string& error)
{
    const std::optional<nlohmann::ordered_json> file = ReadJsonFile(path, error);
    if (!file)
        return std::nullopt;
    if (!file->is_object())
    {
        error = path.string() + ": not a JSON object";
        return std::nullopt;
    }

    RewardConstants constants;
    struct IntKey
    {
        std::string_view name;
        int RewardConstants::*member;
        int minimum;
    };
    // The rows with a minimum of 1 are divisors: Rules::RollRewards divides by them, so a 0 let
    // through here would become an integer division by zero. A new integer constant needs a row
    // here, or its key is refused as unknown.
    const IntKey intKeys[] = {
        {"firstClearPlayerXp", &RewardConstants::firstClearPlayerXp, 0},
        {"playerXpPerMission", &RewardConstants::playerXpPerMission, 0},
        {"hardModePlayerXpFactor", &RewardConstants::hardModePlayerXpFactor, 0},
        {"replaySoftDivisor", &RewardConstants::replaySoftDivisor, 1},
        {"replayPlayerXpDivisor", &RewardConstants::replayPlayerXpDivisor, 1},
        {"lossSoftDivisor", &RewardConstants::lossSoftDivisor, 1},
        {"lossPlayerXp", &RewardConstants::lossPlayerXp, 0},
        {"districtFinaleHardOnNormalClear", &RewardConstants::districtFinaleHardOnNormalClear, 0},
        {"districtFinaleHardOnHardClear", &RewardConstants::districtFinaleHardOnHardClear, 0},
    };

    for (const auto& [key, value] : file->items())
    {
        const std::string where = path.string() + ": \"" + key + "\"";
        if (key == "replayDropChanceFactor")
        {
            if (!value.is_number() || value.get<double>() < 0.0 || value.get<double>() > 1.0)
            {
                error = where + " must be a number from 0 to 1";
                return std::nullopt;
            }
            constants.replayDropChanceFactor = value.get<double>();
            continue;
        }
        const IntKey* intKey = nullptr;
        for (const IntKey& candidate : intKeys)
        {
            if (candidate.name == key)
                intKey = &candidate;
        }
        if (!intKey)
        {
            error = where + " is not a reward constant";
            return std::nullopt;
        }
        // A value written as 2.0 is refused, since it parses as a floating-point number. The range
        // is tested in 64 bits before get<int>() narrows, so 3000000000 is an error and does not
        // wrap.
        if (!value.is_number_integer() || value.get<std::int64_t>() < intKey->minimum ||
            value.get<std::int64_t>() > std::numeric_limits<int>::max())
        {
            error = where + " must be an integer of at least " + std::to_string(intKey->minimum);
            return std::nullopt;
        }
        constants.*(intKey->member) = value.get<int>();
    }
    return constants;
}

} // namespace zentu::server
