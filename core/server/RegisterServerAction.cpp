/*
 * Builds a registration post in one of two forms and checks the login that comes back. The
 * constructor chosen decides whether a hashedId is posted, but OnSuccess demands both token and
 * hashedId from the reply either way.
 */
#include "core/server/RegisterServerAction.h"

#include "core/server/ServerReply.h"

#include "engine/base/Log.h"
#include "engine/serial/EnumNames.h"

#include <utility>

namespace zentu
{

void RegisterServerResult::DeclareFields(engine::FieldTable<RegisterServerResult>& fields)
{
    fields.AddBase<DatabaseResultObject>();
    fields.Add("token", &RegisterServerResult::token);
    fields.Add("hashedId", &RegisterServerResult::hashedId);
}

RegisterServerAction::RegisterServerAction(std::string password)
{
    AddField("password", std::move(password));
}

RegisterServerAction::RegisterServerAction(std::string hashedId, std::string password)
{
    AddField("password", std::move(password));
    AddField("hashedId", std::move(hashedId));
}

void RegisterServerAction::OnSuccess()
{
    // Kept as the device's login, which needs both: without them the next request would go out with no login.
    if (serverResult->token.empty() || serverResult->hashedId.empty())
        throw ServerReplyError("The reply to \"register\" has no token or no hashedId: no login was made");
    // Logs only the result's name, so neither token nor hashedId reaches the log; a value without
    // a name gives empty text.
    ENGINE_LOG("#Plenk# DatabaseResult = ", engine::EnumToName(serverResult->id).value_or(""));
}

} // namespace zentu
