/*
 * Builds small object hierarchies in a test scene, moves parts of them and checks the poses,
 * sibling places, active states and callbacks that result. The first tests use numbers worked out
 * by hand. The later ones compare the engine with a slow reference: world poses are recomputed by
 * walking up the parents, and sibling order is mirrored in a plain list that gets the same moves.
 * Random input comes from fixed seeds, so a failure repeats. The callback tests write to one
 * shared journal, which makes the order of calls across objects visible.
 */
#include "engine/math/Math.h"
#include "engine/math/Random.h"
#include "engine/object/Component.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// Absolute and applied per component. Sines and cosines of 90 degrees are not exact in floats, so
// plain equality would fail.
constexpr float Tolerance = 1e-4f;

// The EXPECT lines are shared by all callers, so the trace carries what was being compared. A
// failure does not end the test, and the other components are still reported.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, Tolerance);
    EXPECT_NEAR(actual.y, expected.y, Tolerance);
    EXPECT_NEAR(actual.z, expected.z, Tolerance);
}

// The expected position is the child's local one scaled, then rotated, then moved by the parent.
// For YawedAndScaled, {0, 0, 1} becomes {0, 0, 2}, the yaw turns it into {2, 0, 0}, and the
// parent's position makes it {3, 0, 0}.
struct PoseCase
{
    const char* name;
    glm::vec3 parentPosition;
    glm::vec3 parentEuler;
    glm::vec3 parentScale;
    glm::vec3 childLocal;
    glm::vec3 expectedWorld;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PoseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PoseCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// GoogleTest builds a new fixture for each case, so no case sees the rig of another.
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

    // One pair of points is checked along three paths: through a real child, from local to world,
    // and back. The way back divides by the parent's scale, so no case may have a zero in it.
    ExpectNear(child.Position(), c.expectedWorld, "world position");
    ExpectNear(parent.TransformPoint(c.childLocal), c.expectedWorld, "TransformPoint");
    ExpectNear(parent.InverseTransformPoint(c.expectedWorld), c.childLocal, "InverseTransformPoint");

    // The target is one unit above the present place, so a setter that did nothing would fail. It
    // has to go back through the parent: in NonUniformScale the world height 4 means a local
    // height of 4/3.
    child.SetPosition(c.expectedWorld + glm::vec3(0.0f, 1.0f, 0.0f));
    ExpectNear(child.Position(), c.expectedWorld + glm::vec3(0.0f, 1.0f, 0.0f), "position set in world space");
}

// The last argument turns each case name into part of the test name, so the names must be unique
// and made of letters, digits or underscores.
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

    // With forward turned onto +X, the old right, +X, ends up on -Z, and left is its opposite.
    ExpectNear(t.Forward(), {1, 0, 0}, "forward");
    ExpectNear(t.Right(), {0, 0, -1}, "right");
    ExpectNear(t.Up(), {0, 1, 0}, "up");
    ExpectNear(t.Left(), {0, 0, 1}, "left");
    // The length survives the turn: 2 along forward stays 2 along +X.
    ExpectNear(t.TransformDirection({0, 0, 2}), {2, 0, 0}, "TransformDirection ignores position and scale");
    ExpectNear(t.InverseTransformDirection({1, 0, 0}), {0, 0, 1}, "InverseTransformDirection");

    // The moves add up from the origin, so the checks depend on their order. The object faces +X,
    // which makes its own {0, 0, 1} a step to {1, 0, 0}; the same vector in world space then leads
    // to {1, 0, 1}.
    t.Translate({0, 0, 1});
    ExpectNear(t.Position(), {1, 0, 0}, "Translate moves along its own forward");
    t.Translate({0, 0, 1}, engine::Space::World);
    ExpectNear(t.Position(), {1, 0, 1}, "Translate in world space");
    // Takes back the 90 degrees of yaw set at the start, so forward is +Z again.
    t.Rotate({0, -90, 0});
    ExpectNear(t.Forward(), {0, 0, 1}, "Rotate in local space");
}

