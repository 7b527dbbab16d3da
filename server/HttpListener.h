#pragma once

#include "server/StopSignal.h"

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zentu::server
{

class ConnectionSlot;
class RequestRouter;
class TlsContext;

struct ListenerOptions
{
    std::string host = "127.0.0.1"; // a loopback address: IPv4 or "::1"
    int port = 0; // 0 = an ephemeral port
    std::string tlsCertificateFile; // both empty: plain http
    std::string tlsKeyFile;
};

// Our own small HTTP/1.1 server rather than cpp-httplib: the "close" and "hang" faults must drop or stall a
// connection without a reply, which cpp-httplib cannot do. One thread accepts; each connection gets a thread of
// its own, so a hung or delayed request never holds up another client. The router outlives the listener.
//
// At most MaxConnections() connections stay open: when a new one would be one too many, or the system has no
// descriptor left for it, the connection that has waited longest on its client is closed, so that a new client is
// always served and idle sockets cannot lock it out. A connection whose request is being handled is never closed.
class HttpListener final
{
public:
    explicit HttpListener(RequestRouter& router);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds, listens and starts accepting; false with error set when the address cannot be had or the TLS files
    // cannot be read.
    [[nodiscard]] bool Start(const ListenerOptions& options, std::string& error);
    // Stops accepting, wakes every connection (idle, hanging or delayed ones are closed; a request being handled
    // finishes and its reply gets a short time to leave) and joins every thread. Safe to call twice.
    void Stop();

    [[nodiscard]] int Port() const { return m_Port; }
    // The cap on open connections: below the process's descriptor limit by room for the database, the log and the
    // listener's own, and never above MaxConnectionsCap.
    [[nodiscard]] std::size_t MaxConnections() const { return m_MaxConnections; }

    static constexpr std::size_t MaxConnectionsCap = 1000;
    // Descriptors kept for everything but connections: the database with its journal files, the log, the listening
    // socket, the stop signal, the standard streams, the system's random source.
    static constexpr std::size_t ReservedDescriptors = 64;
    // "127.0.0.1:8731", or "[::1]:8731"
    [[nodiscard]] std::string Address() const;

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
        std::shared_ptr<ConnectionSlot> slot;
    };

    void AcceptLoop();
    void StartConnection(int socket);
    void JoinFinished();
    // Closes the longest-idle connections, the newest excepted, until no more than limit are open; false when none
    // could be closed.
    bool CloseLongestIdle(std::size_t limit, const ConnectionSlot* newest);

    RequestRouter& m_Router;
    StopSignal m_Stop;
    std::unique_ptr<TlsContext> m_Tls;
    std::string m_Host;
    int m_ListenSocket = -1;
    int m_Port = 0;
    std::size_t m_MaxConnections = MaxConnectionsCap;
    std::thread m_AcceptThread;
    std::list<Worker> m_Workers; // touched by the accept thread only, and by Stop() once it has ended
};

} // namespace zentu::server
