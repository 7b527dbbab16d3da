#pragma once

namespace zentu
{

// Base of everything published on the event hub. An event's class is its identity: a subscriber names a class or
// an interface and receives every event that is, derives from or implements it. Events carry their data in
// members set at construction; subscribers read them during the delivery and keep nothing.
class EventMessage
{
public:
    virtual ~EventMessage() = default;

protected:
    EventMessage() = default;
    EventMessage(const EventMessage&) = default;
    EventMessage& operator=(const EventMessage&) = default;
};

} // namespace zentu
