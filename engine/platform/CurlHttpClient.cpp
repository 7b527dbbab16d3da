#include "engine/platform/CurlHttpClient.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/base/Log.h"
#include "engine/platform/X509Certificate.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace engine
{

namespace detail
{

// The pinned certificate, the one a server's leaf must be byte for byte.
struct CurlPin
{
    std::optional<X509Certificate> certificate;
    std::string problem; // why there is no usable pin; empty when there is one
};

} // namespace detail

namespace
{

using detail::CurlPin;

CurlPin ReadPin(std::string_view pem)
{
    CurlPin pin;
    if (pem.find_first_not_of(" \t\r\n") == std::string_view::npos)
    {
        pin.problem = "the pinned certificate is empty";
        return pin;
    }
    pin.certificate = X509Certificate::FromPem(pem);
    if (!pin.certificate)
        pin.problem = "the pinned certificate is not a PEM certificate";
    return pin;
}

int PinIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// A connection's handler goes with its SSL_CTX, so it lives as long as OpenSSL could still ask about it, however
// long curl keeps the connection.
void ReleaseHandler(void* /*parent*/, void* held, CRYPTO_EX_DATA* /*data*/, int /*index*/, long /*argument*/,
                    void* /*argumentPointer*/) noexcept
{
    delete static_cast<std::shared_ptr<ICertificateHandler>*>(held);
}

int HandlerIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, &ReleaseHandler);
    return index;
}

// A handshake's first verdict on its leaf, kept on its SSL: OpenSSL may ask about the leaf more than once in one
// handshake, and the verdict is logged, or the handler asked, only once.
int VerdictIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

void* VerdictMark(bool valid)
{
    static std::array<char, 2> marks{};
    return &marks[valid ? 1 : 0];
}

std::optional<bool> KeptVerdict(SSL* ssl)
{
    void* kept = SSL_get_ex_data(ssl, VerdictIndex());
    if (kept == nullptr)
        return std::nullopt;
    return kept == VerdictMark(true);
}

void KeepVerdict(SSL* ssl, bool valid)
{
    SSL_set_ex_data(ssl, VerdictIndex(), VerdictMark(valid));
}

SSL* HandshakeOf(X509_STORE_CTX* store)
{
    return static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
}

// The chain's own errors (a self-signed leaf, no known issuer) are forgiven for a trusted leaf: the check on the
// leaf is the whole trust. A leaf that is not trusted ends the handshake before any request is written.
int Conclude(X509_STORE_CTX* store, bool valid)
{
    X509_STORE_CTX_set_error(store, valid ? X509_V_OK : X509_V_ERR_CERT_REJECTED);
    return valid ? 1 : 0;
}

// The leaf's DER encoding while the object lives; no bytes when it cannot be encoded.
class EncodedLeaf final
{
public:
    explicit EncodedLeaf(X509* leaf)
        : m_Length(leaf != nullptr ? i2d_X509(leaf, &m_Der) : 0)
    {
    }
    ~EncodedLeaf() { OPENSSL_free(m_Der); }
    EncodedLeaf(const EncodedLeaf&) = delete;
    EncodedLeaf& operator=(const EncodedLeaf&) = delete;

    [[nodiscard]] std::span<const unsigned char> Bytes() const
    {
        return m_Length > 0 ? std::span<const unsigned char>(m_Der, static_cast<std::size_t>(m_Length))
                            : std::span<const unsigned char>();
    }

private:
    unsigned char* m_Der = nullptr;
    int m_Length;
};

// Whether a handshake's leaf is trusted, given the SSL_CTX its check was installed on.
using LeafJudge = bool (*)(SSL_CTX* context, std::span<const unsigned char> leaf) noexcept;

