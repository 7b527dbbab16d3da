/*
 * Accepts TCP connections, plain or over TLS, and serves each on its own thread until it ends or
 * the listener stops. Start binds the socket and launches the accept loop, which hands each
 * accepted socket to a new worker thread running an HttpConnection. Between accepts the loop joins
 * workers that have finished and evicts idle connections once too many are open. The worker list
 * has no lock: the accept thread alone changes it while running, and Stop touches it only after
 * joining that thread.
 */
#include "server/HttpListener.h"

#include "server/ByteStream.h"
#include "server/ConnectionSlot.h"
#include "server/HttpConnection.h"
#include "server/RequestRouter.h"
#include "server/TlsContext.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zentu::server
{

namespace
{

// Reads errno, so call it before close or any other call that can overwrite the failed call's
// code.
std::string SystemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Derives the limit from the process's soft descriptor limit: with ReservedDescriptors plus 10
// available it gives 10, unless MaxConnectionsCap is lower. An unreadable or unlimited setting
// gives the cap.
std::size_t ConnectionLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return HttpListener::MaxConnectionsCap;
    const auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
    constexpr std::size_t Fewest = 4;
    // Tested before subtracting, because the values are unsigned and a small descriptor limit
    // would wrap round to a huge count.
    if (descriptors < HttpListener::ReservedDescriptors + Fewest)
        return Fewest;
    return std::min(descriptors - HttpListener::ReservedDescriptors, HttpListener::MaxConnectionsCap);
}

} // namespace

HttpListener::HttpListener(RequestRouter& router)
    : m_Router(router)
{
}

HttpListener::~HttpListener()
{
    Stop();
}

bool HttpListener::Start(const ListenerOptions& options, std::string& error)
{
    if (m_ListenSocket >= 0)
    {
        error = "the listener is already running";
        return false;
    }
    if (!m_Stop.Open(error))
        return false;
    // Naming either file turns TLS on, so a half-filled configuration goes to Load instead of
    // quietly serving plain HTTP.
    if (!options.tlsCertificateFile.empty() || !options.tlsKeyFile.empty())
    {
        m_Tls = TlsContext::Load(options.tlsCertificateFile, options.tlsKeyFile, error);
        if (!m_Tls)
            return false;
    }

    sockaddr_storage address{};
    socklen_t addressLength = 0;
    // A colon can only occur in an IPv6 literal. Host names are not resolved, so "localhost" is
    // refused by inet_pton below.
    const bool v6 = options.host.find(':') != std::string::npos;
    if (v6)
    {
        auto& a6 = reinterpret_cast<sockaddr_in6&>(address);
        a6.sin6_family = AF_INET6;
        a6.sin6_port = htons(static_cast<std::uint16_t>(options.port));
        if (inet_pton(AF_INET6, options.host.c_str(), &a6.sin6_addr) != 1)
        {
            error = "'" + options.host + "' is not an IPv6 address";
            return false;
        }
        addressLength = sizeof a6;
    }
    else
    {
        auto& a4 = reinterpret_cast<sockaddr_in&>(address);
        a4.sin_family = AF_INET;
        a4.sin_port = htons(static_cast<std::uint16_t>(options.port));
        if (inet_pton(AF_INET, options.host.c_str(), &a4.sin_addr) != 1)
        {
            error = "'" + options.host + "' is not an IPv4 address";
            return false;
        }
        addressLength = sizeof a4;
    }

    // Non-blocking, because a client can vanish between poll and accept4; a blocking accept would
    // then hold the loop and keep it from seeing the stop signal.
    const int listenSocket = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenSocket < 0)
    {
        error = SystemError("cannot make a socket");
        return false;
    }
    const int on = 1;
    ::setsockopt(listenSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(listenSocket, reinterpret_cast<sockaddr*>(&address), addressLength) != 0)
    {
        error = SystemError("cannot listen on " + options.host + " port " + std::to_string(options.port));
        ::close(listenSocket);
        return false;
    }
    if (::listen(listenSocket, SOMAXCONN) != 0)
    {
        error = SystemError("cannot listen on " + options.host);
        ::close(listenSocket);
        return false;
    }
    // Asks the socket for its port instead of copying the option: with port 0 the system picks a
    // free one, and that is what the router and Address must report.
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    m_Port =
        ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    m_Host = options.host;
    m_Router.SetOwnAddress(m_Host, m_Port);
    m_MaxConnections = ConnectionLimit();
    m_ListenSocket = listenSocket;
    // Started last, since the loop reads the listen socket and the connection limit without a
    // lock.
    m_AcceptThread = std::thread(&HttpListener::AcceptLoop, this);
    return true;
}

std::string HttpListener::Address() const
{
    const bool v6 = m_Host.find(':') != std::string::npos;
    // An IPv6 host needs brackets to set its colons apart from the port's: "::1" with port 8080
    // becomes "[::1]:8080".
    return (v6 ? "[" + m_Host + "]" : m_Host) + ":" + std::to_string(m_Port);
}

