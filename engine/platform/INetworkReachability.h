#pragma once

namespace engine
{

/// Whether the device has a network it could reach a server through. A hint for retry timing, not a promise: a
/// reachable network may still have no way to the server. Injected; main thread only; cheap enough to ask every
/// frame.
class INetworkReachability
{
public:
    virtual ~INetworkReachability() = default;

    [[nodiscard]] virtual bool IsReachable() const = 0;
};

} // namespace engine
