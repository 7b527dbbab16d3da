#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>

namespace zentu
{

// The player's level as the server sends it (the player data's member "player").
struct PlayerLevelDataRaw
{
    ENGINE_NAMED(PlayerLevelDataRaw)

    std::int32_t level = 0; // level index from 0: the level number is level + 1
    std::int64_t levelXp = 0; // experience gathered inside the current level

    static void DeclareFields(engine::FieldTable<PlayerLevelDataRaw>& fields)
    {
        fields.Add("level", &PlayerLevelDataRaw::level);
        fields.Add("levelXp", &PlayerLevelDataRaw::levelXp);
    }
};

} // namespace zentu