TEST(Transform, LookAtPointsForwardAtTheTarget)
{
    tests::TestScene scene;
    engine::Transform& t = scene.Spawn("Turret").GetTransform();
    // Away from the origin, a target point and a direction are different things: {4, 1, 1} seen
    // from here is the direction {3, 0, 0}, which gives a forward of exactly +X.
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

    // Both objects start at {0, 0, 5}. To stay there under the vehicle, the first needs the local
    // position {-5, 0, -10}. The second keeps {0, 0, 5} as its local position, which the yaw turns
    // into {5, 0, 0} and the vehicle's place into {15, 0, 0}.
    ASSERT_TRUE(kept.SetParent(&vehicle));
    ASSERT_TRUE(local.SetParent(&vehicle, false));

    ExpectNear(kept.Position(), {0, 0, 5}, "kept world position");
    ExpectNear(kept.Forward(), {0, 0, 1}, "kept world rotation");
    ExpectNear(local.LocalPosition(), {0, 0, 5}, "local position unchanged");
    ExpectNear(local.Position(), {15, 0, 0}, "so the world position moved with the parent");

    // Leaving a parent keeps the world pose by default as well, so the local position becomes {0,
    // 0, 5} again.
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

    // A descendant or the object itself as parent would close a loop, and a walk up the parents,
    // such as the reference functions below make, would never end.
    EXPECT_FALSE(root.GetTransform().SetParent(&grandchild.GetTransform()));
    EXPECT_FALSE(root.GetTransform().SetParent(&root.GetTransform()));
    // A refusal must leave both ends of the hierarchy as they were.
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

    // ASSERT ends the test on null, before the next line dereferences the result.
    ASSERT_NE(t.FindChildContaining("Muzzle"), nullptr);
    EXPECT_EQ(t.FindChildContaining("Muzzle")->Owner().Name(), "MuzzleFlash");
    EXPECT_EQ(t.FindChildContaining("Scope"), nullptr);

    // The second call looks up its child after the first has moved one. Body, MuzzleFlash, Hands_L
    // becomes Hands_L, Body, MuzzleFlash, so child 1 is now Body, and that goes to the end.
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
    // Remembers only the latest of the two callbacks, which shows the state the component was last
    // told about.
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
    // Guards the test's premise: the component has to be enabled first, or finding it disabled
    // later would prove nothing.
    ASSERT_TRUE(flag.enabled);

    pistol.GetTransform().SetParent(&holster.GetTransform());
    EXPECT_FALSE(flag.enabled);
    EXPECT_FALSE(pistol.ActiveInHierarchy());
    // The object's own switch is untouched by the inactive parent. That is why leaving the parent
    // enables it again without a call to SetActive.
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
    // The child is checked as well as the object, because a refused recursive call must not have
    // changed part of the subtree.
    EXPECT_FALSE(alien.SetLayerRecursively(32));
    EXPECT_FALSE(alien.SetLayer(-1));
    EXPECT_EQ(alien.Layer(), 8);
    EXPECT_EQ(head.Layer(), 8);
    EXPECT_TRUE(log.ContainsError("32"));
}

} // namespace

namespace
{

// The world matrix of a transform worked out from the local poses of its parent chain alone, with no cache.
glm::mat4 ReferenceLocalToWorld(const engine::Transform& transform)
{
    // Starts as identity, so for a root the result is just its local matrix.
    glm::mat4 matrix(1.0f);
    for (const engine::Transform* at = &transform; at != nullptr; at = at->Parent())
    {
        // With column vectors the rightmost factor acts first: scale, then rotation, then
        // translation.
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), at->LocalPosition()) *
                                glm::mat4_cast(at->LocalRotation()) * glm::scale(glm::mat4(1.0f), at->LocalScale());
        // The walk goes upwards, so each parent is multiplied on the left. A child C under P under
        // R ends as R * P * C.
        matrix = local * matrix;
    }
    return matrix;
}

glm::quat ReferenceRotation(const engine::Transform& transform)
{
    // GLM's constructor takes w first, so this is the identity. The rotation is composed
    // separately because uneven scales under rotated parents shear the matrix, and its axes then
    // no longer form a rotation.
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    for (const engine::Transform* at = &transform; at != nullptr; at = at->Parent())
        rotation = at->LocalRotation() * rotation;
    return rotation;
}

