/*
 * Ties an action to its start time and measures from there to the reply.
 */
#include "core/server/ServerRequest.h"

#include "core/server/ServerAction.h"

#include <stdexcept>
#include <utility>

namespace zentu
{

ServerRequest::ServerRequest(std::shared_ptr<ServerAction<>> action, float startTime)
    : requestStartTime(startTime)
    , serverAction(std::move(action))
{
    // Tests the member, not the argument: action has been moved from and is null by now.
    if (serverAction == nullptr)
        throw std::invalid_argument("ServerRequest: a request needs an action");
}

void ServerRequest::RequestDone(float now)
{
    duration = now - requestStartTime;
}

} // namespace zentu
