#pragma once

#include "engine/base/TypeInfo.h"

#include <string_view>

namespace zentu
{

// Base of everything published on the event hub. An event's class is its identity: a subscriber names a class or
// an interface and receives every event that is, derives from or implements it. Events carry their data in
// members set at construction; subscribers read them during the delivery and keep nothing. Each event class
// declares its short name with ENGINE_TYPE (an event class without one cannot be made).
class EventMessage
{
public:
    virtual ~EventMessage() = default;

    // The short name of the run-time class, as the hub logs it.
    [[nodiscard]] virtual std::string_view TypeName() const = 0;
    [[nodiscard]] virtual engine::TypeId GetTypeId() const = 0;

protected:
    EventMessage() = default;
    EventMessage(const EventMessage&) = default;
    EventMessage& operator=(const EventMessage&) = default;
};

} // namespace zentu
