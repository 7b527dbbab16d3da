#pragma once

#include "engine/math/Math.h"
#include "engine/object/Handle.h"
#include "engine/object/WorldSystem.h"
#include "engine/physics/PhysicsLayers.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace engine
{

class Collider;
class ConeTwistJoint;
class PhysicsBody;
class PhysicsSettings;
enum class ForceMode : std::uint8_t;

// What a cast hit. The collider stays valid to the end of the frame (destruction waits until then).
struct RayHit
{
    Vector3 point{0.0f};
    Vector3 normal{0.0f}; // of the surface hit, facing the cast
    float distance = 0.0f; // along the cast from its origin
    Collider* collider = nullptr;
};

enum class ContactKind : std::uint8_t
{
    TriggerEnter,
    TriggerExit,
    CollisionEnter,
};

// Something that began or ended between two colliders in a physics step.
struct ContactEvent
{
    ContactKind kind = ContactKind::TriggerEnter;
    Handle<Collider> first;
    Handle<Collider> second;
    Vector3 point{0.0f}; // where they touch (collisions)
    Vector3 normal{0.0f}; // from second towards first (collisions)
};

/// The physics of one world: the colliders, bodies and joints of its scenes in a rigid-body simulation stepped only
/// by the fixed step, the casts and overlaps that look into it, and the contacts that each step begins and ends.
/// Layers: a collider is on its object's layer; a pair of layers collides unless the settings part it; casts and
/// overlaps take a mask of layers and never see triggers. Main thread only.
///
/// Contacts are found by comparing the touching pairs of each step with those of the step before: a pair with a
/// trigger enters and exits, a pair of solids with a dynamic body among them enters (a collision). A pair that ends
/// because one of its colliders was disabled or destroyed ends without a word; enabled again while touching, it
/// enters again.
class PhysicsWorld final : public WorldSystem
{
public:
    static constexpr SystemSlot Slot = SystemSlot::Physics;
    static constexpr float DefaultGravity = -9.81f;
    static constexpr float Unbounded = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    [[nodiscard]] Vector3 Gravity() const { return m_Gravity; }
    // Metres per second squared; a vector that is not finite is refused with a warning.
    void SetGravity(const Vector3& gravity);
    [[nodiscard]] bool LayersCollide(int layerA, int layerB) const;
    void SetLayersCollide(int layerA, int layerB, bool collide);
    // Gravity and the layer pairs of the settings, in place of the ones in use.
    void ApplySettings(const PhysicsSettings& settings);

    // Casts. A direction is made unit length; one that is zero or not finite, an origin that is not finite, or a
    // distance or radius below 0 finds nothing. An unbounded cast reaches past every collider there is.
    //
    // The nearest collider a ray meets.
    [[nodiscard]] std::optional<RayHit> CastRay(const Vector3& origin, const Vector3& direction,
                                                float maxDistance = Unbounded,
                                                LayerMask layers = DefaultCastLayers) const;
    // Every collider a sphere meets, moved from origin along direction, nearest first (ties in the order found),
    // each once. A collider the sphere overlaps where it starts is met at distance 0, at the origin, with the
    // normal facing back along the cast.
    [[nodiscard]] std::vector<RayHit> CastSphereAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance = Unbounded,
                                                    LayerMask layers = DefaultCastLayers) const;
    // The first of CastSphereAll: the nearest collider, an overlapped one at distance 0.
    [[nodiscard]] std::optional<RayHit> CastSphere(const Vector3& origin, float radius, const Vector3& direction,
                                                   float maxDistance = Unbounded,
                                                   LayerMask layers = DefaultCastLayers) const;
    // Every collider the sphere touches, each once, in the order found.
    [[nodiscard]] std::vector<Collider*> FindInSphere(const Vector3& center, float radius,
                                                      LayerMask layers = AllLayers) const;

    // The fixed step: one step of deltaSeconds (none at 0 or less): bodies and colliders take their objects'
    // poses, the simulation advances, dynamic bodies write theirs back, and the step's contacts are found.
    void Step(float deltaSeconds);
    // Reports what the last step began and ended to the components that listen for it (OnTriggerEntered,
    // OnTriggerExited, OnCollisionEntered): on each collider's object, and on its body's object when that is
    // another one. A contact is dropped when a collider of it is no longer active and enabled, or its object is
    // on its way to destruction, by the time its turn comes: a handler may destroy or pool what it touched.
    void DispatchContacts();

    // Bodies that interpolate or extrapolate (see PhysicsBody) are shown at fraction (0 to 1) of a fixed step past
    // their last step, on their transforms; RestorePhysicsPoses puts back the physics poses (Step does it too).
    void ShowBetweenSteps(float fraction);
    void RestorePhysicsPoses();

    // The world's steps: BeforeFixedSteps puts back the physics poses of the bodies shown between steps, Physics
    // steps by the fixed delta, Contacts reports the step's contacts to the components, AfterFixedSteps shows the
    // bodies that blend by the frame's fraction of a fixed step.
    [[nodiscard]] SystemSteps Steps() const override;
    void RunStep(SystemStep step, World& world) override;

    // What began and ended in the last step, in the order found.
    [[nodiscard]] const std::vector<ContactEvent>& StepContacts() const { return m_StepContacts; }

    // The physics library's side of it, known only to the engine's physics code.
    struct Impl;

private:
    friend class Collider;
    friend class ConeTwistJoint;
    friend class PhysicsBody;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    // The collider's object, or one above it, moved to another parent: it joins or leaves a body as it must.
    void MoveColliderInHierarchy(Collider& collider);
    void AddBody(PhysicsBody& body);
    void RemoveBody(PhysicsBody& body);
    void AddJoint(ConeTwistJoint& joint);
    void RemoveJoint(ConeTwistJoint& joint);
    void RebuildJoint(ConeTwistJoint& joint);

    // Called by PhysicsBody's setters and commands; each acts on the body at once.
    void RefreshBodyKind(PhysicsBody& body);
    void RefreshBodyMass(PhysicsBody& body);
    void RefreshBodyGravity(PhysicsBody& body);
    void RefreshBodyCollisionDetection(PhysicsBody& body);
    void SetBodyVelocity(PhysicsBody& body, const Vector3& velocity, const Vector3* angularDegrees);
    void AddBodyForce(PhysicsBody& body, const Vector3& force, ForceMode mode, bool torque);
    void MoveBody(PhysicsBody& body, const Vector3* position, const Quaternion* rotation);
    [[nodiscard]] Vector3 BodyVelocity(const PhysicsBody& body, bool angular) const;
    [[nodiscard]] Vector3 BodyPosition(const PhysicsBody& body) const;
    [[nodiscard]] Quaternion BodyRotation(const PhysicsBody& body) const;

    Vector3 m_Gravity{0.0f, DefaultGravity, 0.0f};
    std::uint32_t m_LayerMatrix[32]; // bit b of row a: layers a and b collide
    std::vector<ContactEvent> m_StepContacts;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace engine
