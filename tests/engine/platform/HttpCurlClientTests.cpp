/*
 * Runs the curl-based HTTP client against servers on this machine and checks what reaches the
 * server, what comes back and what is logged. Plain http tests cover form encoding, progress,
 * time-outs, cancelling and the rule that limits http to loopback hosts. TLS tests cover the
 * pinned certificate and the handler that can replace it for a single post. Transfers advance when
 * the test pumps the client, while server routes run on other threads, so a gate holds back
 * replies and a locked record keeps the requests seen.
 */
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/ICertificateHandler.h"

#include "tests/engine/platform/HttpClientTestSupport.h"
#include "tests/engine/platform/HttpTestCertificate.h"
#include "tests/engine/platform/HttpTestServer.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RefusingPort.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using engine::HttpResult;
using tests::DerOf;
using tests::HandlerJournal;
using tests::HttpsProxyFromEnvironment;
using tests::PumpUntilDone;
using tests::SaysUnknownError;
using tests::ScriptedHandler;
using tests::Verdict;

// Holds a server handler until the test lets it go (or a long safety limit passes).
class Gate final
{
public:
    // Returns at once if the gate is already open, and the condition also guards against spurious
    // wake-ups. After 20 seconds it gives up silently, so a test must not count on the gate
    // holding longer than that.
    void Wait()
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait_for(lock, 20s, [this] { return m_Open; });
    }
    // Opening is for good: nothing sets m_Open back, so later waits pass straight through.
    void Open()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Open = true;
        }
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
};

// What the server saw of the requests it answered.
class Seen final
{
public:
    void Add(const httplib::Request& request)
    {
        std::lock_guard lock(m_Mutex);
        m_Requests.push_back(request);
    }
    // Hands out a copy made under the lock, so the test can look through it while server threads
    // go on adding.
    [[nodiscard]] std::vector<httplib::Request> Requests() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Requests;
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<httplib::Request> m_Requests;
};

// Sets up one plain http server and one client for each test. The routes capture this fixture, so
// the order of its members matters.
class HttpCurlClient : public ::testing::Test
{
protected:
    HttpCurlClient()
    {
        // Records the whole request, so tests can compare the raw body as well as the decoded
        // parameters.
        m_Server.Routes().Post("/form", [this](const httplib::Request& request, httplib::Response& response) {
            m_Seen.Add(request);
            response.set_content("stored", "text/plain");
        });
        m_Server.Routes().Post("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content(R"({"status":500,"message":"boom","path":"/broken"})", "application/json");
        });
        // Stays silent until the gate opens, which gives tests a request that is certainly still
        // running.
        m_Server.Routes().Post("/slow", [this](const httplib::Request&, httplib::Response& response) {
            m_Gate.Wait();
            response.set_content("late", "text/plain");
        });
        m_Server.Routes().Get("/bundle", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(BundleSize, "application/octet-stream",
                                          [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              // The second half waits for the test, so a part-way progress is seen.
                                              const std::size_t half = BundleSize / 2;
                                              // With 262144 bytes in all, the call at offset 0
                                              // sends 131072 and the call at offset 131072 waits
                                              // for the gate before sending the rest. An offset
                                              // inside the first half sends just up to the middle,
                                              // so nothing beyond half leaves early.
                                              if (offset >= half)
                                                  m_Gate.Wait();
                                              const std::string bytes((offset < half ? half : BundleSize) - offset,
                                                                      'b');
                                              sink.write(bytes.data(), bytes.size());
                                              return true;
                                          });
        });
        m_Started = m_Server.Start();
    }
    // The body runs before any member is destroyed, so a route still waiting is let go before the
    // server shuts down; otherwise it could hold on for the full 20 seconds.
    ~HttpCurlClient() override { m_Gate.Open(); }

    static constexpr std::size_t BundleSize = 256 * 1024;

    tests::CapturedLog m_Log;
    Gate m_Gate;
    Seen m_Seen;
    // Declared after the gate and the record because its routes use both: members are destroyed in
    // reverse order, so the server goes first. The client below goes before the server.
    tests::HttpTestServer m_Server;
    bool m_Started = false;
    engine::CurlHttpClient m_Curl{""}; // no pin: plain http to loopback only
    engine::IHttpClient& m_Client = m_Curl; // as the game holds it
};

