/*
 * Checks the AES, random, SHA-256 and Base64 helpers against published vectors, round trips and
 * tables of bad input. The AES tests share a key, a vector, a plain text and its cipher text,
 * built from hex before the tests run. A result carries either bytes or an error text, and the
 * tables of bad input require a failure with a text that is not empty. Random draws cannot be
 * compared with known values, so they are judged by length, difference and spread.
 */
#include "engine/platform/Crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

using engine::AesPadding;
using engine::Bytes;

// Each pair of digits becomes one byte, so "2b7e" gives 0x2b and 0x7e. The bound i + 1 < size
// drops an odd last digit, and stoi throws on a pair such as "zz".
Bytes FromHex(std::string_view hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// A view made from a literal stops before its terminating zero, so "abc" gives three bytes.
Bytes FromText(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// NIST SP 800-38A, F.2.1 and F.2.2 (CBC-AES128).
const Bytes NistKey = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes NistIv = FromHex("000102030405060708090a0b0c0d0e0f");
// Adjacent literals join into 64 bytes, four whole blocks. That checks the chaining from block to
// block and needs no padding.
const Bytes NistPlain = FromHex("6bc1bee22e409f96e93d7e117393172a"
                                "ae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52ef"
                                "f69f2445df4f9b17ad2b417be66c3710");
const Bytes NistCipher = FromHex("7649abac8119b246cee98e9b12e9197d"
                                 "5086cb9b507219ee95db113a917678b2"
                                 "73bed6b8e3c1743b7116e69e22229516"
                                 "3ff1caa1681fac09120eca307586e1a7");

TEST(Aes, PublishedCbcVectorsEncryptAndDecryptWithoutPadding)
{
    const auto encrypted = engine::AesCbcEncrypt(NistKey, NistIv, NistPlain, AesPadding::None);
    ASSERT_TRUE(encrypted.Succeeded()) << encrypted.error;
    EXPECT_EQ(*encrypted.bytes, NistCipher);

    const auto decrypted = engine::AesCbcDecrypt(NistKey, NistIv, NistCipher, AesPadding::None);
    ASSERT_TRUE(decrypted.Succeeded()) << decrypted.error;
    EXPECT_EQ(*decrypted.bytes, NistPlain);
}

TEST(Aes, Pkcs7AddsAWholeBlockOfSixteensAfterAFullBlock)
{
    const Bytes firstBlock(NistPlain.begin(), NistPlain.begin() + 16);

    const auto encrypted = engine::AesCbcEncrypt(NistKey, NistIv, firstBlock, AesPadding::Pkcs7);

    ASSERT_TRUE(encrypted.Succeeded());
    ASSERT_EQ(encrypted.bytes->size(), 32u);
    // In CBC a block depends only on the key, the vector and the data up to it, so the first block
    // must equal the published one even though the padding block follows.
    EXPECT_EQ(Bytes(encrypted.bytes->begin(), encrypted.bytes->begin() + 16),
              Bytes(NistCipher.begin(), NistCipher.begin() + 16));
    // Decrypting without padding leaves the padding in the output, where its bytes can be
    // compared: sixteen times 0x10.
    const auto raw = engine::AesCbcDecrypt(NistKey, NistIv, *encrypted.bytes, AesPadding::None);
    Bytes expected = firstBlock;
    expected.insert(expected.end(), 16, 0x10);
    EXPECT_EQ(raw.bytes, expected);
}

TEST(Aes, Pkcs7RoundTripsEveryLengthAroundTheBlockSize)
{
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 33u, 100u})
    {
        SCOPED_TRACE(length);
        // Multiplying by 7 gives distinct bytes for up to 256 positions, so a lost or swapped byte
        // changes the comparison.
        Bytes plain(length);
        for (std::size_t i = 0; i < length; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 7 + 1);

        const auto encrypted = engine::AesCbcEncrypt(NistKey, NistIv, plain, AesPadding::Pkcs7);
        ASSERT_TRUE(encrypted.Succeeded());
        // Padding adds 1 to 16 bytes, never none: length 0 gives 16, 15 gives 16, 16 gives 32 and
        // 100 gives 112.
        EXPECT_EQ(encrypted.bytes->size(), (length / 16 + 1) * 16);
        const auto decrypted = engine::AesCbcDecrypt(NistKey, NistIv, *encrypted.bytes, AesPadding::Pkcs7);
        ASSERT_TRUE(decrypted.Succeeded()) << decrypted.error;
        EXPECT_EQ(*decrypted.bytes, plain);
    }
}

