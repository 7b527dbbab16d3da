#pragma once

#include <memory>
#include <string>

struct ssl_ctx_st;
struct ssl_st;

namespace zentu::server
{

// The server's certificate and key, loaded once at start; hands out one TLS session per accepted socket.
// Owned by the listener; the sessions it makes are owned by their connections.
class TlsContext final
{
public:
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // Reads a PEM certificate (chain) and its PEM private key; null with error set when either is unreadable or
    // they do not belong together.
    [[nodiscard]] static std::unique_ptr<TlsContext> Load(const std::string& certificateFile,
                                                          const std::string& keyFile, std::string& error);

    // A server session on the socket, not yet handshaken; null when OpenSSL has none to give.
    [[nodiscard]] ssl_st* NewSession(int socket) const;

private:
    explicit TlsContext(ssl_ctx_st* context);

    ssl_ctx_st* m_Context = nullptr;
};

} // namespace zentu::server
