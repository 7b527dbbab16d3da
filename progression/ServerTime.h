#pragma once

#include "core/DataAccessObject.h"
#include "progression/ServerTimeData.h"

#include <chrono>

namespace engine
{
class Time;
}

namespace zentu
{

// The server's clock: the time of the last server reply that carried it, running on with the device's real time
// since that reply arrived, so it ignores the game's time scale and the device's date setting. Owned by the account
// manager; loaded by the player-data download and again by every "creategame" reply.
class ServerTime final : public DataAccessObject<ServerTime, ServerTimeData>
{
    ENGINE_NAMED(ServerTime)

public:
    // time is the world's; it outlives the object.
    explicit ServerTime(const engine::Time& time);

    // Unix seconds with fractions: the record's time plus the real seconds since it was loaded (before the first
    // load, simply the real seconds since start-up).
    [[nodiscard]] double currentTimeStamp() const;
    [[nodiscard]] std::chrono::system_clock::time_point currentTime() const;

protected:
    void OnLoaded() override;

private:
    const engine::Time* m_Time;
    double m_RealTimeStartupOnLoad = 0.0; // real seconds since start-up at the last load
};

} // namespace zentu
