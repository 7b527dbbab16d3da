#pragma once

#include <string>

namespace tests
{

// A self-signed certificate for 127.0.0.1 (and "localhost") with its private key, made with OpenSSL's own
// functions so that no test depends on the openssl command.
struct TestCertificate
{
    std::string certificateFile; // PEM
    std::string keyFile; // PEM

    // Writes "<name>.crt" and "<name>.key" into the folder; throws std::runtime_error when OpenSSL fails.
    [[nodiscard]] static TestCertificate Make(const std::string& folder, const std::string& name);
};

} // namespace tests
