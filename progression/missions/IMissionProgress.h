#pragma once

#include "progression/missions/Mission.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zentu
{

class MissionManagerData;

using MissionList = std::vector<std::shared_ptr<Mission>>;

// What a mission reads of its manager: the other missions, the chosen difficulty and the player's stars.
class IMissionProgress
{
public:
    virtual ~IMissionProgress() = default;

    // The first mission with that id; null when none has it.
    [[nodiscard]] virtual Mission* GetMission(std::int32_t missionId) const = 0;
    // The district's missions in table order; null for a key no mission has.
    [[nodiscard]] virtual const MissionList* GetDistrictMissions(std::string_view districtKey) const = 0;
    [[nodiscard]] virtual Mission::Difficulty difficulty() const = 0;
    [[nodiscard]] virtual const MissionManagerData& data() const = 0;
};

} // namespace zentu