// Also run by the destructor. After an earlier Stop there is no thread left to join and no socket
// to close, so a repeat does no harm.
void HttpListener::Stop()
{
    m_Stop.Trigger();
    if (m_AcceptThread.joinable())
        m_AcceptThread.join();
    // Closed before the connections are waited for, so that clients still arriving are refused at once.
    if (m_ListenSocket >= 0)
    {
        ::close(m_ListenSocket);
        m_ListenSocket = -1;
    }
    for (Worker& worker : m_Workers)
        worker.thread.join();
    m_Workers.clear();
}

void HttpListener::AcceptLoop()
{
    while (!m_Stop.IsTriggered())
    {
        pollfd waits[2] = {{m_ListenSocket, POLLIN, 0}, {m_Stop.WaitDescriptor(), POLLIN, 0}};
        // The stop descriptor wakes the wait at once; the one-second time-out lets finished
        // workers be joined even when no client arrives.
        const int ready = ::poll(waits, 2, 1000);
        JoinFinished();
        if (m_Stop.IsTriggered())
            break;
        if (ready <= 0 || (waits[0].revents & POLLIN) == 0)
            continue;
        const int socket = ::accept4(m_ListenSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
        {
            // Out of descriptors: one idle connection makes room; with none to close, wait a little instead of
            // spinning on a listen socket that stays readable.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            {
                // One below the current worker count, so with 10 open connections the limit is 9
                // and one idle connection is evicted.
                const bool closed = CloseLongestIdle(m_Workers.empty() ? 0 : m_Workers.size() - 1, nullptr);
                (void)m_Stop.SleepFor(std::chrono::milliseconds(closed ? 5 : 100));
            }
            continue;
        }
        StartConnection(socket);
        (void)CloseLongestIdle(m_MaxConnections, m_Workers.empty() ? nullptr : m_Workers.back().slot.get());
    }
}

void HttpListener::StartConnection(int socket)
{
    const int on = 1;
    // Replies are small and each is written at once; waiting to coalesce them only adds latency.
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ssl_st* tls = nullptr;
    if (m_Tls)
    {
        tls = m_Tls->NewSession(socket);
        if (tls == nullptr)
        {
            ::close(socket);
            return;
        }
    }
    // Shared by the thread and its Worker entry, as is the slot, so neither depends on which side
    // lets go first.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto slot = std::make_shared<ConnectionSlot>(socket);
    try
    {
        std::thread thread([this, socket, tls, finished, slot] {
            // A write to a socket the client has closed raises SIGPIPE in the writing thread; blocked here it
            // becomes an EPIPE error (OpenSSL writes without MSG_NOSIGNAL).
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            try
            {
                ByteStream stream(socket, tls, m_Stop, slot.get());
                HttpConnection(stream, m_Router, m_Stop, slot.get()).Serve();
            }
            catch (const std::exception& failure)
            {
                std::fprintf(stderr, "zentu-server: a connection failed: %s\n", failure.what());
            }
            // Set after the stream is destroyed and also after a caught exception, so JoinFinished
            // waits only for the thread's last moments.
            finished->store(true);
        });
        m_Workers.push_back({std::move(thread), std::move(finished), std::move(slot)});
    }
    catch (const std::system_error& failure)
    {
        // No thread started, so the socket and TLS session are still owned here and must be
        // released.
        std::fprintf(stderr, "zentu-server: cannot serve a connection: %s\n", failure.what());
        if (tls != nullptr)
            SSL_free(tls);
        ::close(socket);
    }
}

// Evicts the connections idle longest until at most limit are open, and tells whether any was
// closed. The newest counts towards the total but is never chosen, so a fresh client is not
// dropped before its first request. Busy connections may keep the total above the limit.
bool HttpListener::CloseLongestIdle(std::size_t limit, const ConnectionSlot* newest)
{
    std::size_t open = 0;
    std::vector<std::pair<ConnectionSlot::Clock::time_point, ConnectionSlot*>> idle;
    for (const Worker& worker : m_Workers)
    {
        if (!worker.slot->IsOpen())
            continue;
        ++open;
        if (worker.slot.get() == newest)
            continue;
        if (const std::optional<ConnectionSlot::Clock::time_point> since = worker.slot->IdleSince())
            idle.emplace_back(*since, worker.slot.get());
    }
    if (open <= limit)
        return false;
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool closed = false;
    for (const auto& [since, slot] : idle)
    {
        if (open <= limit)
            break;
        // An eviction can be declined; the count then stays as it is and the next longest idle is
        // tried.
        if (slot->Evict())
        {
            --open;
            closed = true;
        }
    }
    return closed;
}

void HttpListener::JoinFinished()
{
    for (auto worker = m_Workers.begin(); worker != m_Workers.end();)
    {
        if (worker->finished->load())
        {
            // Joined before erasing, because destroying a std::thread that is still joinable ends
            // the process.
            worker->thread.join();
            worker = m_Workers.erase(worker);
        }
        else
            ++worker;
    }
}

} // namespace zentu::server
