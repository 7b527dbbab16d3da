#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace zentu::server
{

// Reads a whole JSON file, keeping the order of object members; on failure returns null with error naming the
// file and, for a syntax error, the byte where reading stopped.
[[nodiscard]] std::optional<nlohmann::ordered_json> ReadJsonFile(const std::filesystem::path& path, std::string& error);

} // namespace zentu::server
