/*
 * Lets one thread stop many by way of a flag and a pipe. Trigger sets the flag and then writes a
 * byte, so a thread woken by the pipe already finds the flag set.
 */
#include "server/StopSignal.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zentu::server
{

StopSignal::~StopSignal()
{
    if (m_ReadEnd >= 0)
        ::close(m_ReadEnd);
    if (m_WriteEnd >= 0)
        ::close(m_WriteEnd);
}

bool StopSignal::Open(std::string& error)
{
    int ends[2] = {-1, -1};
    // Being non-blocking, the write in Trigger can never hang.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        error = std::string("cannot make the stop pipe: ") + std::strerror(errno);
        return false;
    }
    m_ReadEnd = ends[0];
    m_WriteEnd = ends[1];
    return true;
}

void StopSignal::Trigger()
{
    // The exchange lets the first call alone write; without a pipe the flag is still set.
    if (m_Triggered.exchange(true) || m_WriteEnd < 0)
        return;
    // The byte is never read back, so the read end stays readable for every later poll().
    const char byte = 1;
    while (::write(m_WriteEnd, &byte, 1) < 0 && errno == EINTR)
    {
    }
}

bool StopSignal::SleepFor(std::chrono::milliseconds duration) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + duration;
    while (!IsTriggered())
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return true;
        pollfd wait{m_ReadEnd, POLLIN, 0};
        // The cap keeps the value within int and has the flag looked at again at least about once
        // a second, which is what ends the sleep when there is no pipe.
        const int timeoutMs = static_cast<int>(std::min<std::int64_t>(left.count(), 1000));
        if (m_ReadEnd < 0)
            ::poll(nullptr, 0, timeoutMs);
        else
            ::poll(&wait, 1, timeoutMs);
    }
    return false;
}

} // namespace zentu::server
