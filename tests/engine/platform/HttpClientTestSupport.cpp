/*
 * Supplies the shared helpers of the HTTP client tests: a pump loop that waits for a transfer, a
 * scripted certificate handler, a temporary proxy setting and a bare TCP listener. The proxy
 * setting changes the environment of the whole process until its object is destroyed. The listener
 * accepts on one thread and runs its script on a further thread per connection, and its destructor
 * waits for them all.
 */
#include "tests/engine/platform/HttpClientTestSupport.h"

#include "engine/platform/X509Certificate.h"

#include "tests/engine/platform/HttpTestCertificate.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace tests
{

using namespace std::chrono_literals;

engine::HttpResult PumpUntilDone(engine::IHttpClient& client, const engine::HttpTransfer& transfer,
                                 std::vector<float>* progress)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The transfer is tested before each pump, so one that has already ended is neither pumped nor
    // adds a progress value.
    while (!transfer.IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        client.Pump();
        if (progress != nullptr)
            progress->push_back(transfer.Progress());
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(transfer.IsDone()) << "the transfer never ended";
    return transfer.IsDone() ? transfer.Result().Result() : engine::HttpResult::Failed("the transfer never ended");
}

bool SaysUnknownError(const engine::HttpResult& result)
{
    return result.error.find("Unknown Error") != std::string::npos;
}

std::vector<unsigned char> DerOf(const HttpTestCertificate& certificate)
{
    const std::optional<engine::X509Certificate> read = engine::X509Certificate::FromPem(certificate.CertificatePem());
    EXPECT_TRUE(read.has_value());
    return read ? read->Der() : std::vector<unsigned char>{};
}

HttpsProxyFromEnvironment::HttpsProxyFromEnvironment(const std::string& proxyUrl)
{
    // A leftover no_proxy could exempt the tested host and another variable could name a different
    // proxy, so all six are cleared first. Each value is copied into a string before unsetenv,
    // which may invalidate the pointer from getenv.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
    {
        const char* value = std::getenv(name);
        m_Saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    setenv("https_proxy", proxyUrl.c_str(), 1);
}

HttpsProxyFromEnvironment::~HttpsProxyFromEnvironment()
{
    for (const auto& [name, value] : m_Saved)
    {
        // A variable that was unset is removed again rather than set to an empty text; https_proxy
        // is in the list too, so the test's own value goes away here.
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

bool ScriptedHandler::ValidateCertificate(std::span<const unsigned char> certificateData)
{
    // Recorded before the verdict is looked at, so refusing and throwing handlers leave a trace as
    // well.
    m_Journal->certificates.emplace_back(certificateData.begin(), certificateData.end());
    if (m_Verdict == Verdict::Throw)
        throw std::runtime_error("the handler broke");
    return m_Verdict == Verdict::Accept;
}

RawListener::RawListener(Script script)
    : m_Script(std::move(script))
{
    m_Socket = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero here, which lets the system pick a free one; getsockname then tells
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_Socket >= 0 && bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        listen(m_Socket, 8) == 0 && getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_Port = ntohs(address.sin_port);
    EXPECT_GT(m_Port, 0) << "no free loopback port";
    // The thread starts last, when the socket listens and m_Port is set, and not at all if a step
    // failed.
    if (m_Port > 0)
        m_Thread = std::thread([this] { AcceptEach(); });
}

RawListener::~RawListener()
{
    // The flag goes up first so that running scripts can see it and return. The socket is closed
    // after the join, since its number could otherwise be given to another file while accept still
    // uses it.
    m_Stopping = true;
    if (m_Socket >= 0)
        shutdown(m_Socket, SHUT_RDWR); // ends the pending accept
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Socket >= 0)
        close(m_Socket);
}

void RawListener::Drain(int connection, std::chrono::milliseconds wait)
{
    pollfd ready{connection, POLLIN, 0};
    char buffer[4096];
    // The wait starts anew after each read, so a steady sender can keep this going longer than
    // wait. It ends on silence, on a closed connection or on an error.
    while (poll(&ready, 1, static_cast<int>(wait.count())) > 0)
    {
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        m_Received += static_cast<std::size_t>(got);
    }
}

void RawListener::AcceptEach()
{
    std::vector<std::thread> connections;
    for (int client = accept(m_Socket, nullptr, nullptr); client >= 0; client = accept(m_Socket, nullptr, nullptr))
    {
        connections.emplace_back([this, client] {
            m_Script(*this, client, [this] { return m_Stopping.load(); });
            close(client);
        });
    }
    // Scripts still running are waited for here, so a script that ignores its stopping check holds
    // up the listener's destructor.
    for (std::thread& connection : connections)
        connection.join();
}

} // namespace tests
