#pragma once

#include <chrono>
#include <string>
#include <string_view>

struct ssl_st;

namespace zentu::server
{

class ConnectionSlot;
class StopSignal;

enum class StreamStatus
{
    Ok,
    Closed, // the peer closed its end
    TimedOut,
    Stopped, // the server is shutting down
    Failed,
};

// One accepted connection's bytes, plain or TLS. Every wait is bounded by a deadline, and every wait for the
// peer also ends when the server stops. Owns the socket and its TLS session and closes both when destroyed.
class ByteStream final
{
public:
    using Clock = std::chrono::steady_clock;

    // tls is null for plain http. The stop signal, and the listener's slot when given, must outlive the stream; the
    // stream tells the slot of every byte moved and releases it before it closes the socket.
    ByteStream(int socket, ssl_st* tls, const StopSignal& stop, ConnectionSlot* slot = nullptr);
    ~ByteStream();
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // The TLS handshake; plain streams are ready at once.
    [[nodiscard]] StreamStatus Handshake(Clock::time_point deadline);
    // Appends what arrives next (at least one byte when Ok).
    [[nodiscard]] StreamStatus Read(std::string& into, Clock::time_point deadline);
    // Sends every byte. It does not end at the stop signal, so that a reply under way still reaches its client;
    // the caller shortens the deadline instead.
    [[nodiscard]] StreamStatus Write(std::string_view bytes, Clock::time_point deadline);
    // Reads and discards until the peer closes, the deadline passes or the server stops.
    void Hold(Clock::time_point deadline);

    // Ends the connection after a reply: a TLS close_notify, then the socket's own close. With unreadInput, first
    // waits briefly for the peer to finish sending, so that a reply sent before unread input is not lost to a reset.
    void CloseGracefully(bool unreadInput);
    // Ends the connection without sending a byte more.
    void Drop();

private:
    enum class Direction
    {
        In,
        Out,
    };

    [[nodiscard]] StreamStatus WaitFor(Direction direction, Clock::time_point deadline, bool watchStop) const;
    [[nodiscard]] StreamStatus ReadPlain(std::string& into, Clock::time_point deadline);
    [[nodiscard]] StreamStatus ReadTls(std::string& into, Clock::time_point deadline);
    [[nodiscard]] StreamStatus WriteAll(std::string_view bytes, Clock::time_point deadline);
    void CloseSocket();

    int m_Socket = -1;
    ssl_st* m_Tls = nullptr;
    const StopSignal* m_Stop = nullptr;
    ConnectionSlot* m_Slot = nullptr;
};

} // namespace zentu::server
