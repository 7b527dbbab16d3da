#pragma once

#include <cstdint>
#include <string_view>

namespace zentu::server
{

// The number and yes/no texts of tables and forms: decimal integers with an optional sign and surrounding blanks,
// "True"/"False" in any letter case. Locale-independent.
[[nodiscard]] bool ParseInteger(std::string_view text, std::int64_t& value);
[[nodiscard]] bool ParseInteger(std::string_view text, int& value);
[[nodiscard]] bool ParseBoolean(std::string_view text, bool& value);
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);

} // namespace zentu::server
