/*
 * Looks up logins by environment name and declares which members are read and written as fields.
 * The mutable lookup makes a missing entry, the const one does not.
 */
#include "progression/PlayerLogin.h"

namespace zentu
{

void PlayerLogin::DeclareFields(engine::FieldTable<PlayerLogin>& fields)
{
    fields.Add("token", &PlayerLogin::token);
    fields.Add("password", &PlayerLogin::password);
    fields.Add("hashedId", &PlayerLogin::hashedId);
}

PlayerLogin& PlayerLoginData::GetLogin(std::string_view environment)
{
    if (const auto found = loginData.find(environment); found != loginData.end())
        return found->second;
    // References into a map stay valid when other entries are added, so a caller may hold this one
    // across later lookups.
    return loginData.emplace(std::string(environment), PlayerLogin()).first->second;
}

const PlayerLogin* PlayerLoginData::FindLogin(std::string_view environment) const
{
    const auto found = loginData.find(environment);
    return found != loginData.end() ? &found->second : nullptr;
}

void PlayerLoginData::DeclareFields(engine::FieldTable<PlayerLoginData>& fields)
{
    fields.Add("loginData", &PlayerLoginData::loginData);
}

} // namespace zentu
