#pragma once

#include "server/HttpListener.h"
#include "server/RequestLog.h"
#include "server/RequestRouter.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

namespace zentu::server
{
class GameService;
}

namespace tests
{

// The transport running inside the test process on an ephemeral loopback port, in front of any game service
// (usually the fake), logging to a file of its own.
class InProcessServer final
{
public:
    struct Options
    {
        bool testMode = true;
        std::string tlsCertificateFile;
        std::string tlsKeyFile;
        std::string bundlesFolder; // served at /bundles/; empty for none
    };

    // Throws std::runtime_error when the listener cannot start. The service outlives the server.
    InProcessServer(zentu::server::GameService& service, const Options& options);
    ~InProcessServer();

    // "http://127.0.0.1:<port>", or https with a certificate
    [[nodiscard]] std::string BaseUrl() const;
    [[nodiscard]] int Port() const { return m_Listener->Port(); }
    // Everything logged so far.
    [[nodiscard]] std::string LogText() const;
    void Stop();

private:
    TempDir m_Folder;
    bool m_Https = false;
    zentu::server::RequestLog m_Log{false};
    std::unique_ptr<zentu::server::RequestRouter> m_Router;
    std::unique_ptr<zentu::server::HttpListener> m_Listener;
};

} // namespace tests