// OpenSSL's verdict on each certificate of the chain. Only the leaf counts, and only its first verdict.
int VerifyLeaf(X509_STORE_CTX* store, LeafJudge judge) noexcept
{
    if (X509_STORE_CTX_get_error_depth(store) != 0)
        return 1;
    SSL* ssl = HandshakeOf(store);
    if (ssl == nullptr)
        return Conclude(store, false);
    if (const std::optional<bool> kept = KeptVerdict(ssl))
        return Conclude(store, *kept);
    const EncodedLeaf leaf(X509_STORE_CTX_get_current_cert(store));
    const bool valid = judge(SSL_get_SSL_CTX(ssl), leaf.Bytes());
    KeepVerdict(ssl, valid);
    return Conclude(store, valid);
}

bool MatchesPin(SSL_CTX* context, std::span<const unsigned char> leaf) noexcept
{
    const auto* pin = static_cast<const CurlPin*>(SSL_CTX_get_ex_data(context, PinIndex()));
    const bool valid = pin != nullptr && pin->certificate && std::ranges::equal(leaf, pin->certificate->Der());
    try
    {
        if (valid)
            ENGINE_LOG("Certificate is valid: True");
        else
            ENGINE_LOG_WARNING("Certificate is valid: False");
    }
    catch (...)
    {
        // Nothing may cross back into OpenSSL; the verdict stands without its log line.
    }
    return valid;
}

void LogHandlerFailure(const char* why) noexcept
{
    try
    {
        ENGINE_LOG_WARNING("#Http# the certificate handler failed (", why, "): the server is not trusted");
    }
    catch (...)
    {
        // Nothing may cross back into OpenSSL; the refusal stands without its log line.
    }
}

// The request's handler judges the leaf in place of the pin, and logs its own verdict.
bool HandlerTrusts(SSL_CTX* context, std::span<const unsigned char> leaf) noexcept
{
    const auto* handler =
        static_cast<const std::shared_ptr<ICertificateHandler>*>(SSL_CTX_get_ex_data(context, HandlerIndex()));
    if (handler == nullptr || *handler == nullptr || leaf.empty())
        return false;
    try
    {
        return (*handler)->ValidateCertificate(leaf);
    }
    catch (const std::exception& error)
    {
        LogHandlerFailure(error.what());
    }
    catch (...)
    {
        LogHandlerFailure("an unknown exception");
    }
    return false;
}

int VerifyAgainstPin(int /*preverified*/, X509_STORE_CTX* store) noexcept
{
    return VerifyLeaf(store, &MatchesPin);
}

int VerifyWithHandler(int /*preverified*/, X509_STORE_CTX* store) noexcept
{
    return VerifyLeaf(store, &HandlerTrusts);
}

CURLcode InstallPinCheck(CURL* /*easy*/, void* sslContext, void* pin) noexcept
{
    auto* context = static_cast<SSL_CTX*>(sslContext);
    if (PinIndex() < 0 || SSL_CTX_set_ex_data(context, PinIndex(), pin) != 1)
        return CURLE_SSL_CONNECT_ERROR;
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &VerifyAgainstPin);
    // A verdict holds for one handshake: a server may not present another certificate later on the same connection.
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    return CURLE_OK;
}

CURLcode InstallHandlerCheck(CURL* /*easy*/, void* sslContext, void* handler) noexcept
{
    auto* context = static_cast<SSL_CTX*>(sslContext);
    if (HandlerIndex() < 0)
        return CURLE_SSL_CONNECT_ERROR;
    auto* held = new (std::nothrow)
        std::shared_ptr<ICertificateHandler>(*static_cast<std::shared_ptr<ICertificateHandler>*>(handler));
    delete static_cast<std::shared_ptr<ICertificateHandler>*>(SSL_CTX_get_ex_data(context, HandlerIndex()));
    if (held == nullptr || SSL_CTX_set_ex_data(context, HandlerIndex(), held) != 1)
    {
        delete held;
        SSL_CTX_set_ex_data(context, HandlerIndex(), nullptr);
        return CURLE_SSL_CONNECT_ERROR;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &VerifyWithHandler);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    return CURLE_OK;
}

struct Reception
{
    std::string body;
    bool outOfMemory = false;
};

