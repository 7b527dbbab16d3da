#pragma once

#include <filesystem>
#include <string>

namespace tests
{

// A fresh EC key and a self-signed certificate for it, made in memory and also written as PEM files to a temporary
// folder of its own (removed again with the object), for a TLS test server.
class HttpTestCertificate final
{
public:
    explicit HttpTestCertificate(const std::string& commonName);
    ~HttpTestCertificate();
    HttpTestCertificate(const HttpTestCertificate&) = delete;
    HttpTestCertificate& operator=(const HttpTestCertificate&) = delete;

    [[nodiscard]] const std::string& CertificatePem() const { return m_CertificatePem; }
    [[nodiscard]] std::string CertificatePath() const { return (m_Folder / "certificate.pem").string(); }
    [[nodiscard]] std::string KeyPath() const { return (m_Folder / "key.pem").string(); }

private:
    std::filesystem::path m_Folder;
    std::string m_CertificatePem;
};

} // namespace tests
