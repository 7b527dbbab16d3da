/*
 * Checks which contact events a physics world reports, and how often, as colliders meet, pass
 * through triggers, are switched off or change layer. Each test builds a scene of its own, steps
 * it one step at a time and reads the contacts after each step, through ContactLog or, where the
 * point and normal matter, straight from the events. Triggers are marked and layers parted before
 * the first step, so that step already judges by them.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsSettings.h"
#include "tests/engine/physics/PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::Collider;
using engine::ContactKind;
using engine::Vector3;

// The events of the steps run, as "Kind first/second" lines, for comparing whole sequences.
class ContactLog
{
public:
    explicit ContactLog(tests::PhysicsTestScene& physics)
        : m_Physics(physics)
    {
    }

    // StepContacts is read after each single step, so the lines keep their order across steps, and
    // an event that came back in a later step would add a line and break the size checks.
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
        {
            m_Physics.StepPhysics(1);
            for (const engine::ContactEvent& event : m_Physics.Physics().StepContacts())
            {
                const char* kind = event.kind == ContactKind::TriggerEnter  ? "Enter"
                                   : event.kind == ContactKind::TriggerExit ? "Exit"
                                                                            : "Collision";
                const std::string first = event.first ? event.first->Owner().Name() : "?";
                const std::string second = event.second ? event.second->Owner().Name() : "?";
                m_Lines.push_back(std::string(kind) + " " + first + "/" + second);
            }
        }
    }

    [[nodiscard]] const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    // Held by reference, so the scene has to outlive the log; the tests declare it first.
    tests::PhysicsTestScene& m_Physics;
    std::vector<std::string> m_Lines;
};

TEST(Contacts, TriggerIsEnteredOnceAndLeftOnceAsAMovingColliderPassesThrough)
{
    tests::PhysicsTestScene physics;
    Collider& zone = physics.Box("Zone", Vector3(0.0f), {2.0f, 2.0f, 2.0f});
    zone.trigger = true;
    // A hit box that follows its object (no body), moved through the zone step by step.
    Collider& visitor = physics.Sphere("Visitor", {-3.0f, 0.0f, 0.0f}, 0.25f);
    ContactLog log(physics);
    log.Step();
    for (int step = 0; step < 24; ++step)
    {
        // Twenty-four moves of 0.25 carry the sphere from x = -3 to x = 3. The zone spans -1 to 1
        // and the radius is 0.25, so the two overlap only between x = -1.25 and 1.25, and the walk
        // begins and ends clear of the zone.
        visitor.GetTransform().Translate({0.25f, 0.0f, 0.0f}, engine::Space::World);
        log.Step();
    }
    // A wrong count stops the test here, as the next lines index the first two entries.
    ASSERT_EQ(log.Lines().size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Lines()[0] == "Enter Zone/Visitor" || log.Lines()[0] == "Enter Visitor/Zone") << log.Lines()[0];
    EXPECT_TRUE(log.Lines()[1] == "Exit Zone/Visitor" || log.Lines()[1] == "Exit Visitor/Zone") << log.Lines()[1];
}

TEST(Contacts, FixedColliderInAFixedTriggerSetsNothingOff)
{
    tests::PhysicsTestScene physics;
    Collider& zone = physics.Box("Zone", Vector3(0.0f), {2.0f, 2.0f, 2.0f});
    zone.trigger = true;
    // The wall lies wholly inside the zone, yet neither has a body or is moved once built, so
    // three steps must log no Enter.
    physics.Box("Wall", Vector3(0.0f), {1.0f, 1.0f, 1.0f});
    ContactLog log(physics);
    log.Step(3);
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
}

TEST(Contacts, FallingBodyCollidesOnceWithTheGroundWithTheNormalFromTheGround)
{
    tests::PhysicsTestScene physics;
    physics.Ground();
    engine::PhysicsBody& ball = physics.Body("Ball", engine::ColliderShape::Sphere, {0.0f, 1.0f, 0.0f});
    std::vector<engine::ContactEvent> collisions;
    for (int step = 0; step < 80; ++step)
    {
        physics.StepPhysics(1);
        for (const engine::ContactEvent& event : physics.Physics().StepContacts())
            collisions.push_back(event);
    }
    ASSERT_EQ(collisions.size(), 1u) << "a body at rest on the ground collides again and again";
    const engine::ContactEvent& hit = collisions.front();
    EXPECT_EQ(hit.kind, ContactKind::CollisionEnter);
    // The event may name the ball first or second, so the normal is turned to suit: with the
    // ground first it points down, (0, -1, 0), and negating it gives the upward y of 1 checked
    // below.
    const bool ballFirst = hit.first.Get() == ball.Owner().GetComponent<Collider>();
    // The normal points from the second collider towards the first.
    const Vector3 towardsBall = ballFirst ? hit.normal : -hit.normal;
    EXPECT_GT(towardsBall.y, 0.99f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
}

TEST(Contacts, TwoFixedSolidsTouchingReportNothing)
{
    tests::PhysicsTestScene physics;
    physics.Box("A", Vector3(0.0f), Vector3(1.0f));
    physics.Box("B", {0.5f, 0.0f, 0.0f}, Vector3(1.0f));
    ContactLog log(physics);
    log.Step(3);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Contacts, ColliderDisabledInsideATriggerLeavesWithoutAWordAndEntersAgainWhenEnabled)
{
    tests::PhysicsTestScene physics;
    Collider& zone = physics.Box("Zone", Vector3(0.0f), {4.0f, 4.0f, 4.0f});
    zone.trigger = true;
    Collider& visitor = physics.Sphere("Visitor", {-5.0f, 0.0f, 0.0f}, 0.25f);
    ContactLog log(physics);
    log.Step();
    visitor.GetTransform().SetPosition(Vector3(0.0f));
    log.Step();
    ASSERT_EQ(log.Lines().size(), 1u);

    // Switching off must log no Exit, but the pair must also be forgotten: were it still held as
    // overlapping, enabling the visitor in the same place would bring no second Enter.
    visitor.Owner().SetActive(false); // a pooled alien goes back to its pool
    log.Step(2);
    EXPECT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    visitor.Owner().SetActive(true);
    log.Step();
    ASSERT_EQ(log.Lines().size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(log.Lines()[1].find("Enter"), std::string::npos);
}

TEST(Contacts, LayersPartedBySettingsNeitherTouchNorSetOffTriggers)
{
    tests::PhysicsTestScene physics;
    constexpr int Ragdoll = 28;
    constexpr int Player = 9;
    engine::PhysicsSettings settings;
    settings.ignoredLayerPairs = {{Ragdoll, 0}, {Ragdoll, Player}};
    physics.Physics().ApplySettings(settings);
    // Asked in the opposite order from the list above, so a listed pair has to hold both ways
    // round.
    EXPECT_FALSE(physics.Physics().LayersCollide(0, Ragdoll));
    EXPECT_TRUE(physics.Physics().LayersCollide(0, Player));

    physics.Ground();
    Collider& playerZone = physics.Box("PlayerZone", {0.0f, -3.0f, 0.0f}, {4.0f, 2.0f, 4.0f}, Player);
    playerZone.trigger = true;
    engine::PhysicsBody& limb = physics.Body("Limb", engine::ColliderShape::Box, {0.0f, 1.0f, 0.0f}, 1.0f, Ragdoll);
    engine::PhysicsBody& crate = physics.Body("Crate", engine::ColliderShape::Box, {3.0f, 1.0f, 0.0f});
    ContactLog log(physics);
    log.Step(60);

    // The zone spans y from -4 to -2, so a limb below -3 has gone through the ground and into the
    // zone, which gives the search for its name something to catch. The crate may log its landing,
    // so the log is not expected to be empty.
    EXPECT_LT(limb.GetTransform().Position().y, -3.0f) << "the ragdoll layer rested on the ground";
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.03f);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Limb"), std::string::npos) << line;
}

TEST(Contacts, LayerChangedWhileOverlappingIsJudgedAgain)
{
    tests::PhysicsTestScene physics;
    constexpr int Player = 9;
    constexpr int Ragdoll = 28;
    physics.Physics().SetLayersCollide(Ragdoll, Player, false);
    Collider& reach = physics.Box("Reach", Vector3(0.0f), {4.0f, 4.0f, 4.0f}, Player);
    reach.trigger = true;
    Collider& limb = physics.Sphere("Limb", {0.0f, 0.0f, 10.0f}, 0.25f, Ragdoll);
    ContactLog log(physics);
    log.Step();
    limb.GetTransform().SetPosition(Vector3(0.0f));
    log.Step(3);
    EXPECT_TRUE(log.Lines().empty()) << "parted layers met";

    // Put back on a layer that meets the player's while it stands in the trigger: it enters then.
    limb.Owner().SetLayer(0);
    // Nothing moves the limb here, so the layer change alone has to bring the Enter; the second
    // step shows that it is not repeated.
    log.Step(2);
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(log.Lines()[0].find("Enter"), std::string::npos);
}

} // namespace
