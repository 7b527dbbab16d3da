#pragma once

namespace zentu
{

// What the player-data download is known by on the event hub: its publication means the player's data has been
// applied. Subscribers take it whatever the player-data record's class.
class IGetDataServerAction
{
public:
    virtual ~IGetDataServerAction() = default;
};

} // namespace zentu
