#pragma once

#include "core/EventMessage.h"

namespace zentu
{

// On the hub once a mission's end is fully dealt with: the server has answered the mission's end and the menu scene
// has loaded, in either order. The seamless loading overlay goes on it.
class EndGameProcessed final : public EventMessage
{
    ENGINE_TYPE(EndGameProcessed)
};

} // namespace zentu
