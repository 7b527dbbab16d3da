#include "core/server/ServerRequest.h"

#include "core/server/ServerAction.h"

#include "engine/object/World.h"

#include <stdexcept>
#include <utility>

namespace zentu
{

ServerRequest::ServerRequest(std::shared_ptr<ServerAction<>> action)
    : requestStartTime(RealtimeNow())
    , serverAction(std::move(action))
{
    if (serverAction == nullptr)
        throw std::invalid_argument("ServerRequest: a request needs an action");
}

float ServerRequest::RealtimeNow()
{
    const engine::World* world = engine::World::Current();
    return world != nullptr ? static_cast<float>(world->GetTime().RealtimeSinceStartup()) : 0.0f;
}

void ServerRequest::RequestDone()
{
    duration = RealtimeNow() - requestStartTime;
}

} // namespace zentu
