#pragma once

#include "core/server/ServerAction.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zentu
{

// "saveplayerdata": posts the token and then any named values, in the order given.
class SaveDataServerAction final : public ServerAction<DatabaseResultObject>
{
    ENGINE_TYPE(SaveDataServerAction)

public:
    // A value as the server reads it: text as it is, an integer in decimal, a boolean as "True" or "False".
    using Value = std::variant<std::string, std::int64_t, bool>;
    // Name to value, in the order the fields are posted.
    using Values = std::vector<std::pair<std::string, Value>>;

    // Posts "token", then one field per entry. A name the server client owns ("clientVersion", "variant",
    // "timestamp", "token") is overwritten by it at every send.
    SaveDataServerAction(const Values& values, std::string token);

    [[nodiscard]] std::string_view id() const override { return "saveplayerdata"; }
    void OnSuccess() override;

    [[nodiscard]] static std::string ValueText(const Value& value);
};

} // namespace zentu
