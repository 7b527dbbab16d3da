#pragma once

#include "core/EventMessage.h"

#include <cstdint>

namespace zentu
{

// On the hub when a mission starts, before its "creategame" goes out: the system menu's loading overlay shows on it,
// titled with the mission's number.
class MissionLoadingStarted final : public EventMessage
{
    ENGINE_TYPE(MissionLoadingStarted)

public:
    explicit MissionLoadingStarted(std::int32_t number)
        : missionNumber(number)
    {
    }

    const std::int32_t missionNumber; // the mission's number inside its district
};

} // namespace zentu
