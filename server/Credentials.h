#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentu::server
{

// The account secrets: random tokens and ids from OpenSSL's generator, and the one-way forms the database keeps.
// A token and a password are never stored as sent; only their hashes are.
class Credentials final
{
public:
    // The base64url text (no padding) of 32 random bytes; empty when the generator fails.
    [[nodiscard]] static std::string NewToken();
    // 32 random hex characters; empty when the generator fails.
    [[nodiscard]] static std::string NewHashedId();
    // 16 random bytes as hex, the salt of a password hash; empty when the generator fails.
    [[nodiscard]] static std::string NewSalt();
    // Hex SHA-256 of the token: the form a token is looked up by.
    [[nodiscard]] static std::string HashToken(std::string_view token);
    // Hex SHA-256 of salt followed by the password.
    [[nodiscard]] static std::string HashPassword(std::string_view salt, std::string_view password);
    // Compares two hashes in constant time.
    [[nodiscard]] static bool SameHash(std::string_view a, std::string_view b);
};

} // namespace zentu::server
