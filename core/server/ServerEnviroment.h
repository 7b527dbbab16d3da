#pragma once

#include <string>

namespace engine
{
struct AppSettings;
}

namespace zentu
{

// One game server the client can talk to, made at start-up from the application settings. Its name keys the
// player's stored login, so a login made on one server is never sent to another.
class ServerEnviroment final
{
public:
    std::string name;
    std::string url; // scheme included, no trailing slash
    bool isProduction = false; // authored; nothing reads it
    bool isLocalhost = false; // authored; nothing reads it

    // The settings' current environment (which --server has already pointed elsewhere, when given). Throws
    // std::invalid_argument for settings without a current environment.
    [[nodiscard]] static ServerEnviroment FromSettings(const engine::AppSettings& settings);

    // "Local (ServerEnviroment)", as the start-up line names it.
    [[nodiscard]] std::string ToString() const;
};

} // namespace zentu
