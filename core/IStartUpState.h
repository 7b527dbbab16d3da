#pragma once

namespace zentu
{

// What the screens of every scene may ask of the game's start-up: whether this run is the first on this device for
// the current server environment. The game launcher of the core scene answers it; a scene without the launcher
// resolves none.
class IStartUpState
{
public:
    virtual ~IStartUpState() = default;

    // True for the whole run when the device had no account for the current environment at the start.
    [[nodiscard]] virtual bool isFirstStartUp() const = 0;

protected:
    IStartUpState() = default;
    IStartUpState(const IStartUpState&) = default;
    IStartUpState& operator=(const IStartUpState&) = default;
};

} // namespace zentu
