/*
 * Runs AES-128-CBC, secure random bytes and SHA-256 through OpenSSL, and does hexadecimal and
 * Base64 by hand. Both AES directions share RunAes, both random calls share FillRandom, and the
 * two Base64 forms share Encode and Decode, differing only in alphabet and padding rule. A failure
 * carries a text and no bytes, even when it comes halfway through the work. No state is kept
 * between calls.
 */
#include "engine/platform/Crypto.h"

#include "engine/base/Log.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace engine
{

namespace
{

constexpr std::string_view StandardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t NonZeroDrawChunk = 64;

enum class PaddingRule
{
    Required,
    Optional,
};

CryptoResult Failure(std::string error)
{
    return CryptoResult{std::nullopt, std::move(error)};
}

CryptoResult Success(Bytes bytes)
{
    return CryptoResult{std::move(bytes), {}};
}

// Checks the sizes first, so that a caller gets a precise message instead of a general OpenSSL
// failure, then runs one init, update and final sequence for either direction.
CryptoResult RunAes(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                    std::span<const std::uint8_t> data, AesPadding padding)
{
    if (key.size() != Aes128KeyBytes)
        return Failure(Concat("AES-128 needs a 16-byte key, not ", key.size(), " bytes"));
    if (iv.size() != AesBlockBytes)
        return Failure(Concat("AES-CBC needs a 16-byte initialisation vector, not ", iv.size(), " bytes"));
    const bool wholeBlocks = data.size() % AesBlockBytes == 0;
    if (padding == AesPadding::None && !wholeBlocks)
        return Failure(Concat("without padding the input must be whole 16-byte blocks, not ", data.size(), " bytes"));
    // PKCS7 adds 1 to 16 bytes, even to whole blocks, so its encrypted form is never empty: 0
    // bytes become 16, and 16 become 32.
    if (!encrypt && padding == AesPadding::Pkcs7 && (data.empty() || !wholeBlocks))
        return Failure(Concat("encrypted data must be one or more whole 16-byte blocks, not ", data.size(), " bytes"));
    // EVP_CipherUpdate takes and reports lengths as int; the block held back leaves room for the
    // padding.
    if (data.size() > static_cast<std::size_t>(INT_MAX) - AesBlockBytes)
        return Failure("input too large for one call");

    // Owned by a unique_ptr so that each early return below frees the context.
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  &EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), padding == AesPadding::Pkcs7 ? 1 : 0) != 1)
        return Failure("the cipher could not be set up");

    // One block more than the input, for what padding can add: 20 bytes encrypt to 32 and fit in
    // the 36 reserved here.
    Bytes output(data.size() + AesBlockBytes);
    int written = 0;
    // Empty input skips the update, but the final call still has to run: with PKCS7 it produces
    // the block of pure padding.
    if (!data.empty() &&
        EVP_CipherUpdate(context.get(), output.data(), &written, data.data(), static_cast<int>(data.size())) != 1)
        return Failure(encrypt ? "encryption failed" : "decryption failed");
    int last = 0;
    // Writes behind what the update wrote. When decrypting with PKCS7, OpenSSL holds the last
    // block back until this call, which checks and strips its padding.
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &last) != 1)
        return Failure(encrypt ? "encryption failed" : "bad padding: wrong key or damaged data");
    // Cuts the spare room off: decrypting 32 bytes that hold 20 of content leaves 20.
    output.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return Success(std::move(output));
}

bool FillRandom(std::span<std::uint8_t> out)
{
    while (!out.empty())
    {
        // RAND_bytes takes an int count, so a larger span is filled in several calls.
        const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
        if (RAND_bytes(out.data(), static_cast<int>(chunk)) != 1)
            return false;
        out = out.subspan(chunk);
    }
    return true;
}

std::string Encode(std::span<const std::uint8_t> data, std::string_view alphabet, bool pad)
{
    std::string text;
    // Four characters for every three bytes begun: 4 bytes reserve 8. Without padding this may be
    // slightly more than is used.
    text.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3)
    {
        const std::uint32_t group = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    const std::size_t rest = data.size() - i;
    if (rest > 0)
    {
        // One byte left gives two characters and two bytes give three, with the missing low bits
        // as 0. The single byte 0xFF becomes indices 63 and 48, so "/w==" in the padded standard
        // form.
        std::uint32_t group = std::uint32_t{data[i]} << 16;
        if (rest == 2)
            group |= std::uint32_t{data[i + 1]} << 8;
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        if (rest == 2)
            text += alphabet[(group >> 6) & 63];
        if (pad)
            text.append(3 - rest, '=');
    }
    return text;
}

