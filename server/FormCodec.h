#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu::server
{

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The application/x-www-form-urlencoded bodies of game requests ("a=1&b=x+y%21").
class FormCodec final
{
public:
    // Fields in the order sent. Null with error set when an escape is malformed or a decoded name or value is not
    // UTF-8; the error names where, never the value, since values carry tokens and passwords.
    [[nodiscard]] static std::optional<FormFields> Decode(std::string_view body, std::string& error);
    [[nodiscard]] static std::string Encode(const FormFields& fields);
    [[nodiscard]] static bool IsUtf8(std::string_view text);
};

} // namespace zentu::server
