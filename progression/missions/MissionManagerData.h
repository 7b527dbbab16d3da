#pragma once

#include "core/DataAccessObject.h"
#include "progression/missions/Mission.h"
#include "progression/missions/MissionManagerDataRaw.h"

#include <cstdint>

namespace zentu
{

// The player's stars per mission, owned by the mission manager and filled from the player data's "missions". A win
// writes its stars here in memory only; the next download replaces the record with the server's.
class MissionManagerData final : public DataAccessObject<MissionManagerData, MissionManagerDataRaw>
{
    ENGINE_NAMED(MissionManagerData)

public:
    // 0 without the map or the entry.
    [[nodiscard]] std::int32_t GetNormalStars(std::int32_t missionId) const;
    [[nodiscard]] std::int32_t GetHardStars(std::int32_t missionId) const;
    // Stores the stars of that difficulty, making the map and an entry {0, 0} when missing; the other difficulty's
    // stars stay. Nothing is sent or saved.
    void SetStars(std::int32_t missionId, std::int32_t stars, Mission::Difficulty difficulty);

private:
    [[nodiscard]] const MissionRaw* Find(std::int32_t missionId) const;
};

} // namespace zentu