TEST_F(HttpCurlClient, FormFieldsArriveInListOrderAndUrlEncoded)
{
    ASSERT_TRUE(m_Started);
    // Each value tests one encoding rule: a space becomes +, the separators & and = become %26 and
    // %3D, UTF-8 is escaped byte by byte, an empty value keeps its name and =, and a real +
    // becomes %2B since the server would read a bare one as a space.
    const engine::HttpForm fields{
        {"name", "Ada Lovelace"}, {"token", "a&b=c"}, {"greeting", "\xC3\xA9t\xC3\xA9 \xE2\x98\x83"}, {"empty", ""},
        {"sum", "1+1"},
    };

    const HttpResult result = PumpUntilDone(m_Client, m_Client.Post(m_Server.Url("/form"), fields, 5.0));

    ASSERT_TRUE(result.HasReply()) << result.error;
    EXPECT_EQ(result.reply->status, 200);
    EXPECT_EQ(result.reply->body, "stored");
    EXPECT_TRUE(result.error.empty());
    const std::vector<httplib::Request> seen = m_Seen.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "name=Ada+Lovelace&token=a%26b%3Dc&greeting=%C3%A9t%C3%A9+%E2%98%83&empty=&sum=1%2B1");
    EXPECT_EQ(seen[0].get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    for (const engine::HttpField& field : fields)
    {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(seen[0].get_param_value(field.name.c_str()), field.value) << "the server decoded another value";
    }
    EXPECT_FALSE(m_Log.Contains(engine::LogLevel::Log, "a&b=c")) << "a field value reached the log";
}

TEST_F(HttpCurlClient, ErrorStatusWithBodyIsDeliveredAsReply)
{
    ASSERT_TRUE(m_Started);

    const HttpResult result = PumpUntilDone(m_Client, m_Client.Post(m_Server.Url("/broken"), {{"a", "1"}}, 5.0));

    ASSERT_TRUE(result.HasReply()) << result.error;
    EXPECT_EQ(result.reply->status, 500);
    EXPECT_EQ(result.reply->body, R"({"status":500,"message":"boom","path":"/broken"})");
    EXPECT_TRUE(result.error.empty()) << "a delivered reply carries no error";
}

TEST_F(HttpCurlClient, GetProgressRisesToOneAsTheBodyArrives)
{
    ASSERT_TRUE(m_Started);
    const engine::HttpTransfer transfer = m_Client.Get(m_Server.Url("/bundle"), 0.0);

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Pumps by hand rather than with PumpUntilDone, which would wait for an end that cannot come
    // while the gate is shut.
    while (transfer.Progress() <= 0.0f && std::chrono::steady_clock::now() < deadline)
    {
        m_Client.Pump();
        std::this_thread::sleep_for(1ms);
    }
    const float partWay = transfer.Progress();
    EXPECT_GT(partWay, 0.0f);
    // The server has sent at most 131072 of 262144 bytes, so anything over 0.5 would be invented
    // progress.
    EXPECT_LE(partWay, 0.5f) << "progress ran ahead of the bytes sent";
    EXPECT_FALSE(transfer.IsDone());

    m_Gate.Open();
    // Starts the list with the part-way value, so the sorted check also catches a drop between the
    // two halves. Equal neighbours are allowed, as many pumps bring no new bytes.
    std::vector<float> progress{partWay};
    const HttpResult result = PumpUntilDone(m_Client, transfer, &progress);

    ASSERT_TRUE(result.HasReply()) << result.error;
    EXPECT_EQ(result.reply->body.size(), BundleSize);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "progress went backwards";
    EXPECT_FLOAT_EQ(transfer.Progress(), 1.0f);
}

