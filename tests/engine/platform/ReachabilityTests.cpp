#include "engine/platform/FixedReachability.h"
#include "engine/platform/SystemReachability.h"
#include "engine/time/Clock.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr const char* RouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
constexpr const char* DefaultRoute = "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
constexpr const char* SubnetRoute = "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";

TEST(Reachability, DefaultRouteIsReadFromTheRoutingTable)
{
    struct Case
    {
        const char* name;
        std::string table;
        bool expected;
    };
    const Case cases[] = {
        {"DefaultRoute", std::string(RouteHeader) + SubnetRoute + DefaultRoute, true},
        {"OnlyTheLocalSubnet", std::string(RouteHeader) + SubnetRoute, false},
        {"DefaultRouteDown",
         std::string(RouteHeader) + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", false},
        {"DefaultRouteOnLoopback",
         std::string(RouteHeader) + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"HeaderOnly", RouteHeader, false},
        {"NoTrailingLineBreak", std::string(RouteHeader) + "wlan0 00000000 0101A8C0 0003 0 0 600 00000000 0 0 0", true},
        {"Garbage", "no table here\n\x01\x02 00000000\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::SystemReachability::HasDefaultRoute(c.table), c.expected);
    }
}

TEST(Reachability, AnswerIsKeptForASecondThenMeasuredAgain)
{
    tests::TempDir scratch;
    scratch.WriteFile("route", std::string(RouteHeader) + DefaultRoute);
    engine::ManualClock clock;
    const engine::SystemReachability reachability(clock, {false, (scratch.Path() / "route").string()});

    EXPECT_TRUE(reachability.IsReachable());
    scratch.WriteFile("route", RouteHeader);
    clock.Advance(0.9);
    EXPECT_TRUE(reachability.IsReachable()) << "measured again within the second";
    clock.Advance(0.2);
    EXPECT_FALSE(reachability.IsReachable());
}

TEST(Reachability, MissingRoutingTableWithoutInterfacesIsUnreachable)
{
    engine::ManualClock clock;
    const engine::SystemReachability reachability(clock, {false, "/nonexistent/route"});
    EXPECT_FALSE(reachability.IsReachable());
}

TEST(Reachability, FixedReachabilityOverridesTheMachine)
{
    engine::FixedReachability reachability;
    const engine::INetworkReachability& asked = reachability;
    EXPECT_TRUE(asked.IsReachable());
    reachability.SetReachable(false);
    EXPECT_FALSE(asked.IsReachable());
}

} // namespace
