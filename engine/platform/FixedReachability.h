#pragma once

#include "engine/platform/INetworkReachability.h"

namespace engine
{

/// Reachability that says what it is told, for tests and for runs that must not depend on the machine's network.
class FixedReachability final : public INetworkReachability
{
public:
    explicit FixedReachability(bool reachable = true)
        : m_Reachable(reachable)
    {
    }

    void SetReachable(bool reachable) { m_Reachable = reachable; }

    [[nodiscard]] bool IsReachable() const override { return m_Reachable; }

private:
    bool m_Reachable;
};

} // namespace engine
