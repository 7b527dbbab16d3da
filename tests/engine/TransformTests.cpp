#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace
{

constexpr float Tolerance = 1e-4f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, Tolerance);
    EXPECT_NEAR(actual.y, expected.y, Tolerance);
    EXPECT_NEAR(actual.z, expected.z, Tolerance);
}

struct PoseCase
{
    const char* name;
    glm::vec3 parentPosition;
    glm::vec3 parentEuler;
    glm::vec3 parentScale;
    glm::vec3 childLocal;
    glm::vec3 expectedWorld;
};

void PrintTo(const PoseCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class WorldPoseTest : public ::testing::TestWithParam<PoseCase>
{
protected:
    tests::TestScene m_Scene;
};

TEST_P(WorldPoseTest, ChildWorldPositionFollowsTheParentChain)
{
    const PoseCase& c = GetParam();
    engine::GameObject& rig = m_Scene.Spawn("Rig");
    engine::Transform& parent = rig.GetTransform();
    parent.SetPosition(c.parentPosition);
    parent.SetEulerAngles(c.parentEuler);
    parent.SetLocalScale(c.parentScale);
    engine::Transform& child = rig.CreateChild("Muzzle").GetTransform();
    child.SetLocalPosition(c.childLocal);

    ExpectNear(child.Position(), c.expectedWorld, "world position");
    ExpectNear(parent.TransformPoint(c.childLocal), c.expectedWorld, "TransformPoint");
    ExpectNear(parent.InverseTransformPoint(c.expectedWorld), c.childLocal, "InverseTransformPoint");

    child.SetPosition(c.expectedWorld + glm::vec3(0.0f, 1.0f, 0.0f));
    ExpectNear(child.Position(), c.expectedWorld + glm::vec3(0.0f, 1.0f, 0.0f), "position set in world space");
}

INSTANTIATE_TEST_SUITE_P(
    Chains, WorldPoseTest,
    ::testing::Values(PoseCase{"Translated", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {1, 2, 4}},
                      // +90 degrees of yaw turns forward (+Z) into right (+X).
                      PoseCase{"YawedRight", {1, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {2, 0, 0}},
                      PoseCase{"YawedAndScaled", {1, 0, 0}, {0, 90, 0}, {2, 2, 2}, {0, 0, 1}, {3, 0, 0}},
                      // +90 degrees of pitch turns forward down.
                      PoseCase{"PitchedDown", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 2}, {0, -2, 0}},
                      PoseCase{"NonUniformScale", {0, 0, 0}, {0, 0, 0}, {1, 3, 1}, {0, 1, 1}, {0, 3, 1}}),
    [](const ::testing::TestParamInfo<PoseCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(Transform, DirectionsFollowTheWorldRotation)
{
    tests::TestScene scene;
    engine::Transform& t = scene.Spawn("Camera").GetTransform();
    t.SetEulerAngles({0.0f, 90.0f, 0.0f});

    ExpectNear(t.Forward(), {1, 0, 0}, "forward");
    ExpectNear(t.Right(), {0, 0, -1}, "right");
    ExpectNear(t.Up(), {0, 1, 0}, "up");
    ExpectNear(t.Left(), {0, 0, 1}, "left");
    ExpectNear(t.TransformDirection({0, 0, 2}), {2, 0, 0}, "TransformDirection ignores position and scale");
    ExpectNear(t.InverseTransformDirection({1, 0, 0}), {0, 0, 1}, "InverseTransformDirection");

    t.Translate({0, 0, 1});
    ExpectNear(t.Position(), {1, 0, 0}, "Translate moves along its own forward");
    t.Translate({0, 0, 1}, engine::Space::World);
    ExpectNear(t.Position(), {1, 0, 1}, "Translate in world space");
    t.Rotate({0, -90, 0});
    ExpectNear(t.Forward(), {0, 0, 1}, "Rotate in local space");
}

TEST(Transform, LookAtPointsForwardAtTheTarget)
{
    tests::TestScene scene;
    engine::Transform& t = scene.Spawn("Turret").GetTransform();
    t.SetPosition({1, 1, 1});
    t.LookAt({1, 1, 5});
    ExpectNear(t.Forward(), {0, 0, 1}, "straight ahead");
    t.LookAt({4, 1, 1});
    ExpectNear(t.Forward(), {1, 0, 0}, "to the right");
    ExpectNear(t.Up(), {0, 1, 0}, "up stays up");
}

TEST(Transform, SetParentKeepsTheWorldPoseOnlyWhenAsked)
{
    tests::TestScene scene;
    engine::Transform& vehicle = scene.Spawn("Vehicle").GetTransform();
    vehicle.SetPosition({10, 0, 0});
    vehicle.SetEulerAngles({0, 90, 0});
    engine::Transform& kept = scene.Spawn("Kept").GetTransform();
    kept.SetPosition({0, 0, 5});
    engine::Transform& local = scene.Spawn("Local").GetTransform();
    local.SetPosition({0, 0, 5});

    ASSERT_TRUE(kept.SetParent(&vehicle));
    ASSERT_TRUE(local.SetParent(&vehicle, false));

    ExpectNear(kept.Position(), {0, 0, 5}, "kept world position");
    ExpectNear(kept.Forward(), {0, 0, 1}, "kept world rotation");
    ExpectNear(local.LocalPosition(), {0, 0, 5}, "local position unchanged");
    ExpectNear(local.Position(), {15, 0, 0}, "so the world position moved with the parent");

    ASSERT_TRUE(kept.SetParent(nullptr));
    ExpectNear(kept.Position(), {0, 0, 5}, "back to a root, same place");
    EXPECT_EQ(kept.Parent(), nullptr);
}

TEST(Transform, ParentingIntoItsOwnSubtreeIsRefused)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    engine::GameObject& root = scene.Spawn("Root");
    engine::GameObject& child = root.CreateChild("Child");
    engine::GameObject& grandchild = child.CreateChild("Grandchild");

    EXPECT_FALSE(root.GetTransform().SetParent(&grandchild.GetTransform()));
    EXPECT_FALSE(root.GetTransform().SetParent(&root.GetTransform()));
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_EQ(grandchild.Parent(), &child);
    EXPECT_TRUE(log.ContainsError("Root"));
}

TEST(Transform, SiblingOrderAndChildSearchByName)
{
    tests::TestScene scene;
    engine::GameObject& weapon = scene.Spawn("Weapon");
    weapon.CreateChild("Body");
    weapon.CreateChild("MuzzleFlash");
    weapon.CreateChild("Hands_L");
    engine::Transform& t = weapon.GetTransform();

    ASSERT_NE(t.FindChildContaining("Muzzle"), nullptr);
    EXPECT_EQ(t.FindChildContaining("Muzzle")->Owner().Name(), "MuzzleFlash");
    EXPECT_EQ(t.FindChildContaining("Scope"), nullptr);

    t.Child(2).SetSiblingIndex(0);
    t.Child(1).SetAsLastSibling();
    std::vector<std::string> order;
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        order.push_back(t.Child(i).Owner().Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Hands_L", "MuzzleFlash", "Body"}));
    EXPECT_EQ(t.Child(2).SiblingIndex(), 2u);
}

TEST(Transform, MovingUnderAnInactiveParentDisablesTheObject)
{
    class Flag final : public engine::Component
    {
    public:
        void OnEnabled() override { enabled = true; }
        void OnDisabled() override { enabled = false; }
        bool enabled = false;
    };
    tests::TestScene scene;
    engine::GameObject& holster = scene.Spawn("Holster");
    holster.SetActive(false);
    engine::GameObject& pistol = scene.Spawn("Pistol");
    auto& flag = pistol.AddComponent<Flag>();
    ASSERT_TRUE(flag.enabled);

    pistol.GetTransform().SetParent(&holster.GetTransform());
    EXPECT_FALSE(flag.enabled);
    EXPECT_FALSE(pistol.ActiveInHierarchy());
    EXPECT_TRUE(pistol.ActiveSelf());

    pistol.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(flag.enabled);
}

TEST(GameObjectLayers, LayersOutsideTheRangeAreRefused)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    engine::GameObject& alien = scene.Spawn("Alien");
    engine::GameObject& head = alien.CreateChild("Head");

    EXPECT_TRUE(alien.SetLayerRecursively(8));
    EXPECT_EQ(head.Layer(), 8);
    EXPECT_FALSE(alien.SetLayerRecursively(32));
    EXPECT_FALSE(alien.SetLayer(-1));
    EXPECT_EQ(alien.Layer(), 8);
    EXPECT_EQ(head.Layer(), 8);
    EXPECT_TRUE(log.ContainsError("32"));
}

} // namespace
