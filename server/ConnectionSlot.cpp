/*
 * Keeps one connection's socket number, flags and last activity behind a mutex, so that the
 * connection's thread and the listener see them in a consistent state.
 */
#include "server/ConnectionSlot.h"

#include <sys/socket.h>

namespace zentu::server
{

ConnectionSlot::ConnectionSlot(int socket)
    : m_Socket(socket)
    , m_LastActive(Clock::now())
{
}

void ConnectionSlot::MarkActive()
{
    const std::lock_guard lock(m_Mutex);
    m_LastActive = Clock::now();
}

void ConnectionSlot::SetBusy(bool busy)
{
    const std::lock_guard lock(m_Mutex);
    m_Busy = busy;
    // Becoming idle restarts the clock, so idle time counts from the reply, not from the request.
    m_LastActive = Clock::now();
}

void ConnectionSlot::Release()
{
    const std::lock_guard lock(m_Mutex);
    m_Socket = -1;
}

std::optional<ConnectionSlot::Clock::time_point> ConnectionSlot::IdleSince() const
{
    const std::lock_guard lock(m_Mutex);
    if (m_Busy || m_Evicted || m_Socket < 0)
        return std::nullopt;
    return m_LastActive;
}

bool ConnectionSlot::Evict()
{
    const std::lock_guard lock(m_Mutex);
    // Asked again under the lock, since a request may have begun after IdleSince answered.
    if (m_Busy || m_Evicted || m_Socket < 0)
        return false;
    ::shutdown(m_Socket, SHUT_RDWR);
    m_Evicted = true;
    return true;
}

bool ConnectionSlot::IsOpen() const
{
    const std::lock_guard lock(m_Mutex);
    return !m_Evicted && m_Socket >= 0;
}

} // namespace zentu::server
