/*
 * Runs the curl client against loopback servers that present unfamiliar certificates, stall in the
 * handshake, answer with something other than HTTP or change certificate on an open connection. A
 * test starts its server, posts, pumps until the transfer ends and then looks at the result. Trust
 * comes either from a certificate pinned when the client is made or from a handler passed with the
 * request. Scripted handlers note the certificates they were shown in a shared journal, which lets
 * a test tell a refusal by the handler from a connection on which it was not asked.
 */
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/ICertificateHandler.h"

#include "tests/engine/platform/HttpClientTestSupport.h"
#include "tests/engine/platform/HttpTestCertificate.h"
#include "tests/engine/platform/HttpTestServer.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using engine::HttpResult;
using tests::DerOf;
using tests::HttpsProxyFromEnvironment;
using tests::PumpUntilDone;
using tests::RawListener;
using tests::SaysUnknownError;
using tests::ScriptedHandler;
using tests::Verdict;

TEST(HttpHardeningProxy, HandlerIsNotAskedAboutAnHttpsProxysCertificate)
{
    const tests::HttpTestCertificate proxyCertificate("zentu-test-proxy");
    tests::HttpTestServer proxy(proxyCertificate);
    ASSERT_TRUE(proxy.Start());
    // Set up before the client is made and kept until the test ends, so the whole request runs
    // with the proxy in place.
    const HttpsProxyFromEnvironment environment(proxy.Url(""));
    engine::CurlHttpClient client("");
    const auto journal = std::make_shared<tests::HandlerJournal>();

    const HttpResult result =
        PumpUntilDone(client, client.Post("https://game.example/0-1-0/login", {{"token", "secret"}}, 5.0,
                                          std::make_shared<ScriptedHandler>(Verdict::Accept, journal)));

    EXPECT_FALSE(result.HasReply());
    EXPECT_TRUE(SaysUnknownError(result)) << result.error;
    // The handler accepts whatever it is shown, so being asked about the proxy would both let the
    // connection through and leave the proxy's certificate in the journal. Counting that one
    // certificate keeps the check to the proxy.
    EXPECT_EQ(std::count(journal->certificates.begin(), journal->certificates.end(), DerOf(proxyCertificate)), 0)
        << "the game server's handler judged the proxy";
}

// An https server whose self-signed certificate names no host of ours.
class HttpHardeningTls : public ::testing::Test
{
protected:
    // The outcome of Start is stored because a fatal gtest assertion cannot be used in a
    // constructor; each test asserts m_Started before it sends anything.
    HttpHardeningTls()
    {
        m_Server.Routes().Post("/form", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("secure", "text/plain");
        });
        m_Started = m_Server.Start();
    }

    // Must stay above m_Server, which is built from it. Members are destroyed in reverse order, so
    // the server also stops before the certificate's files are removed.
    tests::HttpTestCertificate m_Certificate{"zentu-test-server"};
    // Has the same common name as the server's certificate but its own key, so a check by name
    // alone could not tell the two apart.
    tests::HttpTestCertificate m_OtherCertificate{"zentu-test-server"};
    tests::HttpTestServer m_Server{m_Certificate};
    bool m_Started = false;
};

