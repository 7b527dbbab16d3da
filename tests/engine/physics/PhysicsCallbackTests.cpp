/*
 * Checks which components hear of a contact, what they are told, and what happens when a handler
 * changes the scene while contacts are being handed out. Small helper components are attached to
 * the objects: one writes down what it hears, the others move or destroy objects. The tests place
 * colliders, let the scene run its fixed steps, and compare the recorded lines. Where two
 * listeners could be served in either order, the checks count entries or add them up instead of
 * naming who came first.
 */
#include "engine/object/Component.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::Collider;
using engine::Vector3;

// Writes what its object hears, as "Enter <other>", "Exit <other>" or "Hit <other>".
class ContactRecorder final : public engine::Component
{
public:
    void OnTriggerEntered(const engine::TriggerContact& contact) override { Note("Enter", contact.otherCollider); }
    void OnTriggerExited(const engine::TriggerContact& contact) override { Note("Exit", contact.otherCollider); }
    // Reads the first contact point directly, so it relies on a reported collision having at least
    // one.
    void OnCollisionEntered(const engine::Collision& collision) override
    {
        Note("Hit", collision.otherCollider);
        normals.push_back(collision.contacts.front().normal);
        otherBodies.push_back(collision.otherBody.Get());
    }

    std::vector<std::string> heard;
    // Filled together with otherBodies, one entry per hit, so the same index in both means the
    // same hit. It does not match an index in heard once trigger lines are mixed in.
    std::vector<Vector3> normals;
    // Null for a hit on a collider without a body. The pointers are kept for comparing and are not
    // followed.
    std::vector<engine::Component*> otherBodies;

private:
    // The other collider may be gone by the time its contact is heard; the handle is tested first
    // and "?" is written in place of a name.
    void Note(const char* what, const engine::Handle<engine::Component>& other)
    {
        heard.push_back(std::string(what) + " " + (other ? other->Owner().Name() : std::string("?")));
    }
};

// Moves its object by a fixed amount every fixed step, as the rig's mover does.
class Mover final : public engine::Component
{
public:
    // Ignores the time passed in, so step is a distance per fixed step: 0.1 m every 0.025 s is 4
    // m/s.
    void OnFixedUpdate(float) override { GetTransform().Translate(step, engine::Space::World); }
    Vector3 step{0.0f};
};

// Destroys whatever enters its trigger, as a hazard that kills on contact does.
class Destroyer final : public engine::Component
{
public:
    // Counts before it looks at the handle, so an entry reported for a collider already gone still
    // shows in the count.
    void OnTriggerEntered(const engine::TriggerContact& contact) override
    {
        ++entered;
        if (engine::Component* other = contact.otherCollider.Get())
            other->Owner().Destroy();
    }
    int entered = 0;
};

// Three objects listen: the zone, the hit box that owns the collider, and the rig that owns the
// body. Each must hear one enter and one exit.
TEST(ContactCallbacks, RigEntersAndLeavesATriggerAndEverySideHearsIt)
{
    tests::PhysicsTestScene physics;
    physics.Physics().SetGravity(Vector3(0.0f));
    Collider& zone = physics.Box("AlienReach", Vector3(0.0f), {2.0f, 2.0f, 2.0f});
    zone.trigger = true;
    auto& zoneEars = zone.Owner().AddComponent<ContactRecorder>();

    // A kinematic rig with its hit box on a child object.
    engine::GameObject& rig = physics.Scene().Spawn("Rig");
    // Kept inactive while it is put together, so that body, mover and hit box join the physics as
    // a whole and at the right place.
    rig.SetActive(false);
    rig.GetTransform().SetPosition({-4.0f, 0.0f, 0.0f});
    rig.AddComponent<engine::PhysicsBody>().SetKinematic(true);
    rig.AddComponent<Mover>().step = {0.1f, 0.0f, 0.0f};
    auto& rigEars = rig.AddComponent<ContactRecorder>();
    engine::GameObject& hitBox = rig.CreateChild("HitBox");
    hitBox.SetLayer(9);
    hitBox.AddComponent<Collider>().size = {0.5f, 1.8f, 0.5f};
    auto& hitBoxEars = hitBox.AddComponent<ContactRecorder>();
    rig.SetActive(true);
    physics.StepPhysics(1); // the trigger flag set after it joined counts from the next step

    // 80 fixed steps carry the rig 8 m, through the zone and out of it.
    physics.Scene().Advance(80 * 0.025 + 0.01);

    // Starting at x = -4, the hit box reaches the zone at about -1.25, leaves it at about 1.25 and
    // ends near 4. The extra 0.01 s keeps rounding from costing the last step.
    const std::vector<std::string> zoneHeard{"Enter HitBox", "Exit HitBox"};
    // The rig's list is the same as the hit box's, because a contact is also passed on to the
    // object of the body.
    const std::vector<std::string> rigHeard{"Enter AlienReach", "Exit AlienReach"};
    EXPECT_EQ(zoneEars.heard, zoneHeard);
    EXPECT_EQ(hitBoxEars.heard, rigHeard) << "the collider's own object did not hear it";
    EXPECT_EQ(rigEars.heard, rigHeard) << "the body's object did not hear its part's contact";
}