// A rig of two trees: a spine ten deep with an arm of four branching off its fourth bone, and a prop with three
// children beside it. Every bone has a random local pose of its own.
struct Rig
{
    // The pointers are borrowed from the scene, which has to outlive the rig. The index in a list
    // is the place in the chain, and the moves further down rely on that.
    std::vector<engine::Transform*> spine;
    std::vector<engine::Transform*> arm;
    std::vector<engine::Transform*> prop;

    // Returns the 18 transforms in a fixed order. BuildRig draws the random poses in this order,
    // so changing it gives every seed a different rig.
    [[nodiscard]] std::vector<engine::Transform*> All() const
    {
        std::vector<engine::Transform*> all = spine;
        all.insert(all.end(), arm.begin(), arm.end());
        all.insert(all.end(), prop.begin(), prop.end());
        return all;
    }
};

void RandomPose(engine::Transform& transform, engine::Random& random)
{
    // The parts of a braced list are evaluated from left to right, so the same seed gives the same
    // x, y and z.
    transform.SetLocalPosition({random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f)});
    transform.SetLocalRotation(random.UniformRotation());
    // The scale stays well above zero, so the matrix can be inverted for the world-to-local check.
    // It differs per axis, so uneven scaling is covered too.
    transform.SetLocalScale({random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f)});
}

Rig BuildRig(tests::TestScene& scene, engine::Random& random)
{
    Rig rig;
    engine::GameObject* at = &scene.Spawn("Spine0");
    rig.spine.push_back(&at->GetTransform());
    for (int depth = 1; depth < 10; ++depth)
    {
        at = &at->CreateChild("Spine" + std::to_string(depth));
        rig.spine.push_back(&at->GetTransform());
    }
    // Goes back up to the fourth bone, so the arm and the rest of the spine share the first four
    // bones as ancestors.
    at = &rig.spine[3]->Owner();
    for (int depth = 0; depth < 4; ++depth)
    {
        at = &at->CreateChild("Arm" + std::to_string(depth));
        rig.arm.push_back(&at->GetTransform());
    }
    engine::GameObject& prop = scene.Spawn("Prop");
    rig.prop.push_back(&prop.GetTransform());
    for (int i = 0; i < 3; ++i)
        rig.prop.push_back(&prop.CreateChild("PropPart" + std::to_string(i)).GetTransform());
    // The poses are set once the hierarchy stands, as local values, so the parents have no
    // influence on what is drawn.
    for (engine::Transform* transform : rig.All())
        RandomPose(*transform, random);
    return rig;
}

// Compares the poses a transform reports with values rebuilt from local poses. Calling it also
// makes the transform work out its world pose, which the cache tests use to fill the caches before
// a move.
void ExpectMatchesReference(const engine::Transform& transform)
{
    SCOPED_TRACE(transform.Owner().Name());
    const glm::mat4 expected = ReferenceLocalToWorld(transform);
    const glm::mat4 actual = transform.LocalToWorldMatrix();
    // The tolerance is wider than for single vectors, because rounding errors build up along the
    // chain and scales above 1 enlarge them.
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-3f) << "matrix [" << column << "][" << row << "]";
    }
    ExpectNear(transform.Position(), glm::vec3(expected[3]), "world position");
    const glm::quat rotation = ReferenceRotation(transform);
    // The directions are checked against the composed rotation and not against the matrix columns,
    // which also carry scale and shear.
    ExpectNear(transform.Forward(), rotation * glm::vec3(0, 0, 1), "forward");
    ExpectNear(transform.Up(), rotation * glm::vec3(0, 1, 0), "up");
    // The expected scale is the plain product per axis up the chain and takes no account of the
    // rotations between the levels.
    glm::vec3 scale(1.0f);
    for (const engine::Transform* at = &transform; at != nullptr; at = at->Parent())
        scale *= at->LocalScale();
    ExpectNear(transform.LossyScale(), scale, "lossy scale");
    // The point has w = 1, so translation takes part in the round trip; with w = 0 an error in it
    // would go unseen.
    const glm::mat4 roundTrip = transform.WorldToLocalMatrix() * actual;
    ExpectNear(glm::vec3(roundTrip * glm::vec4(1, 2, 3, 1)), {1, 2, 3}, "world-to-local undoes local-to-world");
}

