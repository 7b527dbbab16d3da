#pragma once

#include "core/EventMessage.h"

#include <string>
#include <utility>

namespace zentu
{

// Published by the server module after a reply was accepted and applied, just before the finished action itself.
class RequestDoneEvent final : public EventMessage
{
    ENGINE_TYPE(RequestDoneEvent)

public:
    RequestDoneEvent(std::string name, float duration)
        : requestName(std::move(name))
        , requestDuration(duration)
    {
    }

    const std::string requestName; // the action's id; "processbuffer" for a batch
    const float requestDuration; // seconds from the request's creation to its accepted reply
};

} // namespace zentu