TEST(ContactCallbacks, BallHittingTheGroundHearsTheGroundAndTheGroundHearsTheBall)
{
    tests::PhysicsTestScene physics;
    Collider& ground = physics.Ground();
    auto& groundEars = ground.Owner().AddComponent<ContactRecorder>();
    engine::PhysicsBody& ball = physics.Body("Ball", engine::ColliderShape::Sphere, {0.0f, 2.0f, 0.0f});
    auto& ballEars = ball.Owner().AddComponent<ContactRecorder>();
    physics.Scene().Advance(2.0);

    // Exactly one hit: lying on the ground afterwards must not be reported as a new one. As an
    // ASSERT it also guards the reads at index 0 below.
    ASSERT_EQ(ballEars.heard, std::vector<std::string>{"Hit Ground"});
    ASSERT_EQ(groundEars.heard, std::vector<std::string>{"Hit Ball"});
    EXPECT_GT(ballEars.normals[0].y, 0.99f) << "the normal must point from the ground towards the ball";
    // The same contact with its normal turned round, since each side gets it from its own point of
    // view.
    EXPECT_LT(groundEars.normals[0].y, -0.99f);
    // The ground has a collider but no body, so the ball is told of none.
    EXPECT_EQ(ballEars.otherBodies[0], nullptr);
    EXPECT_EQ(groundEars.otherBodies[0], &ball);
}

// The boxes cover x from -1.5 to 0.5 and from -0.5 to 1.5, so an alien at the origin enters both
// in the same step. The first handler destroys it, and the second contact, already waiting, must
// be dropped.
TEST(ContactCallbacks, HandlerDestroyingTheVisitorKeepsTheOtherTriggerFromHearingItAndNoExitFollows)
{
    tests::PhysicsTestScene physics;
    Collider& left = physics.Box("Left", {-0.5f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    left.trigger = true;
    auto& leftHazard = left.Owner().AddComponent<Destroyer>();
    auto& leftEars = left.Owner().AddComponent<ContactRecorder>();
    Collider& right = physics.Box("Right", {0.5f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    right.trigger = true;
    auto& rightHazard = right.Owner().AddComponent<Destroyer>();
    auto& rightEars = right.Owner().AddComponent<ContactRecorder>();

    engine::GameObject& alien = physics.Scene().Spawn("Alien");
    alien.GetTransform().SetPosition({0.0f, 0.0f, 6.0f});
    alien.AddComponent<Collider>().size = Vector3(0.5f);
    // A handle and not the reference, because the object will be gone when the test asks about it.
    const engine::Handle<engine::GameObject> alienHandle(alien);
    // One step with the alien outside, so that its later arrival counts as an entry.
    physics.Scene().Step(1);

    // Into both triggers at once.
    alien.GetTransform().SetPosition(Vector3(0.0f));
    physics.Scene().Step(3);

    // Added up, because which of the two triggers hears first is not part of the rule.
    EXPECT_EQ(leftHazard.entered + rightHazard.entered, 1) << "a trigger heard of an alien already being destroyed";
    EXPECT_TRUE(alienHandle.IsDestroyed());
    for (const auto* ears : {&leftEars, &rightEars})
    {
        for (const std::string& line : ears->heard)
            EXPECT_EQ(line.find("Exit"), std::string::npos) << "a destroyed collider left a trigger: " << line;
    }
}

// Three visitors enter in one step, so three contacts wait when the first handler switches the
// gate off. The other two must not reach it, and neither may an exit.
TEST(ContactCallbacks, TriggerThatSwitchesItselfOffHearsNoContactOfTheSameStepAfterwards)
{
    tests::PhysicsTestScene physics;
    Collider& gate = physics.Box("Gate", Vector3(0.0f), {4.0f, 4.0f, 4.0f});
    gate.trigger = true;
    auto& gateEars = gate.Owner().AddComponent<ContactRecorder>();
    // A one-shot trigger: the first entry switches its object off.
    class OneShot final : public engine::Component
    {
    public:
        void OnTriggerEntered(const engine::TriggerContact&) override { Owner().SetActive(false); }
    };
    gate.Owner().AddComponent<OneShot>();
    std::vector<Collider*> visitors;
    for (const char* name : {"First", "Second", "Third"})
        visitors.push_back(&physics.Sphere(name, {0.0f, 0.0f, 10.0f}, 0.25f));
    physics.Scene().Step(1);
    // All are moved before the next step, so their entries fall into the same one.
    for (Collider* visitor : visitors)
        visitor->GetTransform().SetPosition(Vector3(0.0f));
    physics.Scene().Step(3);

    // Only the number is checked, since the visitor that comes first may be any of the three.
    EXPECT_EQ(gateEars.heard.size(), 1u) << ::testing::PrintToString(gateEars.heard);
    EXPECT_FALSE(gate.Owner().ActiveSelf());
}

} // namespace
