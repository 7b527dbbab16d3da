#pragma once

#include "core/EventMessage.h"

#include <string>
#include <utility>

namespace zentu
{

// Published by the account manager when the server no longer knows the device's login on an environment (its
// account is gone, say the server's database was wiped): the player's progress on that server is lost, and a new
// guest account is being registered. The system menu tells the player.
class LoginLostEvent final : public EventMessage
{
    ENGINE_TYPE(LoginLostEvent)

public:
    explicit LoginLostEvent(std::string environmentName)
        : environment(std::move(environmentName))
    {
    }

    const std::string environment; // the environment's name
};

} // namespace zentu
