#include "engine/nav/NavigationSystem.h"

#include "engine/nav/NavPath.h"
#include "tests/engine/nav/NavTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

using engine::NavPathStatus;
using engine::Vector3;

constexpr std::uint32_t WithoutWalkableObstacles = ~(1u << tests::NavTestLevel::WalkableObstacleArea);

[[nodiscard]] float PathLength(const engine::NavPath& path)
{
    float length = 0.0f;
    for (std::size_t i = 1; i < path.Corners().size(); ++i)
        length += engine::Distance(path.Corners()[i - 1], path.Corners()[i]);
    return length;
}

TEST(NavNearestPoint, FindsTheMeshWithinTheRadiusAndNothingBeyondIt)
{
    tests::NavTestLevel level;
    level.Ground();
    level.Bake();
    engine::NavigationSystem& nav = level.Nav();

    const auto on = nav.NearestPoint({2.0f, 0.0f, 3.0f}, 0.5f);
    ASSERT_TRUE(on.has_value());
    EXPECT_NEAR(on->position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(on->position.z, 3.0f, 1e-3f);
    EXPECT_NEAR(on->position.y, 0.0f, 0.15f);
    EXPECT_EQ(on->area, engine::WalkableNavArea);

    // 2 m above the ground: found within 3 m, not within 1.5 m.
    const auto above = nav.NearestPoint({0.0f, 2.0f, 0.0f}, 3.0f);
    ASSERT_TRUE(above.has_value());
    EXPECT_NEAR(above->distance, 2.0f, 0.15f);
    EXPECT_FALSE(nav.NearestPoint({0.0f, 2.0f, 0.0f}, 1.5f).has_value());

    // Off the edge of the ground (which the agent's radius keeps 0.5 m in from its 10 m rim): the rim is nearest.
    const auto beside = nav.NearestPoint({12.0f, 0.0f, 0.0f}, 3.0f);
    ASSERT_TRUE(beside.has_value());
    EXPECT_NEAR(beside->position.x, 9.5f, 0.2f);
    EXPECT_FALSE(nav.NearestPoint({12.0f, 0.0f, 0.0f}, 2.0f).has_value());
}

TEST(NavNearestPoint, IsASphereNotABox)
{
    tests::NavTestLevel level;
    level.Ground();
    level.Bake();
    // 1.5 m off the rim to the side and 1.5 m up: inside a box of half size 2, outside a sphere of radius 2.
    EXPECT_FALSE(level.Nav().NearestPoint({11.0f, 1.5f, 0.0f}, 2.0f).has_value());
    EXPECT_TRUE(level.Nav().NearestPoint({11.0f, 1.5f, 0.0f}, 2.2f).has_value());
}

TEST(NavNearestPoint, AnyRadiusOrDistanceAnswersAtOnce)
{
    tests::NavTestLevel level;
    level.Ground();
    level.Bake();
    engine::NavigationSystem& nav = level.Nav();

    // A search as wide as a continent looks only where the mesh is.
    const auto wide = nav.NearestPoint({2.0f, 0.0f, 3.0f}, 1e7f);
    ASSERT_TRUE(wide.has_value());
    EXPECT_NEAR(wide->position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(wide->distance, 0.0f, 0.15f);
    const auto far = nav.NearestPoint({1e6f, 0.0f, 0.0f}, 2e6f);
    ASSERT_TRUE(far.has_value());
    EXPECT_NEAR(far->position.x, 9.5f, 0.2f);
    // Points the library cannot measure from find nothing, however wide the search.
    EXPECT_FALSE(nav.NearestPoint({1e20f, 0.0f, 0.0f}, 1e21f).has_value());
    EXPECT_FALSE(nav.NearestPoint({0.0f, -3e38f, 0.0f}, 3e38f).has_value());
}

TEST(NavPath, GoesAroundAWallAndIsPartialWhenTheWallCloses)
{
    tests::NavTestLevel level;
    level.Ground();
    // A wall across the middle with a gap on the +x side.
    level.Box("Wall", {-2.0f, 1.5f, 0.0f}, {16.0f, 3.0f, 0.5f});
    level.Bake();

    const engine::NavPath around = level.Nav().FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f});
    ASSERT_EQ(around.Status(), NavPathStatus::Complete);
    ASSERT_GE(around.Corners().size(), 3u) << "the path went straight through the wall";
    EXPECT_NEAR(around.Corners().front().z, -5.0f, 1e-3f);
    EXPECT_NEAR(around.Corners().back().z, 5.0f, 1e-3f);
    const bool passesTheGap =
        std::any_of(around.Corners().begin(), around.Corners().end(), [](const Vector3& c) { return c.x > 6.0f; });
    EXPECT_TRUE(passesTheGap);
    EXPECT_GT(PathLength(around), 16.0f);

    tests::NavTestLevel closed;
    closed.Ground();
    closed.Box("Wall", {0.0f, 1.5f, 0.0f}, {20.0f, 3.0f, 0.5f});
    closed.Bake();
    const engine::NavPath blocked = closed.Nav().FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f});
    ASSERT_EQ(blocked.Status(), NavPathStatus::Partial);
    ASSERT_FALSE(blocked.Corners().empty());
    // It ends where the mesh comes nearest to the goal: at the foot of the wall, on the near side.
    EXPECT_LT(blocked.Corners().back().z, 0.0f);
    EXPECT_GT(blocked.Corners().back().z, -1.5f);
}

