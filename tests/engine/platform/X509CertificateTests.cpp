#include "engine/platform/X509Certificate.h"

#include "engine/platform/Crypto.h"

#include "tests/engine/platform/HttpTestCertificate.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using engine::X509Certificate;

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The PEM form OpenSSL writes: base64 of the DER in lines of 64 characters between the two markers. Any bytes may
// be wrapped so, certificate or not.
std::string PemOf(const std::vector<unsigned char>& der)
{
    const std::string base64 = engine::Base64Encode(der);
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    for (std::size_t at = 0; at < base64.size(); at += 64)
        pem += base64.substr(at, 64) + "\n";
    return pem + "-----END CERTIFICATE-----\n";
}

class X509CertificateTest : public ::testing::Test
{
protected:
    tests::HttpTestCertificate m_Certificate{"zentu-test-server"};
    tests::HttpTestCertificate m_Other{"zentu-test-server"};
};

TEST_F(X509CertificateTest, PemAndDerFormsReadBackAsTheSameCertificate)
{
    const std::optional<X509Certificate> fromPem = X509Certificate::FromPem(m_Certificate.CertificatePem());
    ASSERT_TRUE(fromPem.has_value());

    const std::optional<X509Certificate> fromDer = X509Certificate::FromDer(fromPem->Der());

    ASSERT_TRUE(fromDer.has_value());
    EXPECT_EQ(*fromDer, *fromPem);
    EXPECT_EQ(fromDer->Der(), fromPem->Der());
    EXPECT_EQ(PemOf(fromPem->Der()), m_Certificate.CertificatePem()) << "the DER is not the one the PEM text holds";
}

TEST_F(X509CertificateTest, FirstCertificateOfTheTextIsRead)
{
    const std::optional<X509Certificate> expected = X509Certificate::FromPem(m_Certificate.CertificatePem());
    ASSERT_TRUE(expected.has_value());
    const std::vector<std::pair<const char*, std::string>> texts{
        {"KeyBeforeIt", ReadText(m_Certificate.KeyPath()) + m_Certificate.CertificatePem()},
        {"AnotherAfterIt", m_Certificate.CertificatePem() + m_Other.CertificatePem()},
        {"WindowsLineEnds", "\r\n" + m_Certificate.CertificatePem()},
        {"UnreadableBlockBeforeIt", "-----BEGIN PRIVATE KEY-----\nnot base64 at all!\n-----END PRIVATE KEY-----\n" +
                                        m_Certificate.CertificatePem()},
    };
    for (const auto& [name, text] : texts)
    {
        SCOPED_TRACE(name);
        const std::optional<X509Certificate> read = X509Certificate::FromPem(text);
        ASSERT_TRUE(read.has_value()) << "a block before the certificate kept it from being read";
        EXPECT_EQ(*read, *expected);
        EXPECT_EQ(ERR_peek_error(), 0ul) << "a block passed over left its reasons queued for the next TLS user";
    }
}

TEST_F(X509CertificateTest, DifferentCertificatesAreUnequal)
{
    const std::optional<X509Certificate> first = X509Certificate::FromPem(m_Certificate.CertificatePem());
    const std::optional<X509Certificate> second = X509Certificate::FromPem(m_Other.CertificatePem());
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());

    EXPECT_FALSE(*first == *second) << "two certificates with the same name compared equal";
    EXPECT_NE(first->Der(), second->Der());
}

TEST_F(X509CertificateTest, TextThatHoldsNoCertificateReadsAsNone)
{
    const std::string pem = m_Certificate.CertificatePem();
    const std::vector<std::pair<const char*, std::string>> texts{
        {"Empty", ""},
        {"Blanks", " \n\t"},
        {"Garbage", "not a certificate"},
        {"TruncatedPem", pem.substr(0, pem.size() / 2)},
        {"DamagedBase64", pem.substr(0, 40) + "!!!!" + pem.substr(44)},
        {"KeyOnly", ReadText(m_Certificate.KeyPath())},
    };
    for (const auto& [name, text] : texts)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(X509Certificate::FromPem(text).has_value());
        EXPECT_EQ(ERR_peek_error(), 0ul) << "a failed read left its reasons queued for the next TLS user";
    }
}

TEST_F(X509CertificateTest, BytesThatAreNotExactlyOneCertificateReadAsNone)
{
    const std::optional<X509Certificate> certificate = X509Certificate::FromPem(m_Certificate.CertificatePem());
    ASSERT_TRUE(certificate.has_value());
    const std::vector<unsigned char>& der = certificate->Der();
    std::vector<unsigned char> trailing = der;
    trailing.push_back(0);
    std::vector<unsigned char> twice = der;
    twice.insert(twice.end(), der.begin(), der.end());
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> inputs{
        {"Empty", {}},
        {"Garbage", {0x01, 0x02, 0x03, 0x04}},
        {"TrailingByte", trailing},
        {"TwoCertificates", twice},
        {"Truncated", std::vector<unsigned char>(der.begin(), der.end() - 1)},
        {"PemTextAsBytes",
         std::vector<unsigned char>(m_Certificate.CertificatePem().begin(), m_Certificate.CertificatePem().end())},
    };
    for (const auto& [name, bytes] : inputs)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(X509Certificate::FromDer(bytes).has_value());
        EXPECT_EQ(ERR_peek_error(), 0ul) << "a failed read left its reasons queued for the next TLS user";
    }
}

TEST_F(X509CertificateTest, PemAndDerReadTheSameBytesAlike)
{
    const std::optional<X509Certificate> first = X509Certificate::FromPem(m_Certificate.CertificatePem());
    const std::optional<X509Certificate> second = X509Certificate::FromPem(m_Other.CertificatePem());
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    const std::vector<unsigned char>& der = first->Der();
    std::vector<unsigned char> trailing = der;
    trailing.insert(trailing.end(), {0x00, 0x01});
    std::vector<unsigned char> two = der;
    two.insert(two.end(), second->Der().begin(), second->Der().end());
    // The outer length written in three bytes where two do: a valid BER, not a DER.
    ASSERT_EQ(der[1], 0x82);
    std::vector<unsigned char> longLength{0x30, 0x83, 0x00};
    longLength.insert(longLength.end(), der.begin() + 2, der.end());
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> inputs{
        {"TrailingBytes", trailing},
        {"TwoCertificatesInOneBlock", two},
        {"LongFormLength", longLength},
    };
    for (const auto& [name, bytes] : inputs)
    {
        SCOPED_TRACE(name);
        const std::optional<X509Certificate> fromPem = X509Certificate::FromPem(PemOf(bytes));
        const std::optional<X509Certificate> fromDer = X509Certificate::FromDer(bytes);

        EXPECT_EQ(fromPem.has_value(), fromDer.has_value()) << "one reader takes what the other refuses";
        if (fromPem && fromDer)
        {
            EXPECT_TRUE(fromPem->Der() == fromDer->Der()) << "the same bytes read as two different certificates";
        }
    }
}

} // namespace
