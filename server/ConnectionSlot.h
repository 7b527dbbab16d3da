#pragma once

#include <chrono>
#include <mutex>
#include <optional>

namespace zentu::server
{

// The listener's view of one open connection, shared with the connection's thread: since when it has been waiting
// on its client, whether a request of it is being handled, and a way for the listener to close it early when it
// needs the place. Closing early shuts the socket down (every wait on it ends at once, and the connection's thread
// closes it); the stream releases the slot before it closes the socket, so the listener never touches a socket
// number the system may already have given to another connection.
class ConnectionSlot final
{
public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionSlot(int socket);

    // The connection's thread: bytes came from or went to the client.
    void MarkActive();
    // The connection's thread: a request is being handled (true) or its reply has gone (false). A busy connection
    // is never closed early.
    void SetBusy(bool busy);
    // The stream, right before it closes the socket.
    void Release();

    // The listener: when the connection last made progress; none while it is busy, after it was released or
    // evicted.
    [[nodiscard]] std::optional<Clock::time_point> IdleSince() const;
    // The listener: shuts an idle connection down; false when it is busy, released or evicted already.
    bool Evict();
    // The listener: true until it was released or evicted; such a connection holds its place.
    [[nodiscard]] bool IsOpen() const;

private:
    mutable std::mutex m_Mutex;
    int m_Socket; // -1 once released
    bool m_Busy = false;
    bool m_Evicted = false;
    Clock::time_point m_LastActive;
};

} // namespace zentu::server
