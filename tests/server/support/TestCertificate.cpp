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

} // namespace

TestCertificate TestCertificate::Make(const std::string& folder, const std::string& name)
{
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    Check(key != nullptr, "the key");
    std::unique_ptr<X509, void (*)(X509*)> certificate(X509_new(), &X509_free);
    Check(certificate != nullptr, "the certificate");
    X509* cert = certificate.get();
    Check(X509_set_version(cert, 2) == 1, "the version");
    Check(ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) == 1, "the serial number");
    Check(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr, "notBefore");
    Check(X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600) != nullptr, "notAfter");
    Check(X509_set_pubkey(cert, key.get()) == 1, "the public key");
    X509_NAME* subject = X509_get_subject_name(cert);
    Check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                     -1, -1, 0) == 1,
          "the subject");
    Check(X509_set_issuer_name(cert, subject) == 1, "the issuer");

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}})
    {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        Check(extension != nullptr, "an extension");
        const int added = X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
        Check(added == 1, "adding an extension");
    }
    Check(X509_sign(cert, key.get(), EVP_sha256()) > 0, "signing");

    TestCertificate made{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    WritePem(made.certificateFile, [cert](FILE* file) { return PEM_write_X509(file, cert); });
    WritePem(made.keyFile, [&key](FILE* file) {
        return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return made;
}

} // namespace tests