// OpenSSL expects the thread's error queue to be empty before a TLS read or write, since leftover
// entries can make a later, unrelated operation look failed. A refused handshake therefore has to
// take its own errors away.
TEST_F(HttpHardeningTls, RefusedHandshakeLeavesNoQueuedOpenSslErrors)
{
    ASSERT_TRUE(m_Started);
    struct Case
    {
        const char* name;
        std::string pin;
        bool handler;
    };
    // One case for each way to refuse: a pin that does not match, with no handler, and a handler
    // that says no, with no pin.
    const std::vector<Case> cases{
        {"PinOfAnotherServer", m_OtherCertificate.CertificatePem(), false},
        {"HandlerRefuses", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The queue belongs to the thread, so entries left by making the certificates or by the
        // previous case would be blamed on this one.
        ERR_clear_error();
        engine::CurlHttpClient client(c.pin);
        const auto journal = std::make_shared<tests::HandlerJournal>();
        std::shared_ptr<engine::ICertificateHandler> handler;
        if (c.handler)
            handler = std::make_shared<ScriptedHandler>(Verdict::Refuse, journal);

        const HttpResult result = PumpUntilDone(client, client.Post(m_Server.Url("/form"), {{"a", "1"}}, 5.0, handler));

        EXPECT_FALSE(result.HasReply());
        std::array<char, 256> queued{};
        // Peeking does not remove the entry, so the text made here and the check below look at the
        // same error. An empty queue gives 0.
        ERR_error_string_n(ERR_peek_error(), queued.data(), queued.size());
        EXPECT_EQ(ERR_peek_error(), 0ul) << "the refusal left its reasons queued: " << queued.data();
    }
}

TEST_F(HttpHardeningTls, ConcurrentPostsAreEachJudgedByTheirOwnHandler)
{
    ASSERT_TRUE(m_Started);
    engine::CurlHttpClient client("");
    const auto accepting = std::make_shared<tests::HandlerJournal>();
    const auto refusing = std::make_shared<tests::HandlerJournal>();

    const engine::HttpTransfer first = client.Post(m_Server.Url("/form"), {{"a", "1"}}, 5.0,
                                                   std::make_shared<ScriptedHandler>(Verdict::Accept, accepting));
    // The refused request sits between two accepted ones to the same address, so a verdict
    // borrowed from a neighbour would show up as a reply here.
    const engine::HttpTransfer second = client.Post(m_Server.Url("/form"), {{"a", "2"}}, 5.0,
                                                    std::make_shared<ScriptedHandler>(Verdict::Refuse, refusing));
    const engine::HttpTransfer third = client.Post(m_Server.Url("/form"), {{"a", "3"}}, 5.0,
                                                   std::make_shared<ScriptedHandler>(Verdict::Accept, accepting));
    const HttpResult firstResult = PumpUntilDone(client, first);
    const HttpResult secondResult = PumpUntilDone(client, second);
    const HttpResult thirdResult = PumpUntilDone(client, third);

    EXPECT_TRUE(firstResult.HasReply()) << firstResult.error;
    EXPECT_FALSE(secondResult.HasReply());
    EXPECT_TRUE(thirdResult.HasReply()) << thirdResult.error;
    // The first and third requests share this journal and each must be judged once. A count of 1
    // would mean that one of them got through on the other's check.
    EXPECT_EQ(accepting->certificates.size(), 2u);
    EXPECT_EQ(refusing->certificates.size(), 1u);
}

// A server that takes the connection and the client's first bytes, then says nothing until the test ends: a
// handshake that never completes.
TEST(HttpHardeningLifetime, HandlerIsReleasedHoweverItsTransferEnds)
{
    // Reads in short slices so that the loop looks at stopping() often and the listener can end
    // soon after it is told to.
    RawListener listener([](RawListener& self, int connection, const std::function<bool()>& stopping) {
        while (!stopping())
            self.Drain(connection, 20ms);
    });
    ASSERT_GT(listener.Port(), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(listener.Port()) + "/form";
    enum class Ending
    {
        Cancel,
        CancelAll,
        Timeout,
        DestroyClient,
    };
    for (const auto& [name, ending] :
         {std::pair{"Cancel", Ending::Cancel}, std::pair{"CancelAll", Ending::CancelAll},
          std::pair{"Timeout", Ending::Timeout}, std::pair{"DestroyClient", Ending::DestroyClient}})
    {
        SCOPED_TRACE(name);
        auto client = std::make_unique<engine::CurlHttpClient>("");
        const auto journal = std::make_shared<tests::HandlerJournal>();
        auto handler = std::make_shared<ScriptedHandler>(Verdict::Accept, journal);
        // Watches the handler without owning it. The test's own reference is moved into Post
        // below; if it were kept, the pointer could not expire.
        const std::weak_ptr<ScriptedHandler> watched = handler;
        // One listener serves all four endings and its byte count keeps growing, so each round
        // compares with the count at its own start.
        const std::size_t before = listener.BytesReceived();
        // Only the Timeout case gets a short limit. The 30 seconds of the others exceed the 10
        // second wait below, so their transfers cannot time out before the intended ending is
        // applied.
        const engine::HttpTransfer transfer =
            client->Post(url, {{"a", "1"}}, ending == Ending::Timeout ? 0.5 : 30.0, std::move(handler));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Pumps until the client's first handshake bytes arrive, so that the ending hits a
        // transfer already under way and not one that is merely queued.
        while (listener.BytesReceived() == before && std::chrono::steady_clock::now() < deadline)
        {
            client->Pump();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GT(listener.BytesReceived(), before) << "the handshake never started";
        switch (ending)
        {
        case Ending::Cancel:
            client->Cancel(transfer.Id());
            break;
        case Ending::CancelAll:
            client->CancelAll();
            break;
        case Ending::Timeout:
            PumpUntilDone(*client, transfer);
            break;
        case Ending::DestroyClient:
            client.reset();
            break;
        }

        // The transfer is asked after the client may have been destroyed, so its state must not
        // depend on the client being alive.
        ASSERT_TRUE(transfer.IsDone());
        EXPECT_TRUE(watched.expired()) << "the handler outlived its transfer";
        // The server sent no certificate, so there was nothing to ask the handler about, even
        // though it would have accepted.
        EXPECT_TRUE(journal->certificates.empty());
    }
}

// Replies that are not HTTP at all: the server that answered is not one the game can talk to.
TEST(HttpHardeningErrors, ServerThatDoesNotSpeakHttpIsWordedUnknownError)
{
    struct Case
    {
        const char* name;
        std::string reply;
    };
    const std::vector<Case> cases{
        {"OtherProtocolsGreeting", "SSH-2.0-OpenSSH_9.2\r\n"},
        {"Garbage", "hello there\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RawListener listener([&c](RawListener& self, int connection, const std::function<bool()>&) {
            self.Drain(connection, 100ms);
            // MSG_NOSIGNAL turns a connection the client has already closed into a failed send;
            // without it the signal would end the whole test process.
            [[maybe_unused]] const ssize_t sent = send(connection, c.reply.data(), c.reply.size(), MSG_NOSIGNAL);
        });
        engine::CurlHttpClient curl("");
        engine::IHttpClient& client = curl;

        const HttpResult result = PumpUntilDone(
            client, client.Post("http://127.0.0.1:" + std::to_string(listener.Port()) + "/form", {{"a", "1"}}, 5.0));

        // HTTP/0.9 replies were a bare body without a status line, so a client that still allowed
        // them could take these bytes for an answer.
        EXPECT_FALSE(result.HasReply());
        EXPECT_TRUE(SaysUnknownError(result)) << result.error;
    }
}

// A TLS 1.2 server that takes one request with the first certificate, then renegotiates presenting the second one
// and answers: a server that changes who it is after the check.
class RenegotiatingServer final
{
public:
    // The listener's callback keeps references to both certificates and to this object, so the
    // certificates must outlive the server.
    RenegotiatingServer(const tests::HttpTestCertificate& first, const tests::HttpTestCertificate& second)
        : m_Listener([this, &first, &second](RawListener&, int connection, const std::function<bool()>&) {
            Serve(connection, first, second);
        })
    {
    }

    [[nodiscard]] std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_Listener.Port()) + "/form"; }
    // The second handshake, with the second certificate, completed before the reply was written.
    [[nodiscard]] bool Switched() const { return m_Switched; }

private:
    // Handles one connection on the listener's thread: handshake with the first certificate, read
    // the request, renegotiate with the second, reply. A failed setup leaves ssl null and falls
    // through to the cleanup, where OpenSSL's free functions accept null.
    void Serve(int connection, const tests::HttpTestCertificate& first, const tests::HttpTestCertificate& second)
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        SSL* ssl = nullptr;
        // The version is capped because TLS 1.3 has no renegotiation, and without it the
        // certificate could not change on an open connection.
        if (context != nullptr && SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) == 1 &&
            SSL_CTX_use_certificate_file(context, first.CertificatePath().c_str(), SSL_FILETYPE_PEM) == 1 &&
            SSL_CTX_use_PrivateKey_file(context, first.KeyPath().c_str(), SSL_FILETYPE_PEM) == 1)
            ssl = SSL_new(context);
        if (ssl != nullptr && SSL_set_fd(ssl, connection) == 1 && SSL_accept(ssl) == 1)
        {
            std::string request;
            char buffer[4096];
            // Waits for the blank line that ends the request headers, so the switch comes after
            // the client has accepted the first certificate and begun to send.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const int got = SSL_read(ssl, buffer, sizeof(buffer));
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            // Changes the certificate of this connection only; the context keeps the first. On a
            // server SSL_renegotiate just schedules the handshake and SSL_do_handshake sends the
            // request for it, so success here does not yet mean that the client took part.
            if (SSL_use_certificate_file(ssl, second.CertificatePath().c_str(), SSL_FILETYPE_PEM) == 1 &&
                SSL_use_PrivateKey_file(ssl, second.KeyPath().c_str(), SSL_FILETYPE_PEM) == 1 &&
                SSL_renegotiate(ssl) == 1 && SSL_do_handshake(ssl) == 1)
            {
                // The client's new handshake is taken in while waiting for data it will never send.
                const timeval wait{0, 100000};
                // Limits each receive to 100000 microseconds, a tenth of a second. With 20 tries,
                // a client that stays silent holds the server for about two seconds and not
                // forever.
                setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
                for (int tries = 0; tries < 20 && SSL_renegotiate_pending(ssl) == 1; ++tries)
                {
                    // A receive that timed out shows as WANT_READ and is tried again; another
                    // error, such as a closed connection, ends the wait.
                    if (SSL_read(ssl, buffer, sizeof(buffer)) <= 0 && SSL_get_error(ssl, -1) != SSL_ERROR_WANT_READ)
                        break;
                }
                // Stays false when the tries run out or the client refuses. The reply is still
                // sent in that case, and the test then permits the client to take it.
                m_Switched = SSL_renegotiate_pending(ssl) == 0;
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure";
            SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        SSL_CTX_free(context);
        ERR_clear_error();
    }

    // Written on the listener's thread and read by the test, hence atomic.
    std::atomic<bool> m_Switched = false;
    RawListener m_Listener; // last: its thread uses the members above
};

