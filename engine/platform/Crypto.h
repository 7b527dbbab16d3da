#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t AesBlockBytes = 16;
inline constexpr std::size_t Aes128KeyBytes = 16;
inline constexpr std::size_t Sha256Bytes = 32;

enum class AesPadding
{
    Pkcs7,
    None, // the input must be whole 16-byte blocks
};

/// The outcome of a crypto call that can fail. Nothing here throws or logs: the caller knows what the bytes were
/// for and logs with that context; error never holds any of the data, key or vector.
struct CryptoResult
{
    std::optional<Bytes> bytes; // none on failure
    std::string error; // what went wrong; empty on success

    [[nodiscard]] bool Succeeded() const { return bytes.has_value(); }
};

// The bytes of a text, for the calls below.
[[nodiscard]] inline std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// AES-128 in CBC mode. Key and vector must be 16 bytes each. With AesPadding::None both directions take only whole
// blocks and the output is exactly as long as the input; with PKCS7 a decryption also fails on bad padding, which is
// how a wrong key or damaged data usually shows.
[[nodiscard]] CryptoResult AesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                         std::span<const std::uint8_t> data, AesPadding padding);
[[nodiscard]] CryptoResult AesCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                         std::span<const std::uint8_t> data, AesPadding padding);

// Bytes from the system's cryptographically secure generator, for keys and vectors.
[[nodiscard]] CryptoResult RandomBytes(std::size_t count);
// As RandomBytes, with every byte drawn uniformly from 1..255.
[[nodiscard]] CryptoResult RandomNonZeroBytes(std::size_t count);

// SHA-256 digest, Sha256Bytes long.
[[nodiscard]] CryptoResult Sha256(std::span<const std::uint8_t> data);

// Lower-case hexadecimal, two digits a byte: how digests are written in manifests and logs.
[[nodiscard]] std::string HexEncode(std::span<const std::uint8_t> data);

// Base64 with the standard alphabet and "=" padding.
[[nodiscard]] std::string Base64Encode(std::span<const std::uint8_t> data);
// Only the canonical form is accepted: standard alphabet, padded to a multiple of 4, no white space, unused bits 0.
[[nodiscard]] CryptoResult Base64Decode(std::string_view text);
// The URL- and file-name-safe alphabet ("-" and "_" for "+" and "/"), without padding.
[[nodiscard]] std::string Base64UrlEncode(std::span<const std::uint8_t> data);
// The URL-safe alphabet with or without "=" padding; otherwise as strict as Base64Decode.
[[nodiscard]] CryptoResult Base64UrlDecode(std::string_view text);

} // namespace engine
