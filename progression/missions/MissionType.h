#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// How a mission plays: moving along its path on foot or in a vehicle, or holding a spot. The mission table names
// the kind by its enumerator's name.
enum class MissionType : std::int32_t
{
    MovingForward = 0,
    MovingBackward = 1,
    DrivingBackward = 2,
    Helicopter = 3,
    StaticLow = 4,
    StaticHigh = 5,
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::MissionType>
{
    static constexpr engine::EnumName<zentu::MissionType> entries[] = {
        {zentu::MissionType::MovingForward, "MovingForward"},
        {zentu::MissionType::MovingBackward, "MovingBackward"},
        {zentu::MissionType::DrivingBackward, "DrivingBackward"},
        {zentu::MissionType::Helicopter, "Helicopter"},
        {zentu::MissionType::StaticLow, "StaticLow"},
        {zentu::MissionType::StaticHigh, "StaticHigh"},
    };
};