TEST(NavPath, AreaMaskDecidesWhetherAWalkableObstacleMayBeCrossed)
{
    tests::NavTestLevel level;
    level.Ground();
    // A low barrier on the obstacle layer across the whole ground, marked as an obstacle some may cross.
    level.Box("Barrier", {0.0f, 0.15f, 0.0f}, {20.0f, 0.3f, 2.0f}, tests::NavTestLevel::ObstacleLayer,
              tests::NavTestLevel::WalkableObstacleArea);
    level.Bake();

    const engine::NavPath over = level.Nav().FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f});
    EXPECT_EQ(over.Status(), NavPathStatus::Complete);
    const engine::NavPath held = level.Nav().FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}, WithoutWalkableObstacles);
    EXPECT_EQ(held.Status(), NavPathStatus::Partial) << "an agent without the obstacle area crossed it";

    const auto onBarrier = level.Nav().NearestPoint({0.0f, 0.3f, 0.0f}, 0.5f);
    ASSERT_TRUE(onBarrier.has_value());
    EXPECT_EQ(onBarrier->area, tests::NavTestLevel::WalkableObstacleArea);
    EXPECT_FALSE(level.Nav().NearestPoint({0.0f, 0.3f, 0.0f}, 0.5f, WithoutWalkableObstacles).has_value());

    const engine::NavTriangulation triangles = level.Nav().Triangulate();
    ASSERT_EQ(triangles.indices.size(), triangles.areas.size() * 3);
    for (int index : triangles.indices)
        ASSERT_LT(std::size_t(index), triangles.vertices.size());
    EXPECT_NE(std::find(triangles.areas.begin(), triangles.areas.end(), 0), triangles.areas.end());
    EXPECT_NE(std::find(triangles.areas.begin(), triangles.areas.end(), tests::NavTestLevel::WalkableObstacleArea),
              triangles.areas.end());
}

TEST(NavPath, MarkedGroundOffTheObstacleLayerIsLeftOutAsNotWalkable)
{
    tests::NavTestLevel level;
    level.Ground();
    // The same barrier on the default layer: an obstacle marker there means not walkable.
    level.Box("Hedge", {0.0f, 0.15f, 0.0f}, {20.0f, 0.3f, 2.0f}, 0, tests::NavTestLevel::WalkableObstacleArea);
    level.Bake();
    EXPECT_EQ(level.Nav().FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}).Status(), NavPathStatus::Partial);
}

TEST(NavPath, EndsOffTheMeshOrNoMeshGiveAnInvalidPath)
{
    tests::NavTestLevel level;
    const Vector3 a(0.0f, 0.0f, -5.0f);
    const Vector3 b(0.0f, 0.0f, 5.0f);
    EXPECT_EQ(level.Nav().FindPath(a, b).Status(), NavPathStatus::Invalid) << "a path without a mesh";
    EXPECT_FALSE(level.Nav().NearestPoint(a, 10.0f).has_value());
    EXPECT_TRUE(level.Nav().Triangulate().indices.empty());

    level.Ground();
    level.Bake();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(level.Nav().FindPath({0.0f, 50.0f, 0.0f}, b).Status(), NavPathStatus::Invalid);
    EXPECT_EQ(level.Nav().FindPath(a, {0.0f, 0.0f, 40.0f}).Status(), NavPathStatus::Invalid);
    EXPECT_EQ(level.Nav().FindPath({nan, 0.0f, 0.0f}, b).Status(), NavPathStatus::Invalid);
    EXPECT_TRUE(level.Nav().FindPath(a, b).Corners().size() >= 2);
    EXPECT_FALSE(level.Nav().NearestPoint({nan, 0.0f, 0.0f}, 1.0f).has_value());
    EXPECT_FALSE(level.Nav().NearestPoint(a, infinity).has_value());
    EXPECT_FALSE(level.Nav().NearestPoint(a, -1.0f).has_value());
}

} // namespace
