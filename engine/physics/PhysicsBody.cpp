/*
 * Holds a rigid body's settings and passes requests about it to the physics world, which does the
 * simulating. A setter that can refuse a value does so before storing it, and the value is stored
 * before the world is told, because the world reads it back from this component. Some settings are
 * only stored, since the world reads them anew as it runs. While the component is out of the
 * physics, stored settings wait for it to join, but velocities, forces and moves are dropped.
 */
#include "engine/physics/PhysicsBody.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/serial/FieldTable.h"

#include <cmath>

namespace engine
{

namespace
{

// One NaN or infinite component fails the whole vector, so it is refused before it can reach the
// solver.
[[nodiscard]] bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

void PhysicsBody::DeclareFields(FieldTable<PhysicsBody>& fields)
{
    fields.Add("kinematic", &PhysicsBody::m_Kinematic);
    fields.Add("useGravity", &PhysicsBody::m_UseGravity);
    // The same lower limit as in SetMass: Bullet takes a mass of zero as a body that cannot move.
    fields.Add("mass", &PhysicsBody::m_Mass).Range(1e-4f, 1e7f);
    fields.Add("drag", &PhysicsBody::m_Drag).AtLeast(0.0f);
    fields.Add("angularDrag", &PhysicsBody::m_AngularDrag).AtLeast(0.0f);
    fields.Add("maxAngularSpeed", &PhysicsBody::m_MaxAngularSpeed).AtLeast(0.0f);
    fields.Add("maxDepenetrationSpeed", &PhysicsBody::m_MaxDepenetrationSpeed).AtLeast(0.0f);
    fields.Add("collisionDetection", &PhysicsBody::m_CollisionDetection);
    fields.Add("interpolation", &PhysicsBody::m_Interpolation);
}

// Looked up on each call rather than kept; callers must allow for null, as when the object is in
// no scene.
PhysicsWorld* PhysicsBody::World() const
{
    Scene* scene = GetScene();
    return scene != nullptr ? scene->GetWorld().System<PhysicsWorld>() : nullptr;
}

// AddBody ignores a body it already holds, and takes over the solid, non-mesh colliders below that
// have no nearer body.
void PhysicsBody::OnEnabled()
{
    if (PhysicsWorld* world = World())
        world->AddBody(*this);
}

// The world's record of the body goes with it, so its velocity and any pending kinematic move are
// lost.
void PhysicsBody::OnDisabled()
{
    if (PhysicsWorld* world = World())
        world->RemoveBody(*this);
}

void PhysicsBody::SetKinematic(bool kinematic)
{
    // A refresh rebuilds the whole body and drops its joints until the next step, so an unchanged
    // value stops here.
    if (m_Kinematic == kinematic)
        return;
    m_Kinematic = kinematic;
    if (PhysicsWorld* world = World())
        world->RefreshBodyKind(*this);
}

void PhysicsBody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    if (PhysicsWorld* world = World())
        world->RefreshBodyGravity(*this);
}

void PhysicsBody::SetMass(float kilograms)
{
    if (!std::isfinite(kilograms) || kilograms < 1e-4f)
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': mass ", kilograms, " refused; it stays ", m_Mass);
        return;
    }
    // The rebuild shares the mass among the parts by volume: 6 kg over volumes of 1 and 2 gives 2
    // kg and 4 kg.
    m_Mass = kilograms;
    if (PhysicsWorld* world = World())
        world->RefreshBodyMass(*this);
}

void PhysicsBody::SetDrag(float drag)
{
    if (!std::isfinite(drag) || drag < 0.0f)
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': drag ", drag, " refused; it stays ", m_Drag);
        return;
    }
    // Needs no refresh: each step divides the velocity by 1 + drag x dt, so drag 0.5 at a 0.02 s
    // step divides it by 1.01.
    m_Drag = drag;
}

void PhysicsBody::SetAngularDrag(float drag)
{
    if (!std::isfinite(drag) || drag < 0.0f)
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': angular drag ", drag, " refused; it stays ",
                           m_AngularDrag);
        return;
    }
    m_AngularDrag = drag;
}