// Positions are given in errors rather than characters: the text may be a secret in transit.
CryptoResult Decode(std::string_view text, std::string_view alphabet, PaddingRule rule)
{
    // Maps each character to its 6-bit value, with -1 for those outside the alphabet. "=" is one
    // of them, so padding anywhere but at the end is rejected by the loop below.
    std::array<int, 256> values{};
    values.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);

    // Counts two at most; a third "=" stays in the body and fails there as an unexpected
    // character.
    std::size_t padCount = 0;
    while (padCount < 2 && padCount < text.size() && text[text.size() - 1 - padCount] == '=')
        ++padCount;
    const std::string_view body = text.substr(0, text.size() - padCount);
    if (rule == PaddingRule::Required && text.size() % 4 != 0)
        return Failure(Concat("not Base64: length ", text.size(), " is not a multiple of 4"));
    // Matters for the optional rule: "QQ" and "QQ==" both pass, while "QQ=" is refused.
    if (padCount > 0 && text.size() % 4 != 0)
        return Failure("not Base64: padding does not end a group of 4");
    // A lone last character carries only 6 bits, too few for a byte.
    if (body.size() % 4 == 1)
        return Failure(Concat("not Base64: length ", text.size(), " cannot be whole bytes"));

    Bytes bytes;
    bytes.reserve(body.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int bits = 0;
    for (std::size_t i = 0; i < body.size(); ++i)
    {
        const int value = values[static_cast<unsigned char>(body[i])];
        if (value < 0)
            return Failure(Concat("not Base64: unexpected character at position ", i));
        // Never cleared: bits already written out move up and drop off the top, and only the
        // lowest ones are read.
        group = (group << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8)
        {
            // What remains is the count of bits not yet written. "QQ" brings 12 bits, yields 0x41
            // and leaves four zeros; "QR" leaves 0001 and is refused after the loop.
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>((group >> bits) & 0xff));
        }
    }
    // Leftover bits must be zero, or two texts would decode to the same bytes.
    if (bits > 0 && (group & ((1u << bits) - 1)) != 0)
        return Failure("not Base64: the last character has bits set that encode nothing");
    return Success(std::move(bytes));
}

} // namespace

CryptoResult AesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                           std::span<const std::uint8_t> data, AesPadding padding)
{
    return RunAes(true, key, iv, data, padding);
}

CryptoResult AesCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                           std::span<const std::uint8_t> data, AesPadding padding)
{
    return RunAes(false, key, iv, data, padding);
}

CryptoResult RandomBytes(std::size_t count)
{
    Bytes bytes(count);
    if (!FillRandom(bytes))
        return Failure("the secure random generator failed");
    return Success(std::move(bytes));
}

CryptoResult RandomNonZeroBytes(std::size_t count)
{
    // Redrawing zeros, rather than mapping them to another value, keeps 1..255 equally likely.
    Bytes bytes;
    bytes.reserve(count);
    std::array<std::uint8_t, NonZeroDrawChunk> draw{};
    // Repeats because dropped zeros can leave a draw short. Each round draws a full chunk, and
    // bytes beyond count are discarded.
    while (bytes.size() < count)
    {
        if (!FillRandom(draw))
            return Failure("the secure random generator failed");
        for (const std::uint8_t byte : draw)
        {
            if (byte != 0 && bytes.size() < count)
                bytes.push_back(byte);
        }
    }
    return Success(std::move(bytes));
}

CryptoResult Sha256(std::span<const std::uint8_t> data)
{
    Bytes digest(Sha256Bytes);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != Sha256Bytes)
        return Failure("SHA-256 failed");
    return Success(std::move(digest));
}

std::string HexEncode(std::span<const std::uint8_t> data)
{
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string text;
    text.reserve(data.size() * 2);
    for (const std::uint8_t byte : data)
    {
        // High half first, so 0x0A becomes "0a" and keeps its leading zero.
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

std::string Base64Encode(std::span<const std::uint8_t> data)
{
    return Encode(data, StandardAlphabet, true);
}

CryptoResult Base64Decode(std::string_view text)
{
    return Decode(text, StandardAlphabet, PaddingRule::Required);
}

std::string Base64UrlEncode(std::span<const std::uint8_t> data)
{
    return Encode(data, UrlAlphabet, false);
}

CryptoResult Base64UrlDecode(std::string_view text)
{
    return Decode(text, UrlAlphabet, PaddingRule::Optional);
}

} // namespace engine
