#include "core/server/RegisterServerAction.h"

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
    ENGINE_LOG("#Plenk# DatabaseResult = ", engine::EnumToName(serverResult->id).value_or(""));
}

} // namespace zentu
