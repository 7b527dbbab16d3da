#pragma once

#include "engine/platform/HttpResult.h"
#include "engine/platform/HttpTransfer.h"
#include "engine/platform/ICertificateHandler.h"
#include "engine/platform/IHttpClient.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tests
{

class HttpTestCertificate;

// Pumps as a frame loop would until the transfer ends; the deadline only keeps a hang from stalling the suite.
// progress, when given, gets the transfer's progress after every pump.
engine::HttpResult PumpUntilDone(engine::IHttpClient& client, const engine::HttpTransfer& transfer,
                                 std::vector<float>* progress = nullptr);

// The wording every failure to reach the server shares.
[[nodiscard]] bool SaysUnknownError(const engine::HttpResult& result);

// The certificate's DER encoding, the form a handler is shown; empty (and a test failure) when it cannot be read.
[[nodiscard]] std::vector<unsigned char> DerOf(const HttpTestCertificate& certificate);

// Points https requests at a proxy for the life of the object, as a player's environment can.
class HttpsProxyFromEnvironment final
{
public:
    explicit HttpsProxyFromEnvironment(const std::string& proxyUrl);
    ~HttpsProxyFromEnvironment();
    HttpsProxyFromEnvironment(const HttpsProxyFromEnvironment&) = delete;
    HttpsProxyFromEnvironment& operator=(const HttpsProxyFromEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

// What the game's certificate handlers were shown, kept apart from them: the client alone owns a handler.
struct HandlerJournal
{
    std::vector<std::vector<unsigned char>> certificates;
};

enum class Verdict
{
    Accept,
    Refuse,
    Throw,
};

// Answers every leaf with a fixed verdict, as the game's own handler would after its checks.
class ScriptedHandler final : public engine::ICertificateHandler
{
public:
    ScriptedHandler(Verdict verdict, std::shared_ptr<HandlerJournal> journal)
        : m_Verdict(verdict)
        , m_Journal(std::move(journal))
    {
    }

    bool ValidateCertificate(std::span<const unsigned char> certificateData) override;

private:
    Verdict m_Verdict;
    std::shared_ptr<HandlerJournal> m_Journal;
};

// A loopback listener that hands every connection to a script on its own thread, and counts the bytes it was sent.
class RawListener final
{
public:
    // The script gets the listener, the connection and a check that turns true once the listener is going away.
    using Script = std::function<void(RawListener& self, int connection, const std::function<bool()>& stopping)>;

    explicit RawListener(Script script);
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    [[nodiscard]] int Port() const { return m_Port; }
    [[nodiscard]] std::size_t BytesReceived() const { return m_Received; }

    // Reads what arrives for a moment, counting it.
    void Drain(int connection, std::chrono::milliseconds wait);

private:
    void AcceptEach();

    Script m_Script;
    int m_Socket = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping = false;
    std::atomic<std::size_t> m_Received = 0;
    std::thread m_Thread;
};

} // namespace tests
