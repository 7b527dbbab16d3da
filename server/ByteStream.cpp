/*
 * Moves bytes over a socket, plain or through OpenSSL. The handshake, the reads and the writes
 * share one pattern: try the call, and when it cannot go on, let WaitFor poll the socket and then
 * try again. This relies on a non-blocking socket, since a blocking call could wait past the
 * deadline. Reads and the handshake also watch the stop signal, while writes do not. Each way of
 * ending the connection goes through CloseSocket.
 */
#include "server/ByteStream.h"

#include "server/ConnectionSlot.h"
#include "server/StopSignal.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zentu::server
{

namespace
{

constexpr std::size_t ReadChunkBytes = 16 * 1024;
// How long a closing connection waits for a client that is still sending a body the server will not read.
constexpr std::chrono::milliseconds LingerTime{2000};

int MillisecondsUntil(ByteStream::Clock::time_point deadline)
{
    // A deadline that has passed gives 0, not a negative number, which poll() would take as no
    // time limit. 2500 ms left gives 1000, 300 ms gives 300.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ByteStream::Clock::now());
    // Capped so that a wait re-checks the clock now and then even when poll() is woken by nothing.
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1000));
}

} // namespace

ByteStream::ByteStream(int socket, ssl_st* tls, const StopSignal& stop, ConnectionSlot* slot)
    : m_Socket(socket)
    , m_Tls(tls)
    , m_Stop(&stop)
    , m_Slot(slot)
{
}

ByteStream::~ByteStream()
{
    CloseSocket();
}

StreamStatus ByteStream::WaitFor(Direction direction, Clock::time_point deadline, bool watchStop) const
{
    while (true)
    {
        if (watchStop && m_Stop->IsTriggered())
            return StreamStatus::Stopped;
        if (Clock::now() >= deadline)
            return StreamStatus::TimedOut;
        pollfd waits[2] = {{m_Socket, static_cast<short>(direction == Direction::In ? POLLIN : POLLOUT), 0},
                           {m_Stop->WaitDescriptor(), POLLIN, 0}};
        // The stop descriptor is polled only when it is wanted and exists. When it alone wakes
        // poll(), the socket has no events, so the loop goes round and the check at the top
        // returns Stopped. Without a descriptor the flag is still seen after about a second at
        // most.
        const nfds_t count = watchStop && m_Stop->WaitDescriptor() >= 0 ? 2 : 1;
        const int ready = ::poll(waits, count, MillisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR)
            return StreamStatus::Failed;
        if (ready > 0 && waits[0].revents != 0)
            return StreamStatus::Ok; // readable, writable, or hung up: the next call finds out which
    }
}

StreamStatus ByteStream::Handshake(Clock::time_point deadline)
{
    if (m_Tls == nullptr)
        return StreamStatus::Ok;
    while (true)
    {
        // SSL_get_error also looks at this thread's OpenSSL error queue, so an error left by an
        // earlier call would be taken for this one's.
        ERR_clear_error();
        const int result = SSL_accept(m_Tls);
        if (result == 1)
            return StreamStatus::Ok;
        const int reason = SSL_get_error(m_Tls, result);
        if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE)
            return StreamStatus::Failed;
        const StreamStatus waited =
            WaitFor(reason == SSL_ERROR_WANT_READ ? Direction::In : Direction::Out, deadline, true);
        if (waited != StreamStatus::Ok)
            return waited;
    }
}

StreamStatus ByteStream::Read(std::string& into, Clock::time_point deadline)
{
    const StreamStatus status = m_Tls == nullptr ? ReadPlain(into, deadline) : ReadTls(into, deadline);
    if (status == StreamStatus::Ok && m_Slot != nullptr)
        m_Slot->MarkActive();
    return status;
}

StreamStatus ByteStream::ReadPlain(std::string& into, Clock::time_point deadline)
{
    char chunk[ReadChunkBytes];
    while (true)
    {
        const ssize_t received = ::recv(m_Socket, chunk, sizeof chunk, 0);
        if (received > 0)
        {
            into.append(chunk, static_cast<std::size_t>(received));
            return StreamStatus::Ok;
        }
        // A result of 0 means the peer has ended its sending side. A reset is reported as Closed
        // too, since either way nothing more will come.
        if (received == 0)
            return StreamStatus::Closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == ECONNRESET ? StreamStatus::Closed : StreamStatus::Failed;
        const StreamStatus waited = WaitFor(Direction::In, deadline, true);
        if (waited != StreamStatus::Ok)
            return waited;
    }
}

