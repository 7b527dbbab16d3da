#include "engine/platform/X509Certificate.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>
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

std::optional<std::vector<unsigned char>> EncodeDer(X509* certificate)
{
    unsigned char* der = nullptr;
    const int length = certificate != nullptr ? i2d_X509(certificate, &der) : 0;
    std::optional<std::vector<unsigned char>> bytes;
    if (length > 0)
        bytes.emplace(der, der + length);
    OPENSSL_free(der);
    return bytes;
}

} // namespace

X509Certificate::X509Certificate(std::vector<unsigned char> der)
    : m_Der(std::move(der))
{
}

std::optional<X509Certificate> X509Certificate::FromPem(std::string_view pemText)
{
    if (pemText.empty() || pemText.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    std::optional<std::vector<unsigned char>> der;
    {
        const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pemText.data(), static_cast<int>(pemText.size())));
        if (bio != nullptr)
        {
            const CertificatePointer certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
            der = EncodeDer(certificate.get());
        }
    }
    // A failed read leaves its reasons queued, and the next TLS user (curl) reports queued reasons as its own error.
    ERR_clear_error();
    if (!der)
        return std::nullopt;
    return X509Certificate(std::move(*der));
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