std::size_t ReceiveBody(char* data, std::size_t size, std::size_t count, void* user) noexcept
{
    auto* reception = static_cast<Reception*>(user);
    const std::size_t bytes = size * count;
    try
    {
        reception->body.append(data, bytes);
    }
    catch (...)
    {
        reception->outOfMemory = true;
        return 0; // curl ends the transfer with a write error
    }
    return bytes;
}

struct Target
{
    std::string scheme;
    std::string host;
};

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The url read by curl's own parser, so the host judged here is the host curl will connect to.
std::optional<Target> ReadTarget(const std::string& url)
{
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return std::nullopt;
    std::optional<Target> target;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK)
        target = Target{Lowercase(scheme), Lowercase(host)};
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return target;
}

// The https proxy libcurl would take from the environment for host, when there is one and it speaks TLS itself
// (https_proxy, then all_proxy, either case, unless no_proxy names the host or is "*"). Plain http and SOCKS proxies
// carry the server's own handshake and are fine.
std::optional<std::string> HttpsProxyFor(const std::string& host)
{
    const auto variable = [](const char* lower, const char* upper) -> std::string {
        const char* value = std::getenv(lower);
        if (value == nullptr || *value == '\0')
            value = std::getenv(upper);
        return value != nullptr ? std::string(value) : std::string();
    };
    std::string proxy = variable("https_proxy", "HTTPS_PROXY");
    if (proxy.empty())
        proxy = variable("all_proxy", "ALL_PROXY");
    std::string scheme = proxy.substr(0, std::min<std::size_t>(proxy.size(), 8));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "https://")
        return std::nullopt;
    const std::string exempt = variable("no_proxy", "NO_PROXY");
    std::size_t start = 0;
    while (start <= exempt.size())
    {
        const std::size_t end = std::min(exempt.find(',', start), exempt.size());
        std::string entry = exempt.substr(start, end - start);
        entry.erase(0, entry.find_first_not_of(' '));
        entry.erase(entry.find_last_not_of(' ') + 1);
        if (!entry.empty() && entry.front() == '.')
            entry.erase(0, 1);
        if (entry == "*" || (!entry.empty() && (host == entry || (host.size() > entry.size() && host.ends_with(entry) &&
                                                                  host[host.size() - entry.size() - 1] == '.'))))
            return std::nullopt;
        start = end + 1;
    }
    // A proxy's credentials stay out of the log.
    const std::size_t credentials = proxy.find('@');
    return credentials == std::string::npos ? proxy : "https://...@" + proxy.substr(credentials + 1);
}

// 127.0.0.0/8, ::1 and "localhost" (which curl itself resolves only to loopback addresses).
bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost")
        return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    {
        in6_addr address{};
        const std::string inner = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, inner.c_str(), &address) == 1 && IN6_IS_ADDR_LOOPBACK(&address);
    }
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Failures where the server could not be reached (directly or through the proxy the environment names) or
// trusted, or went away before its reply was complete.
bool IsConnectionFailure(CURLcode code)
{
    switch (code)
    {
    case CURLE_UNSUPPORTED_PROTOCOL: // something that is not an HTTP server answered (other schemes never get here)
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY: // a SOCKS proxy that hung up or refused; an http proxy's refusal arrives as CURLE_RECV_ERROR
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_HTTP2_STREAM:
    case CURLE_SSL_ISSUER_ERROR:
        return true;
    default:
        return false;
    }
}

std::string FailureText(CURLcode code, const char* errorText)
{
    const std::string general = curl_easy_strerror(code);
    std::string text = Concat("curl ", static_cast<int>(code), ": ", general);
    if (errorText[0] != '\0' && general != errorText)
        text += Concat(" - ", errorText);
    return IsConnectionFailure(code) ? Concat("Unknown Error (", text, ")")
                                     : Concat("HTTP transfer failed (", text, ")");
}

long TimeoutMilliseconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0; // no limit
    const double milliseconds = std::ceil(seconds * 1000.0);
    return milliseconds >= static_cast<double>(LONG_MAX) ? LONG_MAX : static_cast<long>(milliseconds);
}

void UpdateProgress(CURL* easy, float& progress)
{
    curl_off_t received = 0;
    curl_off_t expected = -1;
    if (curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received) != CURLE_OK ||
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) != CURLE_OK || expected <= 0)
        return;
    const double fraction = static_cast<double>(received) / static_cast<double>(expected);
    progress = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
}

} // namespace

struct CurlHttpClient::Transfer
{
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string requestBody; // curl reads it in place while the transfer runs
    Reception reception;
    std::array<char, CURL_ERROR_SIZE> errorText{};
    std::optional<HttpResult> refused; // never started; delivered at the next Pump
    TaskCompletionSource<HttpResult> completion;
    std::shared_ptr<float> progress = std::make_shared<float>(0.0f);
    // Judges the leaf of an https Post in place of the pin; curl hands its address to the TLS set-up.
    std::shared_ptr<ICertificateHandler> certificateHandler;
};

CurlHttpClient::CurlHttpClient(std::string_view pinnedCertificatePem)
    : m_Pin(std::make_unique<CurlPin>(ReadPin(pinnedCertificatePem)))
{
    // Once per process and never undone: other clients may come and go for the whole run.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (globalInit == CURLE_OK)
        m_Multi = curl_multi_init();
    if (m_Multi == nullptr)
        ENGINE_LOG_ERROR("#Http# libcurl could not be started: every request will fail");
}

CurlHttpClient::~CurlHttpClient()
{
    m_ShuttingDown = true;
    CancelAll();
    if (m_Multi != nullptr)
        curl_multi_cleanup(m_Multi);
    ERR_clear_error();
}

HttpTransfer CurlHttpClient::Post(const std::string& url, const HttpForm& fields, double timeoutSeconds,
                                  std::shared_ptr<ICertificateHandler> certificateHandler)
{
    const std::string body = EncodeForm(fields);
    return Start(url, &body, timeoutSeconds, std::move(certificateHandler));
}

HttpTransfer CurlHttpClient::Get(const std::string& url, double timeoutSeconds)
{
    return Start(url, nullptr, timeoutSeconds, nullptr);
}

HttpTransfer CurlHttpClient::Start(const std::string& url, const std::string* formBody, double timeoutSeconds,
                                   std::shared_ptr<ICertificateHandler> certificateHandler)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->id = m_NextId++;
    // Only TLS has a certificate to judge: plain http (to loopback) goes on without the handler.
    if (const std::optional<Target> target = ReadTarget(url); target && target->scheme == "https")
        transfer->certificateHandler = std::move(certificateHandler);
    HttpTransfer handle(transfer->id, transfer->completion.GetTask(), transfer->progress);
    if (m_ShuttingDown)
    {
        transfer->completion.SetResult(HttpResult::Cancelled());
        return handle;
    }
    std::string refusal = Refusal(url, transfer->certificateHandler != nullptr);
    if (refusal.empty())
        refusal = Launch(*transfer, url, formBody, timeoutSeconds);
    if (!refusal.empty())
    {
        Detach(*transfer);
        transfer->refused = HttpResult::Failed(std::move(refusal));
    }
    m_Transfers.emplace(transfer->id, std::move(transfer));
    return handle;
}