StreamStatus ByteStream::ReadTls(std::string& into, Clock::time_point deadline)
{
    char chunk[ReadChunkBytes];
    while (true)
    {
        ERR_clear_error();
        const int received = SSL_read(m_Tls, chunk, sizeof chunk);
        if (received > 0)
        {
            into.append(chunk, static_cast<std::size_t>(received));
            return StreamStatus::Ok;
        }
        const int reason = SSL_get_error(m_Tls, received);
        // This is the peer's close_notify; a connection that is reset without one is reported as
        // Closed as well.
        if (reason == SSL_ERROR_ZERO_RETURN)
            return StreamStatus::Closed;
        if (reason == SSL_ERROR_SYSCALL)
            return errno == 0 || errno == ECONNRESET ? StreamStatus::Closed : StreamStatus::Failed;
        if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE)
            return StreamStatus::Failed;
        // A TLS read may have to send first, so the wait follows what OpenSSL asks for and not the
        // direction of the call.
        const StreamStatus waited =
            WaitFor(reason == SSL_ERROR_WANT_READ ? Direction::In : Direction::Out, deadline, true);
        if (waited != StreamStatus::Ok)
            return waited;
    }
}

StreamStatus ByteStream::Write(std::string_view bytes, Clock::time_point deadline)
{
    const StreamStatus status = WriteAll(bytes, deadline);
    // The slot is marked once the whole text has been sent, not after each part.
    if (status == StreamStatus::Ok && m_Slot != nullptr)
        m_Slot->MarkActive();
    return status;
}

StreamStatus ByteStream::WriteAll(std::string_view bytes, Clock::time_point deadline)
{
    while (!bytes.empty())
    {
        if (m_Tls == nullptr)
        {
            // MSG_NOSIGNAL makes a send to a closed connection fail with EPIPE instead of raising
            // SIGPIPE, which by default ends the process. A short send is normal: when 4 of 10
            // bytes go out, the loop carries on with the other 6.
            const ssize_t sent = ::send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent > 0)
            {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return errno == EPIPE || errno == ECONNRESET ? StreamStatus::Closed : StreamStatus::Failed;
            const StreamStatus waited = WaitFor(Direction::Out, deadline, false);
            if (waited != StreamStatus::Ok)
                return waited;
            continue;
        }

        ERR_clear_error();
        // SSL_write takes its length as an int, so one call is capped at 1 GiB. After a WANT
        // result bytes is unchanged, because OpenSSL expects the retry to bring the same data.
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
        const int sent = SSL_write(m_Tls, bytes.data(), chunk);
        if (sent > 0)
        {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        const int reason = SSL_get_error(m_Tls, sent);
        if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE)
            return StreamStatus::Failed;
        const StreamStatus waited =
            WaitFor(reason == SSL_ERROR_WANT_READ ? Direction::In : Direction::Out, deadline, false);
        if (waited != StreamStatus::Ok)
            return waited;
    }
    return StreamStatus::Ok;
}

void ByteStream::Hold(Clock::time_point deadline)
{
    // Cleared after each read, so a peer that keeps sending cannot make it grow.
    std::string discarded;
    while (Read(discarded, deadline) == StreamStatus::Ok)
        discarded.clear();
}

void ByteStream::CloseGracefully(bool unreadInput)
{
    if (m_Socket < 0)
        return;
    if (m_Tls != nullptr)
    {
        ERR_clear_error();
        // One call sends this side's close_notify; the peer's is not waited for.
        SSL_shutdown(m_Tls);
    }
    if (unreadInput)
    {
        ::shutdown(m_Socket, SHUT_WR);
        // The limit is set once for the whole loop, so a client that keeps sending cannot stretch
        // it past two seconds. The bytes are thrown away, so plain recv() will do even on a TLS
        // connection.
        const Clock::time_point until = Clock::now() + LingerTime;
        char chunk[ReadChunkBytes];
        while (WaitFor(Direction::In, until, true) == StreamStatus::Ok)
        {
            const ssize_t received = ::recv(m_Socket, chunk, sizeof chunk, 0);
            if (received == 0 || (received < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                break;
        }
    }
    CloseSocket();
}

void ByteStream::Drop()
{
    CloseSocket();
}

// May run more than once, as when Drop is followed by the destructor: the null and the -1 set here
// make the second call do nothing.
void ByteStream::CloseSocket()
{
    if (m_Tls != nullptr)
    {
        SSL_free(m_Tls);
        m_Tls = nullptr;
    }
    if (m_Socket >= 0)
    {
        if (m_Slot != nullptr)
            m_Slot->Release();
        ::close(m_Socket);
        m_Socket = -1;
    }
}

} // namespace zentu::server