void PhysicsBody::SetMaxAngularSpeed(float degreesPerSecond)
{
    // Infinity passes and means no limit, as no finite spin exceeds it when the world checks after
    // a step.
    if (std::isnan(degreesPerSecond) || degreesPerSecond < 0.0f)
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': maximum angular speed ", degreesPerSecond,
                           " refused; it stays ", m_MaxAngularSpeed);
        return;
    }
    m_MaxAngularSpeed = degreesPerSecond;
}

void PhysicsBody::SetMaxDepenetrationSpeed(float metresPerSecond)
{
    // Infinity passes here too: it adds no cap of its own to the push out of a contact.
    if (std::isnan(metresPerSecond) || metresPerSecond < 0.0f)
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': maximum depenetration speed ", metresPerSecond,
                           " refused; it stays ", m_MaxDepenetrationSpeed);
        return;
    }
    m_MaxDepenetrationSpeed = metresPerSecond;
}

void PhysicsBody::SetCollisionDetection(CollisionDetection mode)
{
    m_CollisionDetection = mode;
    if (PhysicsWorld* world = World())
        world->RefreshBodyCollisionDetection(*this);
}

void PhysicsBody::SetInterpolation(BodyInterpolation mode)
{
    m_Interpolation = mode;
}

void PhysicsBody::SetVelocity(const Vector3& metresPerSecond)
{
    if (!IsFinite(metresPerSecond))
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': a velocity that is not finite is refused");
        return;
    }
    // Null picks the linear velocity and leaves the spin alone; a kinematic body ignores the call.
    if (PhysicsWorld* world = World())
        world->SetBodyVelocity(*this, metresPerSecond, nullptr);
}

void PhysicsBody::SetAngularVelocity(const Vector3& degreesPerSecond)
{
    if (!IsFinite(degreesPerSecond))
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': an angular velocity that is not finite is refused");
        return;
    }
    // The non-null pointer makes the world set only the spin; the zero vector is not used, so
    // linear motion goes on.
    if (PhysicsWorld* world = World())
        world->SetBodyVelocity(*this, Vector3(0.0f), &degreesPerSecond);
}

void PhysicsBody::AddForce(const Vector3& force, ForceMode mode)
{
    if (!IsFinite(force))
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': a force that is not finite is refused");
        return;
    }
    if (PhysicsWorld* world = World())
        world->AddBodyForce(*this, force, mode, false);
}

void PhysicsBody::AddRelativeTorque(const Vector3& torque, ForceMode mode)
{
    if (!IsFinite(torque))
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': a torque that is not finite is refused");
        return;
    }
    // True marks a torque, which the world turns from the body's axes into world axes before
    // applying it.
    if (PhysicsWorld* world = World())
        world->AddBodyForce(*this, torque, mode, true);
}

void PhysicsBody::MovePosition(const Vector3& position)
{
    if (!IsFinite(position))
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': a position that is not finite is refused");
        return;
    }
    // Null leaves the rotation alone, so a kinematic body can be given both targets before one
    // step.
    if (PhysicsWorld* world = World())
        world->MoveBody(*this, &position, nullptr);
}

void PhysicsBody::MoveRotation(const Quaternion& rotation)
{
    // MoveBody normalizes the rotation, and a quaternion of almost no length has no direction to
    // keep.
    if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
        !std::isfinite(rotation.w) || glm::length(rotation) < 1e-6f)
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", Owner().Name(), "': a rotation that is not finite is refused");
        return;
    }
    if (PhysicsWorld* world = World())
        world->MoveBody(*this, nullptr, &rotation);
}

Vector3 PhysicsBody::Velocity() const
{
    const PhysicsWorld* world = World();
    return world != nullptr ? world->BodyVelocity(*this, false) : Vector3(0.0f);
}

Vector3 PhysicsBody::AngularVelocity() const
{
    const PhysicsWorld* world = World();
    // True asks for the spin, which the world converts from radians to degrees per second.
    return world != nullptr ? world->BodyVelocity(*this, true) : Vector3(0.0f);
}

Vector3 PhysicsBody::Position() const
{
    const PhysicsWorld* world = World();
    // With a kinematic move pending, this is already the target, before the step that goes there.
    return world != nullptr ? world->BodyPosition(*this) : GetTransform().Position();
}

Quaternion PhysicsBody::Rotation() const
{
    const PhysicsWorld* world = World();
    return world != nullptr ? world->BodyRotation(*this) : GetTransform().Rotation();
}

} // namespace engine
