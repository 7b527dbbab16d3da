/*
 * Walks agents over a freshly baked 20 m square of ground and checks where their objects end up. A
 * test adds its boxes, bakes, and only then spawns an agent, since an agent is placed on the mesh
 * as it is enabled. Orders go in through MoveTo or FollowPath, the scene is advanced so that the
 * agent moves its object, and the position is read back from the object's transform. Distances and
 * times are chosen so that a walk at the set speed has time to finish.
 */
#include "engine/nav/NavAgent.h"

#include "engine/nav/NavigationSystem.h"
#include "engine/object/Transform.h"
#include "tests/engine/nav/NavTestLevel.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using engine::Vector3;

// All area bits but the obstacle's: area 3 is bit 3, so the mask is 0xFFFFFFF7.
constexpr std::uint32_t WithoutWalkableObstacles = ~(1u << tests::NavTestLevel::WalkableObstacleArea);

class NavAgentTest : public ::testing::Test
{
protected:
    NavAgentTest()
    {
        // Only the collider is laid here. Each test bakes for itself, after adding its walls,
        // because a bake takes in just the boxes that stand at that moment.
        m_Level.Ground();
    }

    // An agent on a new object standing at position, enabled at once (it is placed on the mesh then).
    engine::NavAgent& Agent(const Vector3& position, float speed = 3.5f)
    {
        engine::GameObject& object = m_Level.Scene().Spawn("Alien");
        // Kept inactive while it is set up, so that position and speed are in place when
        // activation enables the agent. An agent enabled earlier would look for the mesh at the
        // wrong spot.
        object.SetActive(false);
        object.GetTransform().SetPosition(position);
        auto& agent = object.AddComponent<engine::NavAgent>();
        agent.SetSpeed(speed);
        object.SetActive(true);
        return agent;
    }

    [[nodiscard]] static Vector3 Where(const engine::NavAgent& agent) { return agent.GetTransform().Position(); }

    tests::NavTestLevel m_Level;
};

TEST_F(NavAgentTest, EnabledAgentStandsOnTheMeshBelowItsObject)
{
    m_Level.Bake();
    // Starts 1.2 m up: height must drop to the mesh while x stays as it was.
    engine::NavAgent& agent = Agent({3.0f, 1.2f, -2.0f});
    EXPECT_TRUE(agent.IsOnMesh());
    EXPECT_NEAR(Where(agent).y, 0.0f, 0.15f);
    EXPECT_NEAR(Where(agent).x, 3.0f, 1e-3f);
    EXPECT_FALSE(agent.HasDestination());
    // Without an order the distance left is infinite, so a caller testing for a small distance
    // doesn't take an idle agent for one that has arrived.
    EXPECT_TRUE(std::isinf(agent.RemainingDistance()));
}

TEST_F(NavAgentTest, AgentFarFromTheMeshStaysOffItWithAWarning)
{
    m_Level.Bake();
    tests::CapturedLog log;
    engine::NavAgent& agent = Agent({0.0f, 30.0f, 0.0f});
    EXPECT_FALSE(agent.IsOnMesh());
    EXPECT_TRUE(log.ContainsWarning("not near the navigation mesh"));
    EXPECT_FALSE(agent.MoveTo({5.0f, 0.0f, 5.0f}));
    m_Level.Scene().Advance(0.5);
    // Compared exactly, since an agent off the mesh must not write to its object's position at
    // all.
    EXPECT_EQ(Where(agent), Vector3(0.0f, 30.0f, 0.0f)) << "an agent off the mesh moved its object";
}