std::string CurlHttpClient::Refusal(const std::string& url, bool hasCertificateHandler)
{
    if (m_Multi == nullptr)
        return "HTTP transfer could not start: libcurl is not available";
    const std::optional<Target> target = ReadTarget(url);
    if (!target)
    {
        ENGINE_LOG_ERROR("#Http# refused \"", url, "\": not a url");
        return Concat("HTTP request refused: \"", url, "\" is not a url");
    }
    if (target->scheme == "http")
    {
        if (IsLoopbackHost(target->host))
            return {};
        ENGINE_LOG_WARNING("#Http# refused plain http to \"", target->host,
                           "\": only a loopback host may be reached without TLS");
        return Concat("Unknown Error (plain http refused: \"", target->host, "\" is not a loopback address)");
    }
    if (target->scheme == "https")
    {
        if (const std::optional<std::string> proxy =
                IsLoopbackHost(target->host) ? std::nullopt : HttpsProxyFor(target->host))
        {
            // Its handshake would be judged by the game server's check: the proxy could not be told from the server.
            ENGINE_LOG_WARNING("#Http# refused https to \"", target->host, "\" through the https proxy ", *proxy,
                               ": the server's certificate check cannot run through one");
            return Concat("Unknown Error (https refused: an https proxy is set for \"", target->host, "\")");
        }
        if (m_Pin->problem.empty() || hasCertificateHandler)
            return {};
        if (!m_PinProblemLogged)
        {
            ENGINE_LOG_ERROR("#Http# every https request is refused: ", m_Pin->problem);
            m_PinProblemLogged = true;
        }
        return Concat("Unknown Error (https refused: ", m_Pin->problem, ")");
    }
    ENGINE_LOG_ERROR("#Http# refused a request: scheme \"", target->scheme, "\" is neither http nor https");
    return Concat("HTTP request refused: scheme \"", target->scheme, "\" is neither http nor https");
}

std::string CurlHttpClient::Launch(Transfer& transfer, const std::string& url, const std::string* formBody,
                                   double timeoutSeconds)
{
    transfer.easy = curl_easy_init();
    if (transfer.easy == nullptr)
        return "HTTP transfer could not start: libcurl gave no handle";
    CURL* easy = transfer.easy;
    CURLcode code = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, transfer.errorText.data());
    set(CURLOPT_WRITEFUNCTION, static_cast<curl_write_callback>(&ReceiveBody));
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer.reception));
    set(CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(timeoutSeconds));
    // The local server is reached directly, whatever proxy the environment names.
    if (const std::optional<Target> target = ReadTarget(url); target && IsLoopbackHost(target->host))
        set(CURLOPT_PROXY, "");
    // No certificate store: the pin (or the request's handler) is the trust, and its check forgives the chain when
    // the leaf is trusted.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 0L);
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    if (transfer.certificateHandler != nullptr)
    {
        set(CURLOPT_SSL_CTX_FUNCTION, static_cast<curl_ssl_ctx_callback>(&InstallHandlerCheck));
        set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&transfer.certificateHandler));
        // Every handler sees a handshake of its own: no connection another transfer verified, no resumed session
        // (which shows no certificate), and none of its own left for others, not even multiplexed while it runs.
        set(CURLOPT_FRESH_CONNECT, 1L);
        set(CURLOPT_FORBID_REUSE, 1L);
        set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    }
    else
    {
        set(CURLOPT_SSL_CTX_FUNCTION, static_cast<curl_ssl_ctx_callback>(&InstallPinCheck));
        set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(const_cast<CurlPin*>(m_Pin.get())));
    }
    if (formBody != nullptr)
    {
        transfer.requestBody = *formBody;
        transfer.headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        // Without this curl waits for a "100 Continue" before sending a large body.
        curl_slist* withExpect = transfer.headers != nullptr ? curl_slist_append(transfer.headers, "Expect:") : nullptr;
        if (withExpect == nullptr)
            return "HTTP transfer could not start: no memory for its headers";
        transfer.headers = withExpect;
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.requestBody.size()));
        set(CURLOPT_POSTFIELDS, transfer.requestBody.c_str());
        set(CURLOPT_HTTPHEADER, transfer.headers);
    }
    else
        set(CURLOPT_HTTPGET, 1L);
    if (code != CURLE_OK)
        return Concat("HTTP transfer could not start (curl ", static_cast<int>(code), ": ", curl_easy_strerror(code),
                      ")");
    if (const CURLMcode added = curl_multi_add_handle(m_Multi, easy); added != CURLM_OK)
        return Concat("HTTP transfer could not start (curl multi ", static_cast<int>(added), ": ",
                      curl_multi_strerror(added), ")");
    return {};
}