TEST_F(HttpCurlClient, RefusedConnectionIsWordedUnknownError)
{
    const tests::RefusingPort refusing;
    ASSERT_GT(refusing.Port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/form";

    const HttpResult result = PumpUntilDone(m_Client, m_Client.Post(url, {{"a", "1"}}, 5.0));

    EXPECT_FALSE(result.HasReply());
    EXPECT_TRUE(SaysUnknownError(result)) << result.error;
    // 7 is curl's code for a failed connection; the error must keep it next to the general
    // wording, so that causes can be told apart.
    EXPECT_NE(result.error.find("curl 7"), std::string::npos) << result.error;
}

TEST_F(HttpCurlClient, ServerSilentPastTheTimeOutIsWordedUnknownError)
{
    ASSERT_TRUE(m_Started);

    // The 1 second limit is far below the 20 seconds the gate can hold, so the client has to give
    // up first. 28 is curl's time-out code.
    const HttpResult result = PumpUntilDone(m_Client, m_Client.Post(m_Server.Url("/slow"), {{"a", "1"}}, 1.0));

    EXPECT_FALSE(result.HasReply());
    EXPECT_TRUE(SaysUnknownError(result)) << result.error;
    EXPECT_NE(result.error.find("curl 28"), std::string::npos) << result.error;
}

TEST_F(HttpCurlClient, PlainHttpReachesOnlyLoopbackHosts)
{
    const tests::RefusingPort refusing;
    ASSERT_GT(refusing.Port(), 0);
    const std::string port = std::to_string(refusing.Port());
    struct Case
    {
        const char* name;
        std::string url;
        bool refused;
    };
    const std::vector<Case> cases{
        {"Ipv4Loopback", "http://127.0.0.1:" + port + "/", false},
        {"OtherAddressOf127Block", "http://127.4.5.6:" + port + "/", false},
        {"LocalhostName", "http://localhost:" + port + "/", false},
        {"LocalhostCapitals", "HTTP://LocalHost:" + port + "/", false},
        {"Ipv6Loopback", "http://[::1]:" + port + "/", false},
        {"DocumentationAddress", "http://192.0.2.1:" + port + "/", true},
        {"PublicName", "http://example.com/", true},
        {"LoopbackAsUserName", "http://127.0.0.1@example.com/", true},
        {"LocalhostAsSubdomain", "http://localhost.example.com/", true},
        {"JustOutside127Block", "http://128.0.0.1/", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this a warning from an earlier row would satisfy the check for a later one.
        m_Log.Clear();
        const engine::HttpTransfer transfer = m_Client.Post(c.url, {{"token", "secret"}}, 30.0);
        if (c.refused)
        {
            // A single pump is enough, because the refusal is decided from the URL and needs no
            // network; the 30 second limit would hide a real connection attempt.
            m_Client.Pump();
            ASSERT_TRUE(transfer.IsDone()) << "a refused request must end at the next frame, without connecting";
        }
        const HttpResult result = PumpUntilDone(m_Client, transfer);

        EXPECT_FALSE(result.HasReply());
        EXPECT_TRUE(SaysUnknownError(result)) << result.error;
        // The comparison with c.refused works both ways: an allowed host must fail for another
        // reason and must not bring the warning.
        EXPECT_EQ(result.error.find("plain http refused") != std::string::npos, c.refused) << result.error;
        EXPECT_EQ(m_Log.ContainsWarning("refused plain http"), c.refused);
        EXPECT_FALSE(m_Log.Contains(engine::LogLevel::Warning, "secret"));
    }
}

TEST_F(HttpCurlClient, CertificateHandlerHasNoSayOverPlainHttp)
{
    ASSERT_TRUE(m_Started);
    const auto journal = std::make_shared<HandlerJournal>();
    // A refusing handler makes the point for loopback: if it were asked, the reply below could not
    // arrive.
    const auto refusing = std::make_shared<ScriptedHandler>(Verdict::Refuse, journal);

    const HttpResult loopback =
        PumpUntilDone(m_Client, m_Client.Post(m_Server.Url("/form"), {{"a", "1"}}, 5.0, refusing));
    // The address rule applies with a handler too, so passing one does not open plain http to
    // other hosts.
    const HttpResult elsewhere =
        PumpUntilDone(m_Client, m_Client.Post("http://192.0.2.1/form", {{"a", "1"}}, 5.0, refusing));

    ASSERT_TRUE(loopback.HasReply()) << loopback.error;
    EXPECT_EQ(loopback.reply->body, "stored");
    EXPECT_FALSE(elsewhere.HasReply());
    EXPECT_NE(elsewhere.error.find("plain http refused"), std::string::npos) << elsewhere.error;
    EXPECT_TRUE(journal->certificates.empty()) << "a handler was asked about a connection without TLS";
}

TEST_F(HttpCurlClient, CancelledRequestEndsAtOnceAndOthersGoOn)
{
    ASSERT_TRUE(m_Started);
    const engine::HttpTransfer slow = m_Client.Post(m_Server.Url("/slow"), {{"a", "1"}}, 30.0);
    const engine::HttpTransfer other = m_Client.Post(m_Server.Url("/form"), {{"b", "2"}}, 30.0);
    // One pump gets both requests going, so the cancel meets a request under way and not one still
    // waiting to start.
    m_Client.Pump();

    m_Client.Cancel(slow.Id());

    // Checked without another pump: Cancel itself must end the transfer and leave its result
    // ready.
    ASSERT_TRUE(slow.IsDone());
    EXPECT_TRUE(slow.Result().Result().cancelled);
    EXPECT_FALSE(slow.Result().Result().HasReply());
    const HttpResult result = PumpUntilDone(m_Client, other);
    EXPECT_TRUE(result.HasReply()) << result.error;
    m_Client.Cancel(other.Id()); // finished already: nothing changes
    EXPECT_FALSE(other.Result().Result().cancelled);
}

TEST(HttpCurlClientLifetime, DestroyingTheClientCancelsWhatIsRunning)
{
    // Declared before the server, whose route refers to it, so that it is destroyed after the
    // server.
    Gate gate;
    tests::HttpTestServer server;
    server.Routes().Post("/slow", [&gate](const httplib::Request&, httplib::Response& response) {
        gate.Wait();
        response.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    // Lives outside the block below, so its result can still be read once the client is gone.
    engine::HttpTransfer transfer;
    {
        engine::CurlHttpClient curl("");
        engine::IHttpClient& client = curl;
        transfer = client.Post(server.Url("/slow"), {{"a", "1"}}, 30.0);
        client.Pump();
    }
    // Opened after the client's end, so the request cannot have finished normally, and before the
    // server's destructor, which would otherwise meet a route still waiting.
    gate.Open();

    ASSERT_TRUE(transfer.IsDone()) << "a request outlived its client without an end";
    EXPECT_TRUE(transfer.Result().Result().cancelled);
}

TEST(HttpCurlClientProxy, ProxyThatHangsUpIsWordedUnknownError)
{
    // A proxy that has failed: it reads what each client sends first and then hangs up.
    tests::RawListener proxy([](tests::RawListener&, int connection, const std::function<bool()>&) {
        char greeting[256];
        // Returning is what hangs up: the listener closes the connection when its script ends.
        [[maybe_unused]] const ssize_t received = recv(connection, greeting, sizeof(greeting), 0);
    });
    ASSERT_GT(proxy.Port(), 0);
    // A readable pin is needed, because without one the client turns down https requests before
    // any proxy is contacted.
    const tests::HttpTestCertificate pinned("zentu-test-server");
    const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());
    struct Case
    {
        const char* name;
        std::string proxyUrl;
    };
    // The socks5h and socks4a schemes leave the name lookup to the proxy, and an http proxy is
    // given the name as well, so the made-up host is not looked up on this machine.
    const std::vector<Case> cases{
        {"Socks5", "socks5h://" + address},
        {"Socks4", "socks4a://" + address},
        {"Http", "http://" + address},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the client is built and restored after the client is gone, so one row's proxy
        // does not leak into the next.
        const HttpsProxyFromEnvironment environment(c.proxyUrl);
        engine::CurlHttpClient curl(pinned.CertificatePem());
        engine::IHttpClient& client = curl;

        const HttpResult result =
            PumpUntilDone(client, client.Post("https://game.example/0-1-0/login", {{"a", "1"}}, 5.0));

        EXPECT_FALSE(result.HasReply());
        EXPECT_TRUE(SaysUnknownError(result)) << result.error;
    }
}

// An https server whose self-signed certificate names no host of ours: only the pin can make it trusted.
class HttpCurlClientTls : public ::testing::Test
{
protected:
    HttpCurlClientTls()
    {
        m_Server.Routes().Post("/form", [this](const httplib::Request& request, httplib::Response& response) {
            m_Seen.Add(request);
            response.set_content("secure", "text/plain");
        });
        m_Started = m_Server.Start();
    }

    // Each call builds its own client, so no connection or pin from an earlier post can affect the
    // outcome.
    HttpResult PostWithPin(const std::string& pin)
    {
        engine::CurlHttpClient curl(pin);
        return Post(curl);
    }

    // The handler is moved on to the client, so the fixture keeps no reference to it; without a
    // handler the pin decides.
    HttpResult Post(engine::IHttpClient& client, std::shared_ptr<engine::ICertificateHandler> handler = nullptr)
    {
        return PumpUntilDone(client,
                             client.Post(m_Server.Url("/form"), {{"token", "secret"}}, 5.0, std::move(handler)));
    }

    // A handler only the client holds, reporting to journal.
    static std::shared_ptr<engine::ICertificateHandler> Handler(Verdict verdict,
                                                                const std::shared_ptr<HandlerJournal>& journal)
    {
        return std::make_shared<ScriptedHandler>(verdict, journal);
    }

    tests::CapturedLog m_Log;
    tests::HttpTestCertificate m_Certificate{"zentu-test-server"};
    // Carries the same name as the server's certificate, so a check that compared names alone
    // would wrongly accept it.
    tests::HttpTestCertificate m_OtherCertificate{"zentu-test-server"};
    Seen m_Seen;
    // Built from m_Certificate, which therefore has to be declared earlier.
    tests::HttpTestServer m_Server{m_Certificate};
    bool m_Started = false;
};

TEST_F(HttpCurlClientTls, PinnedSelfSignedCertificateIsTrusted)
{
    ASSERT_TRUE(m_Started);

    const HttpResult result = PostWithPin(m_Certificate.CertificatePem());

    ASSERT_TRUE(result.HasReply()) << result.error;
    EXPECT_EQ(result.reply->body, "secure");
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Certificate is valid: True"));
    EXPECT_FALSE(m_Log.ContainsWarning("Certificate is valid: False"));
}

TEST_F(HttpCurlClientTls, OtherCertificateIsRefusedBeforeTheRequestIsSent)
{
    ASSERT_TRUE(m_Started);

    const HttpResult result = PostWithPin(m_OtherCertificate.CertificatePem());

    EXPECT_FALSE(result.HasReply());
    EXPECT_TRUE(SaysUnknownError(result)) << result.error;
    EXPECT_TRUE(m_Log.ContainsWarning("Certificate is valid: False"));
    // A failed result alone would not be enough: the form holds a token, so the handshake must
    // fail before any of the request is sent.
    EXPECT_TRUE(m_Seen.Requests().empty()) << "the request reached a server that is not the pinned one";
}

TEST_F(HttpCurlClientTls, UnusablePinRefusesEveryHttpsRequestAndIsLoggedOnce)
{
    ASSERT_TRUE(m_Started);
    // The truncated text keeps the opening PEM line but loses the end of the certificate, so a
    // check for the header alone would not catch it.
    const std::vector<std::pair<const char*, std::string>> pins{
        {"Empty", ""},
        {"Garbage", "not a certificate"},
        {"TruncatedPem", m_Certificate.CertificatePem().substr(0, 80)},
    };
    for (const auto& [name, pin] : pins)
    {
        SCOPED_TRACE(name);
        // Cleared before the client is built, so the count below covers construction and both
        // posts together.
        m_Log.Clear();
        engine::CurlHttpClient client(pin);
        const HttpResult first = Post(client);
        const HttpResult second = Post(client);

        EXPECT_FALSE(first.HasReply());
        EXPECT_TRUE(SaysUnknownError(first)) << first.error;
        // The second post must fail with the same words, though nothing more is logged for it.
        EXPECT_EQ(second.error, first.error);
        EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error).size(), 1u) << "the unusable pin is logged once";
    }
    EXPECT_TRUE(m_Seen.Requests().empty()) << "a request went out without a usable pin";
}

TEST_F(HttpCurlClientTls, HandlerThatAcceptsIsShownTheServersCertificateAndTakesThePinsPlace)
{
    ASSERT_TRUE(m_Started);
    engine::CurlHttpClient client(m_OtherCertificate.CertificatePem()); // this pin alone would refuse the server
    const auto journal = std::make_shared<HandlerJournal>();

    const HttpResult result = Post(client, Handler(Verdict::Accept, journal));

    ASSERT_TRUE(result.HasReply()) << result.error;
    EXPECT_EQ(result.reply->body, "secure");
    ASSERT_EQ(journal->certificates.size(), 1u) << "the handler is asked once per handshake";
    EXPECT_EQ(journal->certificates[0], DerOf(m_Certificate)) << "the handler was not shown the server's leaf as DER";
    // The pin's check writes this line with either result, so its absence at both levels shows
    // that the pin was not consulted.
    EXPECT_FALSE(m_Log.Contains(engine::LogLevel::Log, "Certificate is valid"));
    EXPECT_FALSE(m_Log.ContainsWarning("Certificate is valid")) << "the handler's verdict was logged by the client";
}

TEST_F(HttpCurlClientTls, HandlerThatRefusesOrThrowsStopsTheRequestBeforeItIsSent)
{
    ASSERT_TRUE(m_Started);
    engine::CurlHttpClient client(m_Certificate.CertificatePem()); // this pin alone would trust the server
    // Both verdicts must end in the same kind of failure. An exception counts as a refusal and
    // must not escape from Pump into the test.
    for (const auto& [name, verdict] : {std::pair{"Refuses", Verdict::Refuse}, std::pair{"Throws", Verdict::Throw}})
    {
        SCOPED_TRACE(name);
        m_Log.Clear();
        const auto journal = std::make_shared<HandlerJournal>();

        const HttpResult result = Post(client, Handler(verdict, journal));

        EXPECT_FALSE(result.HasReply());
        EXPECT_TRUE(SaysUnknownError(result)) << result.error;
        // Exactly one entry shows that the handler was asked and that the client did not try again
        // after the refusal.
        EXPECT_EQ(journal->certificates.size(), 1u);
        // The exception's text is logged as a warning, and a plain refusal must not produce that
        // warning.
        EXPECT_EQ(m_Log.ContainsWarning("the certificate handler failed (the handler broke)"),
                  verdict == Verdict::Throw);
    }
    EXPECT_TRUE(m_Seen.Requests().empty()) << "the request reached a server its handler refused";
}

// A kept-alive connection skips the handshake, and with it the certificate check. Posting with a
// handler, then with the pin, then with another handler shows that no post rides on a check made
// by someone else.
TEST_F(HttpCurlClientTls, EveryPostWithAHandlerHasAHandshakeOfItsOwn)
{
    ASSERT_TRUE(m_Started);
    engine::CurlHttpClient client(m_Certificate.CertificatePem());
    const auto first = std::make_shared<HandlerJournal>();
    const auto second = std::make_shared<HandlerJournal>();

    const HttpResult firstResult = Post(client, Handler(Verdict::Accept, first));
    // Drops what the first post logged, so the line looked for below can come from the pinned post
    // alone.
    m_Log.Clear();
    // The only connection left is the one the first handler verified; the pin must see a handshake of its own.
    const HttpResult pinnedResult = Post(client);
    // Stored before the next post adds to the log, but asserted later, once all three replies are
    // known to have arrived.
    const bool pinnedHandshake = m_Log.Contains(engine::LogLevel::Log, "Certificate is valid: True");
    // The pinned post leaves a verified connection that the second handler must not take.
    const HttpResult secondResult = Post(client, Handler(Verdict::Accept, second));

    for (const HttpResult* result : {&firstResult, &pinnedResult, &secondResult})
        ASSERT_TRUE(result->HasReply()) << result->error;
    EXPECT_EQ(first->certificates.size(), 1u);
    EXPECT_TRUE(pinnedHandshake) << "a connection a handler verified was used again";
    EXPECT_EQ(second->certificates.size(), 1u) << "the second handler's post reused a verified connection";
    const std::vector<httplib::Request> seen = m_Seen.Requests();
    ASSERT_EQ(seen.size(), 3u);
    // The remote port is the client's end of the connection, so a different port from one request
    // to the next confirms from the server's side that a new connection was made.
    EXPECT_NE(seen[1].remote_port, seen[0].remote_port);
    EXPECT_NE(seen[2].remote_port, seen[1].remote_port);
}

TEST_F(HttpCurlClientTls, HandlerTrustsTheServerWhenTheClientHasNoUsablePin)
{
    ASSERT_TRUE(m_Started);
    for (const auto& [name, pin] : {std::pair{"Empty", ""}, std::pair{"Garbage", "not a certificate"}})
    {
        SCOPED_TRACE(name);
        m_Log.Clear();
        // The same client serves both posts, the one with a handler first, so its success must not
        // carry over to the post that has to rely on the pin.
        engine::CurlHttpClient client(pin);
        const auto journal = std::make_shared<HandlerJournal>();

        const HttpResult withHandler = Post(client, Handler(Verdict::Accept, journal));
        const HttpResult withoutHandler = Post(client);

        ASSERT_TRUE(withHandler.HasReply()) << withHandler.error;
        EXPECT_EQ(withHandler.reply->body, "secure");
        EXPECT_FALSE(withoutHandler.HasReply()) << "the missing pin no longer refuses a post without a handler";
        EXPECT_TRUE(SaysUnknownError(withoutHandler)) << withoutHandler.error;
    }
}

} // namespace
