/*
 * Makes random tokens, ids and salts, and computes and compares SHA-256 hashes, using OpenSSL. A
 * failure of the random source or of hashing shows as an empty string, which callers must check
 * for; SameHash refuses empty input, so a failed hash matches nothing.
 */
#include "server/Credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <vector>

namespace zentu::server
{

namespace
{

bool RandomBytes(unsigned char* bytes, int count)
{
    return RAND_bytes(bytes, count) == 1;
}

std::string Hex(const unsigned char* bytes, std::size_t count)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i)
    {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0x0F];
    }
    return text;
}

// Both parts go into one digest in order, which equals hashing the joined text; the result is 64
// hex digits.
std::string Sha256Hex(std::string_view first, std::string_view second)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, first.data(), first.size()) == 1 &&
                    EVP_DigestUpdate(context, second.data(), second.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
    EVP_MD_CTX_free(context);
    return ok ? Hex(digest.data(), length) : std::string();
}

} // namespace

std::string Credentials::NewToken()
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::array<unsigned char, 32> bytes{};
    if (!RandomBytes(bytes.data(), static_cast<int>(bytes.size())))
        return {};
    std::string text;
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (unsigned char byte : bytes)
    {
        bits = (bits << 8) | byte;
        bitCount += 8;
        // Takes six bits at a time from the top: the first byte gives one character and leaves 2
        // bits for the next. 32 bytes are 256 bits, so 42 characters with 4 bits left over.
        while (bitCount >= 6)
        {
            bitCount -= 6;
            text += Alphabet[(bits >> bitCount) & 0x3F];
        }
    }
    // The last 4 bits are filled up with two zero bits, which makes 43 characters in all.
    if (bitCount > 0)
        text += Alphabet[(bits << (6 - bitCount)) & 0x3F];
    return text;
}

std::string Credentials::NewHashedId()
{
    // Random bytes, with no hashing involved: 16 of them give 32 hex digits.
    std::array<unsigned char, 16> bytes{};
    return RandomBytes(bytes.data(), static_cast<int>(bytes.size())) ? Hex(bytes.data(), bytes.size()) : std::string();
}

std::string Credentials::NewSalt()
{
    return NewHashedId();
}

std::string Credentials::HashToken(std::string_view token)
{
    return Sha256Hex(token, {});
}

std::string Credentials::HashPassword(std::string_view salt, std::string_view password)
{
    return Sha256Hex(salt, password);
}

bool Credentials::SameHash(std::string_view a, std::string_view b)
{
    // CRYPTO_memcmp takes the same time wherever the texts differ, so timing does not tell how
    // much of a hash matched.
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace zentu::server
