#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <map>
#include <optional>

namespace zentu
{

// The stars of one mission in each difficulty: 0 while not finished; the game itself only ever writes 3.
struct MissionRaw
{
    ENGINE_NAMED(MissionRaw)

    std::int32_t normalStars = 0;
    std::int32_t hardStars = 0;

    static void DeclareFields(engine::FieldTable<MissionRaw>& fields)
    {
        fields.Add("normalStars", &MissionRaw::normalStars);
        fields.Add("hardStars", &MissionRaw::hardStars);
    }
};

// The player's mission progress as the server sends it, the player data's "missions": the stars of every mission
// played, by mission id (its decimal text in the JSON). A new record has no map at all, which reads as no stars.
struct MissionManagerDataRaw
{
    ENGINE_NAMED(MissionManagerDataRaw)

    std::optional<std::map<std::int32_t, MissionRaw>> missionData;

    static void DeclareFields(engine::FieldTable<MissionManagerDataRaw>& fields)
    {
        fields.Add("missionData", &MissionManagerDataRaw::missionData);
    }
};

} // namespace zentu
