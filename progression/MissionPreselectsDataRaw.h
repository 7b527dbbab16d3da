#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zentu
{

// The squad last used for each mission, kept on the device only (under "MissionPreselectsDataRaw"): by mission id
// (its decimal text is the JSON key), the hero ids of the leader and then of the wingmen that were set.
struct MissionPreselectsDataRaw
{
    ENGINE_NAMED(MissionPreselectsDataRaw)

    std::optional<std::map<std::int32_t, std::vector<std::string>>> missionSelects;

    static void DeclareFields(engine::FieldTable<MissionPreselectsDataRaw>& fields)
    {
        fields.Add("missionSelects", &MissionPreselectsDataRaw::missionSelects);
    }
};

} // namespace zentu
