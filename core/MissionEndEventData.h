#pragma once

#include "core/EventMessage.h"

#include <cstdint>

namespace zentu
{

// On the hub once per mission when it ends (a win, a death or a forfeit), published by the mission runtime's game
// controller after the end screen is shown and the "endgame" request has gone to the mission manager. Analytics
// copies all five values into "mission_end". The controller, when it comes, names it as its own
// (using MissionEndEventData = zentu::MissionEndEventData).
class MissionEndEventData final : public EventMessage
{
    ENGINE_TYPE(MissionEndEventData)

public:
    MissionEndEventData(float hpLeft, float missionDuration, bool won, std::int32_t abilitiesUsed,
                        float autoplaySeconds)
        : hp(hpLeft)
        , duration(missionDuration)
        , win(won)
        , abilityes(abilitiesUsed)
        , autoplayDuration(autoplaySeconds)
    {
    }

    const float hp; // the player's hit points left at the end
    const float duration; // seconds of scaled game time since the mission started
    const bool win; // true for a win only: a death and a forfeit give false
    const std::int32_t abilityes; // how many times the leader's ability was used
    const float autoplayDuration; // seconds of game time the autoplay was on, a run still going at the end included
};

} // namespace zentu
