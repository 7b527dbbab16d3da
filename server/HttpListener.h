#pragma once

#include "server/StopSignal.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zentu::server
{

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
    // "127.0.0.1:8731", or "[::1]:8731"
    [[nodiscard]] std::string Address() const;

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void AcceptLoop();
    void StartConnection(int socket);
    void JoinFinished();

    RequestRouter& m_Router;
    StopSignal m_Stop;
    std::unique_ptr<TlsContext> m_Tls;
    std::string m_Host;
    int m_ListenSocket = -1;
    int m_Port = 0;
    std::thread m_AcceptThread;
    std::list<Worker> m_Workers; // touched by the accept thread only, and by Stop() once it has ended
};

} // namespace zentu::server
