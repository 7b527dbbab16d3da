#include "engine/platform/X509Certificate.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>
#include <string_view>
#include <utility>

namespace engine
{

namespace
{

struct BioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};

struct CertificateFree
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};

using CertificatePointer = std::unique_ptr<X509, CertificateFree>;

} // namespace

X509Certificate::X509Certificate(std::vector<unsigned char> der)
    : m_Der(std::move(der))
{
}

std::optional<X509Certificate> X509Certificate::FromPem(std::string_view pemText)
{
    if (pemText.empty() || pemText.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    std::optional<X509Certificate> found;
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pemText.data(), static_cast<int>(pemText.size())));
    // Block by block, so a block that is no certificate (or not even readable) is passed over, and a certificate's
    // bytes are read exactly as FromDer reads them.
    while (bio != nullptr && !found && BIO_pending(bio.get()) > 0)
    {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        const bool read = PEM_read_bio(bio.get(), &name, &header, &data, &length) == 1;
        const bool noMoreBlocks = !read && ERR_GET_REASON(ERR_peek_last_error()) == PEM_R_NO_START_LINE;
        if (read && std::string_view(name) == PEM_STRING_X509 && length > 0)
            found = FromDer(std::span<const unsigned char>(data, static_cast<std::size_t>(length)));
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
        if (noMoreBlocks)
            break;
    }
    // A failed read leaves its reasons queued, and the next TLS user (curl) reports queued reasons as its own error.
    ERR_clear_error();
    return found;
}

std::optional<X509Certificate> X509Certificate::FromDer(std::span<const unsigned char> der)
{
    if (der.empty() || der.size() > static_cast<std::size_t>(LONG_MAX))
        return std::nullopt;
    const unsigned char* next = der.data();
    const CertificatePointer certificate(d2i_X509(nullptr, &next, static_cast<long>(der.size())));
    const bool whole = certificate != nullptr && next == der.data() + der.size();
    ERR_clear_error();
    if (!whole)
        return std::nullopt;
    return X509Certificate(std::vector<unsigned char>(der.begin(), der.end()));
}

} // namespace engine
