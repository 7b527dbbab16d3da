#pragma once

namespace zentu
{

// The game's hook into the core manager: started after the modules, ticked after the scenes.
class ICoreManagerImplementation
{
public:
    virtual ~ICoreManagerImplementation() = default;

    virtual void Init() = 0;
    virtual void DoUpdate() = 0;
};

} // namespace zentu
