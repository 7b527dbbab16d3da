#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine
{

/// One X.509 certificate, kept as its DER encoding: the form a server presents in its handshake and the form two
/// certificates are compared in. Reading never throws or logs; the caller knows what the certificate was for.
class X509Certificate final
{
public:
    // The first certificate of the PEM text whose block FromDer accepts (other blocks, readable or not, are passed
    // over); none when the text is empty or holds no such certificate.
    [[nodiscard]] static std::optional<X509Certificate> FromPem(std::string_view pemText);
    // None unless the bytes are exactly one certificate, with nothing after it.
    [[nodiscard]] static std::optional<X509Certificate> FromDer(std::span<const unsigned char> der);

    [[nodiscard]] const std::vector<unsigned char>& Der() const { return m_Der; }

    // Equal when the encoded bytes are the same: a re-issued certificate for the same key and name is another one.
    [[nodiscard]] bool operator==(const X509Certificate& other) const = default;

private:
    explicit X509Certificate(std::vector<unsigned char> der);

    std::vector<unsigned char> m_Der; // never empty
};

} // namespace engine