TEST_F(NavAgentTest, AgentWalksToItsDestinationAndStopsThere)
{
    m_Level.Bake();
    engine::NavAgent& agent = Agent({-6.0f, 0.0f, -6.0f});
    const Vector3 goal(6.0f, 0.0f, 6.0f);
    ASSERT_TRUE(agent.MoveTo(goal));

    m_Level.Scene().Advance(1.0);
    // Its object is moved every frame, facing the way it goes.
    const Vector3 underway = Where(agent);
    // At 3.5 m/s along the diagonal a full second gains about 2.5 m in x, from -6 to -3.5. The
    // bound of -4.5 leaves room for getting up to speed.
    EXPECT_GT(underway.x, -4.5f) << "it did not set off";
    EXPECT_GT(engine::Dot(agent.GetTransform().Forward(), engine::Normalize(goal - underway)), 0.9f);
    EXPECT_GT(agent.RemainingDistance(), 5.0f);
    // Nothing stands in the way, so the distance along the path can hardly exceed the straight
    // line.
    EXPECT_LT(agent.RemainingDistance(), engine::Distance(underway, goal) + 0.5f);

    // The whole way is about 17 m, or 4.9 s at 3.5 m/s. Six seconds in all leave about one for
    // speeding up and braking.
    m_Level.Scene().Advance(5.0);
    EXPECT_LT(engine::PlanarDistance(Where(agent), goal), 0.1f);
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    // A moment to settle first, so that the last centimetres of arriving don't count as drifting.
    m_Level.Scene().Advance(0.5);
    const Vector3 stopped = Where(agent);
    m_Level.Scene().Advance(1.0);
    EXPECT_LT(engine::Distance(Where(agent), stopped), 0.01f) << "it did not stop at its destination";
    EXPECT_LT(engine::Magnitude(agent.Velocity()), 0.01f);
}

TEST_F(NavAgentTest, AgentGoesAroundAWallToReachTheOtherSide)
{
    m_Level.Box("Wall", {-2.0f, 1.5f, 0.0f}, {16.0f, 3.0f, 0.5f});
    m_Level.Bake();
    engine::NavAgent& agent = Agent({0.0f, 0.0f, -5.0f});
    ASSERT_TRUE(agent.MoveTo({0.0f, 0.0f, 5.0f}));
    float farthestRight = -100.0f;
    for (int frame = 0; frame < 8 * 60; ++frame)
    {
        // One frame at a time, so that the position is checked all along the way and a crossing of
        // the wall can't slip by between two looks.
        m_Level.Scene().Step(1);
        const Vector3 at = Where(agent);
        farthestRight = std::max(farthestRight, at.x);
        // Never through the wall, which stands from x -10 to 6.
        if (std::abs(at.z) < 0.25f)
        {
            ASSERT_GT(at.x, 6.0f) << "walked through the wall at frame " << frame;
        }
    }
    EXPECT_GT(farthestRight, 6.0f);
    EXPECT_LT(engine::PlanarDistance(Where(agent), {0.0f, 0.0f, 5.0f}), 0.1f);
}