// Accepts exactly one certificate, as the game's handler does with its pin.
class PinningHandler final : public engine::ICertificateHandler
{
public:
    explicit PinningHandler(std::vector<unsigned char> pinned)
        : m_Pinned(std::move(pinned))
    {
    }

    bool ValidateCertificate(std::span<const unsigned char> certificateData) override
    {
        // The form of std::equal with four iterators also compares lengths, so a certificate that
        // is only a prefix of the pinned one does not match.
        return std::equal(certificateData.begin(), certificateData.end(), m_Pinned.begin(), m_Pinned.end());
    }

private:
    std::vector<unsigned char> m_Pinned;
};

TEST(HttpHardeningRenegotiation, CertificateOfALaterHandshakeIsNotTrustedOnTheFirstOnesVerdict)
{
    const tests::HttpTestCertificate trusted("zentu-test-server");
    const tests::HttpTestCertificate other("zentu-test-server");
    // Runs once with the certificate pinned in the client and once with an empty pin and a
    // handler, since each is a separate way to reach a verdict.
    for (const bool withHandler : {false, true})
    {
        SCOPED_TRACE(withHandler ? "Handler" : "Pin");
        const RenegotiatingServer server(trusted, other);
        engine::CurlHttpClient curl(withHandler ? "" : trusted.CertificatePem());
        engine::IHttpClient& client = curl;
        std::shared_ptr<engine::ICertificateHandler> handler;
        if (withHandler)
            handler = std::make_shared<PinningHandler>(DerOf(trusted));

        const HttpResult result = PumpUntilDone(client, client.Post(server.Url(), {{"a", "1"}}, 5.0, handler));

        // Either half alone is acceptable: a reply without a switch came from the server that was
        // checked, and a switch without a reply means the client gave up. Only both together fail.
        EXPECT_FALSE(result.HasReply() && server.Switched())
            << "a reply was taken from a server that had switched to a certificate nobody checked";
    }
}

} // namespace
