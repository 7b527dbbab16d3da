/*
 * Reads time from the standard library's steady and system clocks, or from a start instant plus a
 * sum of seconds that moves only through Advance.
 */
#include "engine/time/Clock.h"

namespace engine
{

double SystemClock::SteadySeconds() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::system_clock::time_point SystemClock::UtcNow() const
{
    return std::chrono::system_clock::now();
}

ManualClock::ManualClock(std::chrono::system_clock::time_point utcStart)
    : m_UtcStart(utcStart)
{
}

std::chrono::system_clock::time_point ManualClock::UtcNow() const
{
    using namespace std::chrono;
    // The double seconds are cast to the clock's own tick type; the exact sum stays in m_Seconds,
    // so truncation does not build up.
    return m_UtcStart + duration_cast<system_clock::duration>(duration<double>(m_Seconds));
}

void ManualClock::Advance(double seconds)
{
    // NaN fails this test too, so it cannot spoil the sum.
    if (seconds > 0.0)
        m_Seconds += seconds;
}

} // namespace engine