// The returned transform sets the border the test enforces: it and all below it must get new
// stamps, and no other transform may. When several parts are moved, return an ancestor that covers
// them all.
struct RigMove
{
    const char* name;
    // Moves part of the rig and returns the transform below which world poses may have changed.
    std::function<engine::Transform&(Rig&)> move;
};

void PrintTo(const RigMove& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CachedWorldPoseTest : public ::testing::TestWithParam<RigMove>
{
protected:
    tests::TestScene m_Scene;
    // The fixture is rebuilt for each case, so all moves start from the same rig and the same
    // poses.
    engine::Random m_Random{20};
};

TEST_P(CachedWorldPoseTest, WorldPosesAfterAMoveMatchTheParentChainAndOnlyTheMovedPartChanges)
{
    Rig rig = BuildRig(m_Scene, m_Random);
    std::unordered_map<const engine::Transform*, std::uint64_t> stamps;
    for (engine::Transform* transform : rig.All())
    {
        // The stamp is taken before the pose is read, so that the read itself can be shown to
        // leave it alone.
        stamps[transform] = transform->ChangeStamp();
        ExpectMatchesReference(*transform); // every cache filled before the move
        EXPECT_EQ(transform->ChangeStamp(), stamps[transform]) << "reading changed the stamp";
    }

    const engine::Transform& moved = GetParam().move(rig);

    for (engine::Transform* transform : rig.All())
    {
        ExpectMatchesReference(*transform);
        // This counts the moved transform as a child of itself, which the check needs, as its own
        // stamp changes too. It is asked after the move, when reparented bones already hang in
        // their new place.
        const bool below = transform->IsChildOf(moved);
        // Works in both directions: a missing change below the moved part fails, and so does a
        // needless one elsewhere. If spine[2] moved, 8 spine bones and 4 arm bones must change,
        // while 2 spine bones and the 4 prop transforms must not.
        EXPECT_EQ(transform->ChangeStamp() != stamps[transform], below)
            << transform->Owner().Name() << (below ? " moved with " : " did not move with ") << moved.Owner().Name();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CachedWorldPoseTest,
    ::testing::Values(
        RigMove{"RootTranslatedAndTurned",
                [](Rig& rig) -> engine::Transform& {
                    rig.spine[0]->SetPosition({5, 0, -3});
                    rig.spine[0]->Rotate({10, 80, 5});
                    return *rig.spine[0];
                }},
        RigMove{"MiddleBoneRotatedTwiceBeforeAnyRead",
                [](Rig& rig) -> engine::Transform& {
                    rig.spine[4]->SetLocalEulerAngles({0, 45, 0});
                    // At this write the poses below are already out of date from the first one.
                    // The later read must show the second rotation and nothing of the first.
                    rig.spine[4]->SetLocalEulerAngles({30, 0, 10});
                    return *rig.spine[4];
                }},
        RigMove{"BranchPointScaled",
                [](Rig& rig) -> engine::Transform& {
                    // Both branches hang from this bone, so the change has to reach the lower
                    // spine and the whole arm.
                    rig.spine[3]->SetLocalScale({2, 0.5f, 1});
                    return *rig.spine[3];
                }},
        RigMove{"LeafPlacedInWorldSpace",
                [](Rig& rig) -> engine::Transform& {
                    // A leaf has nothing below it, so just one stamp may change. The world
                    // position must be converted through nine rotated and scaled ancestors.
                    rig.spine[9]->SetPosition({1, 1, 1});
                    return *rig.spine[9];
                }},
        RigMove{"ChildFirstThenAncestor",
                [](Rig& rig) -> engine::Transform& {
                    // The bone's own move must survive the later one of its ancestor. The returned
                    // spine[2] covers both.
                    rig.spine[8]->Translate({0, 0, 1});
                    rig.spine[2]->Translate({1, 0, 0}, engine::Space::World);
                    return *rig.spine[2];
                }},
        RigMove{"SubtreeMovedToTheArmKeepingItsPose",
                [](Rig& rig) -> engine::Transform& {
                    // The stamps from spine[6] down must change even though the world pose is to
                    // be kept. EXPECT is used because ASSERT needs a function that returns void.
                    EXPECT_TRUE(rig.spine[6]->SetParent(rig.arm[2], true));
                    return *rig.spine[6];
                }},
        RigMove{"SubtreeMovedToThePropKeepingItsLocalPose",
                [](Rig& rig) -> engine::Transform& {
                    // The local pose stays, so the bones jump to wherever the prop's first part
                    // carries them, in a different tree.
                    EXPECT_TRUE(rig.spine[5]->SetParent(rig.prop[1], false));
                    return *rig.spine[5];
                }},
        RigMove{"SubtreeBecomesARoot",
                [](Rig& rig) -> engine::Transform& {
                    // Takes arm[2] and arm[3] along. With no parent left, the unchanged local pose
                    // is now the world pose.
                    EXPECT_TRUE(rig.arm[1]->SetParent(nullptr, false));
                    return *rig.arm[1];
                }}),
    [](const ::testing::TestParamInfo<RigMove>& testInfo) { return std::string(testInfo.param.name); });

TEST(CachedWorldPose, SettingTheSamePoseAgainIsNoChange)
{
    tests::TestScene scene;
    engine::Random random(7);
    Rig rig = BuildRig(scene, random);
    engine::Transform& bone = *rig.spine[5];
    // A reader takes the stamp, then the pose it goes with.
    const std::uint64_t before = rig.spine[9]->ChangeStamp();
    static_cast<void>(rig.spine[9]->Position());
    // Each setter gets back exactly the value it returned. The bone is four levels above the one
    // being read, so a needless change would show in the stamp there.
    bone.SetLocalPosition(bone.LocalPosition());
    bone.SetLocalRotation(bone.LocalRotation());
    bone.SetLocalScale(bone.LocalScale());
    EXPECT_EQ(rig.spine[9]->ChangeStamp(), before);

    // The counter-check: a real change of the same bone must reach the stamp, or the equality
    // above would also hold for a stamp that never moves.
    bone.SetLocalPosition(bone.LocalPosition() + glm::vec3(0, 0, 0.5f));
    EXPECT_NE(rig.spine[9]->ChangeStamp(), before);
    ExpectMatchesReference(*rig.spine[9]);
}

// One way of putting a thousand siblings in a new order, checked against a plain list doing the same.
struct Reordering
{
    const char* name;
    // Has to make the same moves on the real siblings and on the model, as the test afterwards
    // compares the two. A plain function pointer will do because the lambdas capture nothing.
    void (*apply)(std::vector<engine::Transform*>& model, engine::Random& random);
};

void PrintTo(const Reordering& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// The index counts places in the list without the moved item, so erasing comes first: moving a to
// 1 in a, b, c gives b, a, c. After the erase the size is the last valid place, and a larger index
// ends there. The item must be in the model, since erasing the end iterator is undefined.
void MoveInModel(std::vector<engine::Transform*>& model, engine::Transform& moved, std::size_t index)
{
    model.erase(std::find(model.begin(), model.end(), &moved));
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(std::min(index, model.size())), &moved);
}

std::vector<engine::Transform*> Shuffled(std::vector<engine::Transform*> order, engine::Random& random)
{
    // A Fisher-Yates shuffle of the copy passed in, so the caller's list stays as it was. The
    // result of RangeInt is used as an index, which relies on its upper bound being exclusive.
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<std::size_t>(random.RangeInt(0, static_cast<int>(i)))]);
    return order;
}

