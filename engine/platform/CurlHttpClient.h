#pragma once

#include "engine/platform/IHttpClient.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

namespace detail
{
struct CurlPin;
}

/// The real HTTP client, on libcurl's multi interface: it runs no thread of its own, every transfer advances
/// inside Pump(). An https server is trusted only when its leaf certificate is byte for byte the pinned one, checked
/// during the handshake, so a refused server never receives a request; the chain and the host name are not checked,
/// since the pin alone identifies the server (a self-signed certificate is fine). A Post with a certificate handler
/// asks the handler about the leaf instead, on a fresh HTTP/1.1 connection that is closed after it. Redirects are
/// not followed: a 3xx is delivered as a reply. Owned by the app, which pumps it once per frame.
class CurlHttpClient final : public IHttpClient
{
public:
    // pinnedCertificatePem: the game server's certificate as PEM text. When it is empty or cannot be read, every
    // https request without a certificate handler is refused (logged once); plain http to loopback still works.
    explicit CurlHttpClient(std::string_view pinnedCertificatePem);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpTransfer Post(const std::string& url, const HttpForm& fields, double timeoutSeconds,
                      std::shared_ptr<ICertificateHandler> certificateHandler) override;
    HttpTransfer Get(const std::string& url, double timeoutSeconds) override;
    void Cancel(HttpRequestId id) override;
    void CancelAll() override;
    void Pump() override;

private:
    struct Transfer;

    HttpTransfer Start(const std::string& url, const std::string* formBody, double timeoutSeconds,
                       std::shared_ptr<ICertificateHandler> certificateHandler);
    // Why the url may not be fetched, or empty when it may; logs the refusal. A certificate handler stands in for
    // the pin, so a missing pin refuses nothing then.
    [[nodiscard]] std::string Refusal(const std::string& url, bool hasCertificateHandler);
    [[nodiscard]] std::string Launch(Transfer& transfer, const std::string& url, const std::string* formBody,
                                     double timeoutSeconds);
    void Detach(Transfer& transfer);

    // Declared before the multi handle: OpenSSL callbacks of the connections it caches read the pin until the
    // handle is gone.
    std::unique_ptr<const detail::CurlPin> m_Pin;
    void* m_Multi = nullptr; // the CURLM handle; typed in the .cpp so curl's headers stay there
    std::map<HttpRequestId, std::unique_ptr<Transfer>> m_Transfers; // by id, so deliveries come oldest first
    HttpRequestId m_NextId = 1;
    bool m_PinProblemLogged = false;
    bool m_ShuttingDown = false;
};

} // namespace engine
