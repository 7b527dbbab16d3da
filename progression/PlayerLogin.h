#pragma once

#include "engine/serial/FieldTable.h"

#include <map>
#include <string>
#include <string_view>

namespace zentu
{

// The device's login on one game server. Every member is a secret: the record is kept only in the credential store
// and never logged.
struct PlayerLogin
{
    std::string token; // sent with every request
    std::string password;
    std::string hashedId; // the account id the server gave at registration

    [[nodiscard]] bool isAlreadyRegistered() const { return !hashedId.empty(); }

    static void DeclareFields(engine::FieldTable<PlayerLogin>& fields);
};

// The logins of every server environment the device has played on, by environment name; stored whole as JSON under
// StorageKey in the credential store.
struct PlayerLoginData
{
    static constexpr std::string_view StorageKey = "PlayerLoginData";

    std::map<std::string, PlayerLogin, std::less<>> loginData;

    // That environment's login; an empty one is made and kept (in memory) when there is none.
    PlayerLogin& GetLogin(std::string_view environment);
    // That environment's login; null when there is none.
    [[nodiscard]] const PlayerLogin* FindLogin(std::string_view environment) const;

    static void DeclareFields(engine::FieldTable<PlayerLoginData>& fields);
};

} // namespace zentu
