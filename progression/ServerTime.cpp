/*
 * Runs a clock from two values that belong together, the loaded record's time and the device's
 * real time at that load.
 */
#include "progression/ServerTime.h"

#include "engine/base/Log.h"
#include "engine/serial/CompositeFormat.h"
#include "engine/time/Time.h"

#include <cmath>

namespace zentu
{

ServerTime::ServerTime(const engine::Time& time)
    : m_Time(&time)
{
}

double ServerTime::currentTimeStamp() const
{
    // A record of 1000 loaded at 20 real seconds reads 1005 at 25.
    return static_cast<double>(m_RawData->time) + m_Time->RealtimeSinceStartup() - m_RealTimeStartupOnLoad;
}

std::chrono::system_clock::time_point ServerTime::currentTime() const
{
    const auto since = std::chrono::duration<double>(currentTimeStamp());
    // The cast is explicit because fractional seconds do not convert implicitly to the clock's
    // whole ticks.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

void ServerTime::OnLoaded()
{
    // The anchor moves before the announcement, so a subscriber reading the clock sees the new time.
    m_RealTimeStartupOnLoad = m_Time->RealtimeSinceStartup();
    DataAccessObject::OnLoaded();
    const engine::FormatArg arguments[] = {m_RawData->time, m_RealTimeStartupOnLoad};
    ENGINE_LOG(engine::TryFormatComposite("ServerTime: {0} real time: {1}", arguments).text);
}

} // namespace zentu
