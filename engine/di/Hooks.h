#pragma once

namespace engine
{

// The hooks a context drives for the singles it makes when they are bound with their interfaces
// (Container::BindInterfacesAndSelf): a single implementing one of these is made when its context is initialised,
// and its hooks run in binding order, the contexts nearer the project first. A hook that throws is logged and the
// others still run.

/// Ticked once a frame, before the components' updates.
class ITickable
{
public:
    virtual ~ITickable() = default;
    virtual void Tick() = 0;
};

/// Ticked once per fixed step.
class IFixedTickable
{
public:
    virtual ~IFixedTickable() = default;
    virtual void FixedTick() = 0;
};

/// Ticked once a frame, after the components' late updates.
class ILateTickable
{
public:
    virtual ~ILateTickable() = default;
    virtual void LateTick() = 0;
};

/// Initialised once, when its context is initialised: after every component of the context has been injected.
class IInitializable
{
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

/// Disposed once, when its context ends (its scene unloads, its object goes), before the singles are destroyed;
/// the last initialised first.
class IDisposable
{
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace engine
