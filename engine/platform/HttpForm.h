#pragma once

#include <string>
#include <vector>

namespace engine
{

// One field of a form body; both texts are UTF-8.
struct HttpField
{
    std::string name;
    std::string value;
};

// Fields go on the wire in list order; a name may repeat.
using HttpForm = std::vector<HttpField>;

/// The application/x-www-form-urlencoded body of a form: "name=value" pairs joined by '&', letters, digits and
/// "*-._" kept, a space written as '+', every other byte (UTF-8 included) as %XX.
[[nodiscard]] std::string EncodeForm(const HttpForm& fields);

} // namespace engine