TEST(Aes, BadKeysVectorsAndLengthsFailInsteadOfGuessing)
{
    struct Case
    {
        const char* name;
        bool encrypt;
        Bytes key;
        Bytes iv;
        Bytes data;
        AesPadding padding;
    };
    // It has the right length, so only the padding check can notice it. All inputs are fixed, so
    // the garbled block is the same on each run; with random keys about one in 256 would leave
    // valid padding by chance.
    const Bytes wrongKey = FromHex("000102030405060708090a0b0c0d0e0f");
    const auto padded = engine::AesCbcEncrypt(NistKey, NistIv, FromText("the cache"), AesPadding::Pkcs7);
    ASSERT_TRUE(padded.Succeeded());
    // A 32-byte key is valid for AES-256 but is refused here, since these helpers take 16-byte
    // keys. Padded text is at least one block long, so decrypting nothing with Pkcs7 is an error
    // and not an empty result.
    const Case cases[] = {
        {"ShortKey", true, Bytes(15), NistIv, NistPlain, AesPadding::Pkcs7},
        {"LongKey", false, Bytes(32), NistIv, NistCipher, AesPadding::None},
        {"ShortVector", true, NistKey, Bytes(8), NistPlain, AesPadding::None},
        {"LongVector", false, NistKey, Bytes(17), NistCipher, AesPadding::Pkcs7},
        {"UnpaddedPartialBlockEncrypt", true, NistKey, NistIv, Bytes(20), AesPadding::None},
        {"UnpaddedPartialBlockDecrypt", false, NistKey, NistIv, Bytes(15), AesPadding::None},
        {"PaddedDecryptOfPartialBlock", false, NistKey, NistIv, Bytes(17), AesPadding::Pkcs7},
        {"PaddedDecryptOfNothing", false, NistKey, NistIv, Bytes(), AesPadding::Pkcs7},
        {"PaddedDecryptWithWrongKey", false, wrongKey, NistIv, *padded.bytes, AesPadding::Pkcs7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = c.encrypt ? engine::AesCbcEncrypt(c.key, c.iv, c.data, c.padding)
                                      : engine::AesCbcDecrypt(c.key, c.iv, c.data, c.padding);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(Random, DrawsHaveTheLengthAskedAndDiffer)
{
    // Two honest draws of 32 bytes are equal with a chance of 2^-256, so equality would mean a
    // generator that repeats itself.
    const auto first = engine::RandomBytes(32);
    const auto second = engine::RandomBytes(32);
    ASSERT_TRUE(first.Succeeded() && second.Succeeded());
    EXPECT_EQ(first.bytes->size(), 32u);
    EXPECT_NE(*first.bytes, *second.bytes);
    // Asking for nothing succeeds with empty bytes; a failed result would hold no bytes at all and
    // differ from this.
    EXPECT_EQ(engine::RandomBytes(0).bytes, Bytes());
}

TEST(Random, NonZeroDrawHasNoZeroByteAndUsesTheWholeRange)
{
    const auto draw = engine::RandomNonZeroBytes(8192);

    ASSERT_TRUE(draw.Succeeded());
    ASSERT_EQ(draw.bytes->size(), 8192u);
    EXPECT_EQ(std::count(draw.bytes->begin(), draw.bytes->end(), 0), 0);
    // 8192 draws from 255 values miss one with a chance of about 255 * e^-32: never in practice.
    EXPECT_EQ(std::set<std::uint8_t>(draw.bytes->begin(), draw.bytes->end()).size(), 255u);
}

TEST(Sha256, PublishedDigests)
{
    // Empty input has a digest of its own and is not a failure.
    EXPECT_EQ(engine::Sha256({}).bytes, FromHex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(engine::Sha256(engine::AsBytes("abc")).bytes,
              FromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(Base64, Rfc4648VectorsInBothAlphabets)
{
    struct Case
    {
        const char* text;
        const char* standard;
        const char* url;
    };
    // Three bytes make four letters. One byte over needs two letters and "==", two bytes over need
    // three letters and "=", and the URL form leaves the padding out.
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const Bytes bytes = FromText(c.text);
        EXPECT_EQ(engine::Base64Encode(bytes), c.standard);
        EXPECT_EQ(engine::Base64UrlEncode(bytes), c.url);
        EXPECT_EQ(engine::Base64Decode(c.standard).bytes, bytes);
        EXPECT_EQ(engine::Base64UrlDecode(c.url).bytes, bytes);
        // The URL decoder also takes complete padding: "Zg" and "Zg==" both give "f". The standard
        // texts can be reused because none of them contains a letter on which the alphabets
        // differ.
        EXPECT_EQ(engine::Base64UrlDecode(c.standard).bytes, bytes) << "padded URL-safe text is refused";
    }
}

TEST(Base64, TheTwoAlphabetsDifferOnlyInTheirLastTwoLetters)
{
    // In groups of six bits these bytes read 62, 63, 62, 63, 62 and 48. Values 62 and 63 are the
    // ones written '+' and '/' in one alphabet and '-' and '_' in the other.
    const Bytes bytes = {0xfb, 0xff, 0xbf, 0xfb};

    EXPECT_EQ(engine::Base64Encode(bytes), "+/+/+w==");
    EXPECT_EQ(engine::Base64UrlEncode(bytes), "-_-_-w");
    EXPECT_EQ(engine::Base64UrlDecode("-_-_-w").bytes, bytes);
}

TEST(Base64, MalformedTextIsRefused)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool url;
    };
    // One byte fills two letters with four bits to spare, which must be zero: "Zg" is "f", while
    // "Zh" has the lowest spare bit set. Taking both would give one byte two spellings. A lone
    // letter holds six bits, less than a byte. Padding is optional in the URL form, but a partial
    // one is refused.
    const Case cases[] = {
        {"MissingPadding", "Zg", false},
        {"ShortPadding", "Zg=", false},
        {"TooMuchPadding", "Zm9v====", false},
        {"PaddingInTheMiddle", "Zg==Zg==", false},
        {"ForeignCharacter", "Zm9v!A==", false},
        {"WhiteSpace", "Zm9v Zm9v", false},
        {"LineBreak", "Zm9v\nZm9v", false},
        {"UrlLettersInStandard", "-_-_", false},
        {"UnusedBitsSet", "Zh==", false},
        {"StandardLettersInUrl", "+/+/", true},
        {"LoneCharacter", "Z", true},
        {"UrlShortPadding", "Zg=", true},
        {"UrlUnusedBitsSet", "Zh", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = c.url ? engine::Base64UrlDecode(c.text) : engine::Base64Decode(c.text);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_FALSE(result.error.empty());
    }
}

} // namespace
