/*
 * Makes short-lived EC certificates with OpenSSL and writes each with its key as PEM files. Make
 * and MakeSignedBy both end in MakeCertificate; the second first reads the issuer's certificate
 * and key back from their files. OpenSSL objects and files sit in owning pointers, so when Check
 * throws at a failed step they are still freed.
 */
#include "tests/server/support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tests
{

namespace
{

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("making the test certificate failed at ") + what);
}

void WritePem(const std::string& path, const std::function<int(FILE*)>& write)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
    Check(file != nullptr, "opening the output file");
    Check(write(file.get()) == 1, "writing PEM");
}

using KeyPointer = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
using CertificatePointer = std::unique_ptr<X509, void (*)(X509*)>;

// Works for certificates and keys alike because the PEM read functions passed in share one
// parameter shape. The three nulls mean no object to reuse, no password callback and no callback
// data.
template <typename T, typename Read>
std::unique_ptr<T, void (*)(T*)> ReadPem(const std::string& path, Read read, void (*free)(T*))
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    Check(file != nullptr, "opening the issuer's file");
    std::unique_ptr<T, void (*)(T*)> value(read(file.get(), nullptr, nullptr, nullptr), free);
    Check(value != nullptr, "reading the issuer's PEM");
    return value;
}

// issuerCertificate and issuerKey null: self-signed, a certificate authority of its own.
TestCertificate MakeCertificate(const std::string& folder, const std::string& name, const std::string& commonName,
                                X509* issuerCertificate, EVP_PKEY* issuerKey)
{
    KeyPointer key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    Check(key != nullptr, "the key");
    CertificatePointer certificate(X509_new(), &X509_free);
    Check(certificate != nullptr, "the certificate");
    X509* cert = certificate.get();
    // Counts up within the process, since an issuer must not give two certificates the same serial
    // number.
    static long nextSerial = 1;
    // Version numbers start at zero, so 2 means X.509 v3, which the extensions below require.
    Check(X509_set_version(cert, 2) == 1, "the version");
    Check(ASN1_INTEGER_set(X509_get_serialNumber(cert), nextSerial++) == 1, "the serial number");
    // Valid from an hour ago, which tolerates a clock that runs slightly behind, until seven days
    // from now.
    Check(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr, "notBefore");
    Check(X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600) != nullptr, "notAfter");
    Check(X509_set_pubkey(cert, key.get()) == 1, "the public key");
    X509_NAME* subject = X509_get_subject_name(cert);
    Check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
          "the subject");
    // When self-signed, the certificate is its own issuer. Its subject must therefore be filled in
    // before the name is copied from it.
    X509* issuer = issuerCertificate != nullptr ? issuerCertificate : cert;
    Check(X509_set_issuer_name(cert, X509_get_subject_name(issuer)) == 1, "the issuer");

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    // Only a self-signed certificate may act as an authority and sign others; one with an issuer
    // is a leaf.
    const char* constraints = issuerCertificate != nullptr ? "critical,CA:FALSE" : "critical,CA:TRUE";
    for (const auto& [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}, std::pair{NID_basic_constraints, constraints}})
    {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        Check(extension != nullptr, "an extension");
        // X509_add_ext stores a copy, so the extension is freed either way, and before Check can
        // throw.
        const int added = X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
        Check(added == 1, "adding an extension");
    }
    // Comes last because the signature covers all the fields above; a later change would
    // invalidate it. Success returns the signature's length, hence the test for more than zero
    // rather than for 1.
    Check(X509_sign(cert, issuerKey != nullptr ? issuerKey : key.get(), EVP_sha256()) > 0, "signing");

    TestCertificate made{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    WritePem(made.certificateFile, [cert](FILE* file) { return PEM_write_X509(file, cert); });
    WritePem(made.keyFile, [&key](FILE* file) {
        // No cipher and no password: the key is written unencrypted, so it can be loaded without a
        // prompt.
        return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return made;
}

} // namespace

TestCertificate TestCertificate::Make(const std::string& folder, const std::string& name,
                                      const std::string& commonName)
{
    return MakeCertificate(folder, name, commonName, nullptr, nullptr);
}

TestCertificate TestCertificate::MakeSignedBy(const std::string& folder, const std::string& name,
                                              const TestCertificate& issuer)
{
    // Both are loaded into owners that outlive the call below, which only borrows them.
    const CertificatePointer issuerCertificate = ReadPem<X509>(issuer.certificateFile, &PEM_read_X509, &X509_free);
    const KeyPointer issuerKey = ReadPem<EVP_PKEY>(issuer.keyFile, &PEM_read_PrivateKey, &EVP_PKEY_free);
    return MakeCertificate(folder, name, "127.0.0.1", issuerCertificate.get(), issuerKey.get());
}

} // namespace tests
