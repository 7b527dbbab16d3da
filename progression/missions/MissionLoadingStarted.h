#pragma once

#include "core/EventMessage.h"

#include <cstdint>

namespace zentu
{

// On the hub when a mission starts, before its "creategame" goes out: the loading overlay shows on it.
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