TEST_F(NavAgentTest, StoppedAgentStandsStillAndSetsOffAgainWhenLetGo)
{
    m_Level.Bake();
    engine::NavAgent& agent = Agent({-6.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.MoveTo({6.0f, 0.0f, 0.0f}));
    m_Level.Scene().Advance(1.0);
    agent.SetStopped(true);
    EXPECT_TRUE(agent.IsStopped());
    m_Level.Scene().Advance(1.0); // it brakes
    const Vector3 halted = Where(agent);
    m_Level.Scene().Advance(1.0);
    EXPECT_LT(engine::Distance(Where(agent), halted), 0.01f) << "a stopped agent kept walking";
    // Two seconds at full speed would bring it from -6 to 1 at most, so it was halted well short
    // of its goal at 6.
    EXPECT_LT(halted.x, 3.0f);

    // A new order while stopped is kept for later.
    ASSERT_TRUE(agent.MoveTo({6.0f, 0.0f, 4.0f}));
    m_Level.Scene().Advance(0.5);
    EXPECT_LT(engine::Distance(Where(agent), halted), 0.01f);
    agent.SetStopped(false);
    m_Level.Scene().Advance(5.0);
    EXPECT_LT(engine::PlanarDistance(Where(agent), {6.0f, 0.0f, 4.0f}), 0.1f);
}

TEST_F(NavAgentTest, AreaMaskTurnedOnLetsItCrossTheWalkableObstacle)
{
    // The barrier spans the full width of the ground from z -1 to 1, so there is no way round it,
    // and its top is only 0.3 m high.
    m_Level.Box("Barrier", {0.0f, 0.15f, 0.0f}, {20.0f, 0.3f, 2.0f}, tests::NavTestLevel::ObstacleLayer,
                tests::NavTestLevel::WalkableObstacleArea);
    m_Level.Bake();
    engine::NavAgent& agent = Agent({0.0f, 0.0f, -6.0f});
    agent.SetAreaMask(WithoutWalkableObstacles);
    // The order is accepted although the far side is out of reach: the agent walks as far as its
    // areas let it, up to the near edge of the barrier.
    ASSERT_TRUE(agent.MoveTo({0.0f, 0.0f, 6.0f}));
    m_Level.Scene().Advance(5.0);
    EXPECT_LT(Where(agent).z, -1.0f) << "it crossed an obstacle its areas do not allow";

    agent.SetAreaMask(engine::AllNavAreas);
    // Ordered anew, so the test doesn't depend on the earlier path being planned again when the
    // mask changes.
    ASSERT_TRUE(agent.MoveTo({0.0f, 0.0f, 6.0f}));
    m_Level.Scene().Advance(5.0);
    EXPECT_LT(engine::PlanarDistance(Where(agent), {0.0f, 0.0f, 6.0f}), 0.1f);
}

TEST_F(NavAgentTest, AgentFollowsAPartialPathToItsEnd)
{
    // As wide as the ground, so no gap is left and the path has to stop on the near side.
    m_Level.Box("Wall", {0.0f, 1.5f, 0.0f}, {20.0f, 3.0f, 0.5f});
    m_Level.Bake();
    engine::NavAgent& agent = Agent({-4.0f, 0.0f, -6.0f});
    const engine::NavPath path = m_Level.Nav().FindPath(Where(agent), {3.0f, 0.0f, 6.0f});
    ASSERT_EQ(path.Status(), engine::NavPathStatus::Partial);
    ASSERT_TRUE(agent.FollowPath(path));
    m_Level.Scene().Advance(5.0);
    EXPECT_LT(engine::PlanarDistance(Where(agent), path.Corners().back()), 0.15f);

    EXPECT_FALSE(agent.FollowPath(engine::NavPath{})) << "an invalid path was taken";
}

TEST_F(NavAgentTest, FasterAgentCoversMoreGround)
{
    m_Level.Bake();
    engine::NavAgent& slow = Agent({-8.0f, 0.0f, -3.0f}, 1.0f);
    engine::NavAgent& fast = Agent({-8.0f, 0.0f, 3.0f}, 1.0f);
    // Raised after the agent was enabled, to show that a new speed reaches an agent already on the
    // mesh.
    fast.SetSpeed(2.0f);
    ASSERT_TRUE(slow.MoveTo({8.0f, 0.0f, -3.0f}));
    ASSERT_TRUE(fast.MoveTo({8.0f, 0.0f, 3.0f}));
    m_Level.Scene().Advance(3.0);
    const float slowWay = Where(slow).x + 8.0f;
    const float fastWay = Where(fast).x + 8.0f;
    // Three seconds at 1 m/s and at 2 m/s make 3 m and 6 m. The margins take in the time spent
    // speeding up.
    EXPECT_NEAR(slowWay, 3.0f, 0.5f);
    EXPECT_NEAR(fastWay, 6.0f, 0.7f);
}

TEST_F(NavAgentTest, DisabledAgentLeavesTheCrowdAndForgetsItsOrder)
{
    m_Level.Bake();
    engine::NavAgent& agent = Agent({-6.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.MoveTo({6.0f, 0.0f, 0.0f}));
    m_Level.Scene().Advance(0.5);
    agent.SetEnabled(false);
    const Vector3 left = Where(agent);
    m_Level.Scene().Advance(1.0);
    EXPECT_EQ(Where(agent), left);
    agent.SetEnabled(true);
    EXPECT_FALSE(agent.HasDestination());
    m_Level.Scene().Advance(1.0);
    // Enabling may set it on the mesh again, hence a small margin here where the disabled agent
    // was compared exactly.
    EXPECT_LT(engine::PlanarDistance(Where(agent), left), 0.05f);
}

} // namespace
