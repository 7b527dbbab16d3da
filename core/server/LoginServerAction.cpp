/*
 * Builds the login post and accepts its reply only when that brings a token.
 */
#include "core/server/LoginServerAction.h"

#include "core/server/ServerReply.h"

#include "engine/base/Log.h"
#include "engine/serial/EnumNames.h"

#include <utility>

namespace zentu
{

void LoginServerResult::DeclareFields(engine::FieldTable<LoginServerResult>& fields)
{
    fields.AddBase<DatabaseResultObject>();
    fields.Add("token", &LoginServerResult::token);
}

LoginServerAction::LoginServerAction(std::string hashedId, std::string password)
{
    // Password goes first, the reverse of the parameters; both are std::string, so swapped
    // arguments would still compile.
    AddField("password", std::move(password));
    AddField("hashedId", std::move(hashedId));
}

void LoginServerAction::OnSuccess()
{
    // Throwing here also skips the success log below.
    if (serverResult->token.empty())
        throw ServerReplyError("The reply to \"login\" has no token: the login was not renewed");
    ENGINE_LOG("#Plenk# DatabaseResult = ", engine::EnumToName(serverResult->id).value_or(""));
}

} // namespace zentu
