/*
 * Builds the OpenSSL server context from a certificate and key file and makes sessions from it.
 * Load does all the steps that can fail and returns an object only when each has passed, so
 * NewSession can rely on a complete context. Failure texts draw on OpenSSL's error queue, which
 * belongs to the calling thread.
 */
#include "server/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace zentu::server
{

namespace
{

std::string OpenSslErrors()
{
    std::string text;
    // Each call removes the oldest entry, so the loop joins the errors in the order they arose and
    // leaves the queue empty.
    while (const unsigned long code = ERR_get_error())
    {
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text.empty() ? std::string("no detail from OpenSSL") : text;
}

} // namespace

TlsContext::TlsContext(ssl_ctx_st* context)
    : m_Context(context)
{
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_Context);
}

std::unique_ptr<TlsContext> TlsContext::Load(const std::string& certificateFile, const std::string& keyFile,
                                             std::string& error)
{
    // Errors left by earlier calls on this thread would otherwise show up in the messages below.
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr)
    {
        error = "cannot set up TLS: " + OpenSslErrors();
        return nullptr;
    }
    // Ownership passes on before the next step, so every early return frees the context. The
    // constructor is private, which rules out make_unique.
    std::unique_ptr<TlsContext> tls(new TlsContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // A client that closes without a close_notify has still finished its request; reading that as an error would
    // only fill the log.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // The file holds the server's own certificate first, then any intermediate ones.
    if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1)
    {
        error = "cannot read the TLS certificate '" + certificateFile + "': " + OpenSslErrors();
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    {
        error = "cannot read the TLS key '" + keyFile + "': " + OpenSslErrors();
        return nullptr;
    }
    // Needs both parts loaded, so it comes last.
    if (SSL_CTX_check_private_key(context) != 1)
    {
        error = "the TLS key '" + keyFile + "' does not belong to the certificate '" + certificateFile + "'";
        return nullptr;
    }
    return tls;
}

// The caller frees the session with SSL_free. A session holds its own reference to the context.
ssl_st* TlsContext::NewSession(int socket) const
{
    SSL* session = SSL_new(m_Context);
    if (session == nullptr)
        return nullptr;
    if (SSL_set_fd(session, socket) != 1)
    {
        // Freeing the session leaves the socket open; it is still the caller's to close.
        SSL_free(session);
        return nullptr;
    }
    return session;
}

} // namespace zentu::server
