#pragma once

#include "engine/serial/Json.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine
{

// The whole file as UTF-8 text, any byte-order mark removed; none when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> ReadContentFile(const std::filesystem::path& file);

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