constexpr int SiblingCount = 1000;

class SiblingReorderTest : public ::testing::TestWithParam<Reordering>
{
protected:
    tests::TestScene m_Scene;
    engine::Random m_Random{3};
};

TEST_P(SiblingReorderTest, AThousandSiblingsEndInTheOrderAskedForWithTheirIndices)
{
    engine::GameObject& list = m_Scene.Spawn("List");
    std::vector<engine::Transform*> model;
    for (int i = 0; i < SiblingCount; ++i)
        model.push_back(&list.CreateChild("Item" + std::to_string(i)).GetTransform());
    // Reads eleven of the indices, 0 to 970, before anything moves, so an index remembered from
    // here would be caught if it were still reported afterwards.
    for (int i = 0; i < SiblingCount; i += 97)
        ASSERT_EQ(model[static_cast<std::size_t>(i)]->SiblingIndex(), static_cast<std::size_t>(i));

    GetParam().apply(model, m_Random);

    const engine::Transform& parent = list.GetTransform();
    // Checked first, so that the loop below asks for no child that does not exist.
    ASSERT_EQ(parent.ChildCount(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i)
    {
        ASSERT_EQ(&parent.Child(i), model[i]) << "child " << i << " is " << parent.Child(i).Owner().Name()
                                              << ", expected " << model[i]->Owner().Name();
    }
    // Read in an order of their own, not front to back.
    for (engine::Transform* item : Shuffled(model, m_Random))
    {
        // The expected index comes from a search in the model and not from the engine, so an order
        // that is right with wrong indices still fails.
        const auto expected = static_cast<std::size_t>(std::find(model.begin(), model.end(), item) - model.begin());
        ASSERT_EQ(item->SiblingIndex(), expected) << item->Owner().Name();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SiblingReorderTest,
    ::testing::Values(
        Reordering{"ReversedFrontToBack",
                   [](std::vector<engine::Transform*>& model, engine::Random&) {
                       // A copy is needed because the loop changes the model it was made from.
                       // With a, b, c the target is c, b, a: moving c to 0 gives c, a, b, and
                       // moving b to 1 gives c, b, a.
                       const std::vector<engine::Transform*> target(model.rbegin(), model.rend());
                       for (std::size_t i = 0; i < target.size(); ++i)
                       {
                           target[i]->SetSiblingIndex(i);
                           MoveInModel(model, *target[i], i);
                       }
                   }},
        Reordering{"ShuffledByMovingEachToTheBack",
                   [](std::vector<engine::Transform*>& model, engine::Random& random) {
                       // The shuffled list is a copy too, so the model may change inside the loop.
                       // Once all items have gone to the back in turn, the siblings stand in the
                       // shuffled order.
                       for (engine::Transform* item : Shuffled(model, random))
                       {
                           item->SetAsLastSibling();
                           MoveInModel(model, *item, model.size());
                       }
                   }},
        Reordering{"ShuffledByMovingEachToTheFront",
                   [](std::vector<engine::Transform*>& model, engine::Random& random) {
                       for (engine::Transform* item : Shuffled(model, random))
                       {
                           // Each item pushes the earlier ones back, so the final order is the
                           // shuffled one reversed.
                           item->SetAsFirstSibling();
                           MoveInModel(model, *item, 0);
                       }
                   }},
        Reordering{"RandomMovesWithReadsBetween",
                   [](std::vector<engine::Transform*>& model, engine::Random& random) {
                       // Unlike the other cases, this one picks items at random, so some move
                       // repeatedly and others not at all.
                       for (int step = 0; step < 2000; ++step)
                       {
                           engine::Transform& item =
                               *model[static_cast<std::size_t>(random.RangeInt(0, static_cast<int>(model.size())))];
                           // Past the end is clamped to the last place.
                           const auto index = static_cast<std::size_t>(random.RangeInt(0, SiblingCount + 10));
                           item.SetSiblingIndex(index);
                           MoveInModel(model, item, index);
                           // Reading at every seventh step leaves several moves unread in between,
                           // so indices are asked for both soon after a read and after a run of
                           // changes.
                           if (step % 7 == 0)
                           {
                               engine::Transform& probe =
                                   *model[static_cast<std::size_t>(random.RangeInt(0, static_cast<int>(model.size())))];
                               const auto expected = static_cast<std::size_t>(
                                   std::find(model.begin(), model.end(), &probe) - model.begin());
                               // This ASSERT leaves just the lambda. The comparison of the whole
                               // list after apply still runs.
                               ASSERT_EQ(probe.SiblingIndex(), expected) << "after step " << step;
                           }
                       }
                   }}),
    [](const ::testing::TestParamInfo<Reordering>& testInfo) { return std::string(testInfo.param.name); });

TEST(SiblingOrder, RootsReorderAndSiblingsCloseUpWhenOneIsDestroyedOrLeaves)
{
    tests::TestScene scene;
    std::vector<engine::GameObject*> roots;
    for (int i = 0; i < 6; ++i)
        roots.push_back(&scene.Spawn("Root" + std::to_string(i)));
    // The order goes 4 0 1 2 3 5 after this move and 4 1 2 0 3 5 after the next. Destroying Root2
    // leaves 4 1 0 3 5, and Root1 going under Root5 leaves 4 0 3 5.
    roots[4]->GetTransform().SetAsFirstSibling();
    roots[0]->GetTransform().SetSiblingIndex(3);
    roots[2]->Destroy();
    // The destroyed root leaves the list only when the frame ends, so this step must come before
    // the order is read.
    scene.Step();
    EXPECT_TRUE(roots[1]->GetTransform().SetParent(&roots[5]->GetTransform()));

    std::vector<std::string> order;
    for (std::size_t i = 0; i < scene.GetScene().RootCount(); ++i)
    {
        const engine::GameObject& root = scene.GetScene().Root(i);
        order.push_back(root.Name());
        EXPECT_EQ(root.GetTransform().SiblingIndex(), i) << root.Name();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Root4", "Root0", "Root3", "Root5"}));
}

// Writes the hierarchy callbacks it receives, with their arguments, into a shared journal.
class HierarchyRecorder final : public engine::Component
{
    ENGINE_TYPE(HierarchyRecorder)

public:
    // The journal is borrowed and must outlive the component, which may write to it until the
    // scene is torn down.
    HierarchyRecorder(std::vector<std::string>& journal, std::string label)
        : m_Journal(&journal)
        , m_Label(std::move(label))
    {
    }

    void OnEnabled() override { m_Journal->push_back(m_Label + ".Enabled"); }
    void OnDisabled() override { m_Journal->push_back(m_Label + ".Disabled"); }
    void OnChildrenChanged(const engine::ChildrenChange& change) override
    {
        // Indexed by the numeric value of the kind, so the names must stand in the order of the
        // enum.
        static constexpr const char* Kinds[] = {"Added", "Removed", "Reordered"};
        m_Journal->push_back(m_Label + ".ChildrenChanged " + Kinds[static_cast<int>(change.kind)] + " " +
                             change.child->Owner().Name());
    }
    void OnParentChanged(const engine::ParentChange& change) override
    {
        // A null parent means the object is or was a root, and it is written as none.
        const auto name = [](const engine::Transform* transform) {
            return transform != nullptr ? transform->Owner().Name() : std::string("none");
        };
        // The moved object is the top of the subtree and may differ from the one being told: Y
        // under a moved X writes Y.ParentChanged X.
        m_Journal->push_back(m_Label + ".ParentChanged " + name(change.moved) + " " + name(change.previousParent) +
                             "->" + name(change.newParent));
    }

private:
    std::vector<std::string>* m_Journal;
    std::string m_Label;
};

class HierarchyCallbackTest : public ::testing::Test
{
protected:
    HierarchyCallbackTest()
        : m_A(m_Scene.Spawn("A"))
        , m_B(m_Scene.Spawn("B"))
        , m_X(m_A.CreateChild("X"))
        , m_Y(m_X.CreateChild("Y"))
    {
        m_X.CreateChild("Z"); // has no component that listens
        for (engine::GameObject* object : {&m_A, &m_B, &m_X, &m_Y})
            object->AddComponent<HierarchyRecorder>(m_Journal, object->Name());
        // Adding the recorders to active objects has already written their Enabled entries. They
        // are dropped here so that a test starts with an empty journal.
        m_Journal.clear();
    }

    // Hands out the entries and leaves the journal empty, so an expectation covers just what
    // happened since the previous call.
    std::vector<std::string> Take() { return std::exchange(m_Journal, {}); }

    std::vector<std::string> m_Journal; // declared first: the scene's teardown still writes to it
    tests::TestScene m_Scene;
    // References are initialised in the order of declaration: the scene must come before them, A
    // before X and X before Y.
    engine::GameObject& m_A;
    engine::GameObject& m_B;
    engine::GameObject& m_X;
    engine::GameObject& m_Y;
};

TEST_F(HierarchyCallbackTest, AMoveTellsTheOldParentThenTheMovedSubtreeThenTheNewParent)
{
    ASSERT_TRUE(m_X.GetTransform().SetParent(&m_B.GetTransform()));
    // The parents hear about X alone, while Y is told because its ancestor changed parents. Y gets
    // the same pair A and B, although its own parent is still X.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.ChildrenChanged Removed X", "X.ParentChanged X A->B",
                                                "Y.ParentChanged X A->B", "B.ChildrenChanged Added X"}));

    // Returns true although nothing moves, so the result alone does not tell whether callbacks
    // were sent.
    ASSERT_TRUE(m_X.GetTransform().SetParent(&m_B.GetTransform()));
    EXPECT_TRUE(Take().empty()) << "the same parent again is no move";

    ASSERT_TRUE(m_X.GetTransform().SetParent(nullptr));
    // As a root X has no new parent, so no Added entry follows.
    EXPECT_EQ(Take(), (std::vector<std::string>{"B.ChildrenChanged Removed X", "X.ParentChanged X B->none",
                                                "Y.ParentChanged X B->none"}));

    tests::CapturedLog log;
    EXPECT_FALSE(m_X.GetTransform().SetParent(&m_Y.GetTransform()));
    EXPECT_TRUE(Take().empty()) << "a refused move tells no one";
}

