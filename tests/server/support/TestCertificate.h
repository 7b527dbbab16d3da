#pragma once

#include <string>

namespace tests
{

// A certificate for 127.0.0.1 (and "localhost") with its private key, self-signed or signed by an issuer of the
// test's, made with OpenSSL's own functions so that no test depends on the openssl command.
struct TestCertificate
{
    std::string certificateFile; // PEM
    std::string keyFile; // PEM

    // Writes "<name>.crt" and "<name>.key" into the folder; throws std::runtime_error when OpenSSL fails. The
    // certificate's common name is commonName.
    [[nodiscard]] static TestCertificate Make(const std::string& folder, const std::string& name,
                                              const std::string& commonName = "127.0.0.1");
    // The same, for a leaf (no certificate authority) signed by issuer, which Make made.
    [[nodiscard]] static TestCertificate MakeSignedBy(const std::string& folder, const std::string& name,
                                                      const TestCertificate& issuer);
};

} // namespace tests
