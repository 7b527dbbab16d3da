/*
 * Wires a log, a router and a listener together and starts them in the constructor, which throws
 * if the log file or the listener fails. Stop ends the listener, and the destructor calls it too.
 */
#include "tests/server/support/InProcessServer.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tests
{

InProcessServer::InProcessServer(zentu::server::GameService& service, const Options& options)
    : m_Https(!options.tlsCertificateFile.empty())
{
    std::string error;
    if (!m_Log.OpenFile(m_Folder.File("server.log"), error))
        throw std::runtime_error(error);
    // Built along the chain of use: the router takes the log, the listener takes the router. The
    // members are declared in that order, so they are destroyed in reverse.
    m_Router = std::make_unique<zentu::server::RequestRouter>(service, m_Log, options.testMode, options.bundlesFolder);
    m_Listener = std::make_unique<zentu::server::HttpListener>(*m_Router);
    zentu::server::ListenerOptions listen;
    listen.tlsCertificateFile = options.tlsCertificateFile;
    listen.tlsKeyFile = options.tlsKeyFile;
    if (!m_Listener->Start(listen, error))
        throw std::runtime_error("the in-process server did not start: " + error);
}

InProcessServer::~InProcessServer()
{
    Stop();
}

std::string InProcessServer::BaseUrl() const
{
    return std::string(m_Https ? "https" : "http") + "://" + m_Listener->Address();
}

std::string InProcessServer::LogText() const
{
    // Opened afresh on each call, so it returns what has reached the file by then.
    std::ifstream file(m_Folder.File("server.log"));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void InProcessServer::Stop()
{
    m_Listener->Stop();
}

} // namespace tests
