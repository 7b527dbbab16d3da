#pragma once

#include "core/server/ServerAction.h"

#include <string>
#include <string_view>

namespace zentu
{

// The reply to "register": the new account's login.
struct RegisterServerResult : DatabaseResultObject
{
    std::string token; // a secret: never logged
    std::string hashedId;

    static void DeclareFields(engine::FieldTable<RegisterServerResult>& fields);
};

// "register": makes a guest account. The sender keeps the login from serverResult once the request is done.
class RegisterServerAction final : public ServerAction<RegisterServerResult>
{
    ENGINE_TYPE(RegisterServerAction)

public:
    using RegisterServerResult = zentu::RegisterServerResult;

    // Posts "password".
    explicit RegisterServerAction(std::string password);
    // Posts "password", then "hashedId".
    RegisterServerAction(std::string hashedId, std::string password);

    [[nodiscard]] std::string_view id() const override { return "register"; }
    void OnSuccess() override;
};

} // namespace zentu
