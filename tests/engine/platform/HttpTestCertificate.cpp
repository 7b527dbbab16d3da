/*
 * Creates a throwaway key and self-signed certificate with OpenSSL and puts both where a TLS
 * server can load them. The constructor builds them in memory, turns them into PEM text and writes
 * two files to a new temporary folder, which the destructor removes. Steps that can fail go
 * through Require, which throws, and the small deleters then release the OpenSSL objects made so
 * far.
 */
#include "tests/engine/platform/HttpTestCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace tests
{

namespace
{

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};

void Require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("making the test certificate failed: ") + what);
}

// Runs a PEM writer, which must return 1, on a memory BIO. The text is copied out because its
// bytes belong to the BIO, which is freed on return.
template <typename Write>
std::string ToPem(Write write)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    Require(bio != nullptr && write(bio.get()) == 1, "PEM output");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    Require(file.good(), "writing a PEM file");
}

std::filesystem::path MakeFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zentu-http-tls-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy,
    // which afterwards holds the real path.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    Require(mkdtemp(buffer.data()) != nullptr, "a temporary folder");
    return std::filesystem::path(buffer.data());
}

} // namespace

HttpTestCertificate::HttpTestCertificate(const std::string& commonName)
{
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "EC key");
    std::unique_ptr<X509, CertificateFree> certificate(X509_new());
    Require(certificate != nullptr, "certificate");
    X509* raw = certificate.get();
    // X.509 counts versions from zero, so 2 means version 3.
    Require(X509_set_version(raw, 2) == 1, "version");
    // Shared by all objects, so certificates with the same name, and so the same issuer, still
    // differ in serial number.
    static long nextSerial = 1;
    Require(ASN1_INTEGER_set(X509_get_serialNumber(raw), nextSerial++) == 1, "serial");
    // Starts a minute in the past so that a small clock difference does not make the certificate
    // not yet valid.
    Require(X509_gmtime_adj(X509_getm_notBefore(raw), -60) != nullptr, "not before");
    Require(X509_gmtime_adj(X509_getm_notAfter(raw), 24L * 60 * 60) != nullptr, "not after");
    X509_NAME* name = X509_get_subject_name(raw);
    Require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
            "subject");
    Require(X509_set_issuer_name(raw, name) == 1, "issuer");
    Require(X509_set_pubkey(raw, key.get()) == 1, "public key");
    // Signing comes last because the signature covers the fields set above. Using the
    // certificate's own key, with issuer equal to subject, makes it self-signed.
    Require(X509_sign(raw, key.get(), EVP_sha256()) > 0, "signature");

    m_CertificatePem = ToPem([raw](BIO* bio) { return PEM_write_bio_X509(bio, raw); });
    const std::string keyPem = ToPem(
        [&key](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    m_Folder = MakeFolder();
    try
    {
        WriteFile(m_Folder / "certificate.pem", m_CertificatePem);
        WriteFile(m_Folder / "key.pem", keyPem);
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so the folder has to be removed
        // here.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
        throw;
    }
}

HttpTestCertificate::~HttpTestCertificate()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

} // namespace tests
