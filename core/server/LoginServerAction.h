#pragma once

#include "core/server/ServerAction.h"

#include <string>
#include <string_view>

namespace zentu
{

// The reply to "login": the account's token.
struct LoginServerResult : DatabaseResultObject
{
    std::string token; // a secret: never logged

    static void DeclareFields(engine::FieldTable<LoginServerResult>& fields);
};

// "login": logs an existing account in. The sender keeps the token from serverResult once the request is done.
class LoginServerAction final : public ServerAction<LoginServerResult>
{
    ENGINE_TYPE(LoginServerAction)

public:
    using LoginServerResult = zentu::LoginServerResult;

    // Posts "password", then "hashedId".
    LoginServerAction(std::string hashedId, std::string password);

    [[nodiscard]] std::string_view id() const override { return "login"; }
    void OnSuccess() override;
};

} // namespace zentu
