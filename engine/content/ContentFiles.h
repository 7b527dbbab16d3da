#pragma once

#include "engine/serial/Json.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

// The whole file as UTF-8 text, any byte-order mark removed; none when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> ReadContentFile(const std::filesystem::path& file);

// The whole file as bytes, untouched; none when it cannot be opened or read, or holds more than maxBytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadContentBytes(const std::filesystem::path& file,
                                                                        std::uintmax_t maxBytes);

// The bytes of a content file as UTF-8 text, any byte-order mark removed.
[[nodiscard]] std::string ContentTextOf(std::span<const std::uint8_t> bytes);

struct ContentJson
{
    std::optional<Json> document;
    // Empty on success; else "unreadable JSON at byte N: <what>" (or without a byte where the parser gives none).
    // The text the parser last read is never in it: a settings file may hold a password there.
    std::string error;
};

// Parses a content or settings document; a leading byte-order mark is skipped. Never throws for bad input.
[[nodiscard]] ContentJson ParseContentJson(std::string_view text);

// The file relative to the content root ("Game/Weapons/Rifle.json"), as authors know it; the file as given when it
// does not lie under root.
[[nodiscard]] std::string ContentFileLabel(const std::filesystem::path& file, const std::filesystem::path& root);

} // namespace engine
