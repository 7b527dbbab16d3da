#include "core/server/LoginServerAction.h"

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
    AddField("password", std::move(password));
    AddField("hashedId", std::move(hashedId));
}

void LoginServerAction::OnSuccess()
{
    ENGINE_LOG("#Plenk# DatabaseResult = ", engine::EnumToName(serverResult->id).value_or(""));
}

} // namespace zentu