void CurlHttpClient::Detach(Transfer& transfer)
{
    if (transfer.easy != nullptr)
    {
        curl_multi_remove_handle(m_Multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        transfer.easy = nullptr;
        ERR_clear_error();
    }
    curl_slist_free_all(transfer.headers);
    transfer.headers = nullptr;
}

void CurlHttpClient::Cancel(HttpRequestId id)
{
    auto node = m_Transfers.extract(id);
    if (node.empty())
        return;
    Detach(*node.mapped());
    node.mapped()->completion.TrySetResult(HttpResult::Cancelled());
}

void CurlHttpClient::CancelAll()
{
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers = std::move(m_Transfers);
    m_Transfers.clear();
    for (auto& [id, transfer] : transfers)
        Detach(*transfer);
    // Only now, with the client consistent again: an awaiter without a task runtime resumes inside the call.
    for (auto& [id, transfer] : transfers)
        transfer->completion.TrySetResult(HttpResult::Cancelled());
}

void CurlHttpClient::Pump()
{
    // Called every frame; most frames have nothing in flight.
    if (m_ShuttingDown || m_Transfers.empty())
        return;
    std::vector<std::pair<std::unique_ptr<Transfer>, HttpResult>> finished;
    for (auto it = m_Transfers.begin(); it != m_Transfers.end();)
    {
        if (it->second->refused)
        {
            HttpResult result = std::move(*it->second->refused);
            finished.emplace_back(std::move(it->second), std::move(result));
            it = m_Transfers.erase(it);
        }
        else
            ++it;
    }
    if (m_Multi != nullptr)
    {
        // A few rounds, none of them waiting: each goes on while the sockets already have something for it, so
        // that a connect and its request (and a reply already there) take one frame, not one frame a step.
        constexpr int MaxRounds = 4;
        int running = 0;
        for (int round = 0; round < MaxRounds; ++round)
        {
            if (const CURLMcode performed = curl_multi_perform(m_Multi, &running); performed != CURLM_OK)
            {
                ENGINE_LOG_ERROR("#Http# libcurl could not advance its transfers (", curl_multi_strerror(performed),
                                 ")");
                break;
            }
            int ready = 0;
            if (running == 0 || curl_multi_wait(m_Multi, nullptr, 0, 0, &ready) != CURLM_OK || ready == 0)
                break;
        }
        // A refused or broken handshake leaves its reasons queued on this thread; curl has read what it needs.
        ERR_clear_error();
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_Multi, &queued))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            void* owner = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
            auto* transfer = static_cast<Transfer*>(owner);
            auto node = transfer != nullptr ? m_Transfers.extract(transfer->id) : decltype(m_Transfers)::node_type{};
            if (node.empty())
                continue;
            HttpResult result;
            if (code == CURLE_OK)
            {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                result = HttpResult::Delivered(status, std::move(transfer->reception.body));
            }
            else if (transfer->reception.outOfMemory)
                result = HttpResult::Failed("HTTP transfer failed: no memory left for the reply");
            else
                result = HttpResult::Failed(FailureText(code, transfer->errorText.data()));
            Detach(*transfer);
            finished.emplace_back(std::move(node.mapped()), std::move(result));
        }
        for (auto& [id, transfer] : m_Transfers)
        {
            if (transfer->easy != nullptr)
                UpdateProgress(transfer->easy, *transfer->progress);
        }
    }
    std::sort(finished.begin(), finished.end(), [](const auto& a, const auto& b) { return a.first->id < b.first->id; });
    // Delivered last, from local state only: an awaiter resumed in place may use or even destroy the client.
    for (auto& [transfer, result] : finished)
    {
        if (result.HasReply())
            *transfer->progress = 1.0f;
        transfer->completion.TrySetResult(std::move(result));
    }
}

} // namespace engine
