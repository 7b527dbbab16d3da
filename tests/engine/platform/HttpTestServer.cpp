/*
 * Runs a cpp-httplib server on a background thread for the length of a test. The constructor
 * chosen decides between plain and TLS, Start binds a free port and waits until the server loop is
 * running, and the destructor stops that loop and joins the thread. Url gives a usable address
 * only after Start, because the port is 0 until then.
 */
#include "tests/engine/platform/HttpTestServer.h"

#include "tests/engine/platform/HttpTestCertificate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tests
{

HttpTestServer::HttpTestServer()
    : m_Server(std::make_unique<httplib::Server>())
    , m_Scheme("http")
{
}

HttpTestServer::HttpTestServer(const HttpTestCertificate& certificate)
    : m_Server(
          std::make_unique<httplib::SSLServer>(certificate.CertificatePath().c_str(), certificate.KeyPath().c_str()))
    , m_Scheme("https")
{
}

HttpTestServer::~HttpTestServer()
{
    // Without a successful bind in Start there is no thread, and so nothing to stop or join.
    if (m_Thread.joinable())
    {
        m_Server->stop();
        m_Thread.join();
    }
}

bool HttpTestServer::Start()
{
    EXPECT_TRUE(m_Server->is_valid()) << "the test server could not load its certificate";
    // Idle kept-alive connections hold the server's stop until they time out.
    m_Server->set_keep_alive_timeout(1);
    // Binding happens on the caller's thread, so the port is known before the listening thread
    // starts.
    m_Port = m_Server->bind_to_any_port("127.0.0.1");
    EXPECT_GT(m_Port, 0) << "the test server could not bind a loopback port";
    if (!m_Server->is_valid() || m_Port <= 0)
        return false;
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    // stop() is ignored until the server loop runs, so the destructor must not come before it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_Server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(m_Server->is_running()) << "the test server did not start answering";
    return m_Server->is_running();
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return m_Scheme + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

} // namespace tests
