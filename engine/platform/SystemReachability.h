#pragma once

#include "engine/platform/INetworkReachability.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine
{

class IClock;

// Where SystemReachability looks; tests point it at files of their own.
struct SystemReachabilitySources
{
    bool readInterfaces = true; // ask the system for its interfaces (getifaddrs)
    std::string routeTable = "/proc/net/route"; // empty: no routing table
};

/// Reachability of this machine: reachable when a network interface is up, is not a loopback one and has an IPv4
/// or IPv6 address (IPv6 link-local ones do not count: every interface has one, cable or not), or when the routing
/// table has a default route. The answer is kept for CacheSeconds of the clock, so asking every frame costs one
/// look-up a second, and a change of network shows within that second.
class SystemReachability final : public INetworkReachability
{
public:
    static constexpr double CacheSeconds = 1.0;

    // The clock must outlive this object.
    explicit SystemReachability(const IClock& clock, SystemReachabilitySources sources = {});

    [[nodiscard]] bool IsReachable() const override;

    // Whether a routing table in the /proc/net/route format has a default route that is up, on an interface other
    // than loopback.
    [[nodiscard]] static bool HasDefaultRoute(std::string_view routeTable);

private:
    [[nodiscard]] bool HasUsableInterface() const;
    [[nodiscard]] bool Measure() const;

    const IClock* m_Clock;
    SystemReachabilitySources m_Sources;
    mutable std::optional<double> m_MeasuredAt; // steady seconds of the cached answer
    mutable bool m_Reachable = false;
};

} // namespace engine