TEST_F(HierarchyCallbackTest, ActivationSettlesBeforeTheMoveIsAnnounced)
{
    m_B.SetActive(false);
    // Drops the entry B wrote on being switched off.
    Take();
    ASSERT_TRUE(m_X.GetTransform().SetParent(&m_B.GetTransform()));
    // X and Y are already disabled when the move is announced, so they miss ParentChanged.
    EXPECT_EQ(Take(), (std::vector<std::string>{"X.Disabled", "Y.Disabled", "A.ChildrenChanged Removed X"}))
        << "the moved objects went inactive under B, and B itself is inactive";

    ASSERT_TRUE(m_X.GetTransform().SetParent(&m_A.GetTransform()));
    // On the way back X and Y are enabled first and therefore do hear of the move. B is still
    // inactive and is not told that it lost a child.
    EXPECT_EQ(Take(), (std::vector<std::string>{"X.Enabled", "Y.Enabled", "X.ParentChanged X B->A",
                                                "Y.ParentChanged X B->A", "A.ChildrenChanged Added X"}));
}

TEST_F(HierarchyCallbackTest, NewReorderedAndDestroyedChildrenAreAnnouncedToTheParent)
{
    engine::GameObject& w = m_A.CreateChild("W");
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.ChildrenChanged Added W"}));

    // Only the first of these three calls changes anything: X, W becomes W, X. The second finds W
    // in front already, and the third finds X at index 1.
    w.GetTransform().SetAsFirstSibling();
    w.GetTransform().SetAsFirstSibling();
    m_X.GetTransform().SetSiblingIndex(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.ChildrenChanged Reordered W"}))
        << "only a change of place is announced";

    w.Destroy();
    m_Y.Destroy();
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    m_Scene.Step();
    // Removal follows the order of the Destroy calls. W has no recorder and leaves no Disabled
    // entry, while Y writes its own before X hears that it is gone.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.ChildrenChanged Removed W", "Y.Disabled",
                                                "X.ChildrenChanged Removed Y"}));
    // X remains under A, and under X the silent Z.
    EXPECT_EQ(m_A.ChildCount(), 1u);
    EXPECT_EQ(m_X.ChildCount(), 1u);
}

} // namespace
