#pragma once

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace engine
{

template <typename T>
class FieldTable;
class PhysicsWorld;

enum class CollisionDetection : std::uint8_t
{
    Discrete, // tested where it stands after each step
    Continuous, // swept between steps, so a fast body does not pass through thin walls
};

// How a body is shown between physics steps, when frames and fixed steps do not fall together (see PhysicsBody).
enum class BodyInterpolation : std::uint8_t
{
    None, // at its physics pose: it moves at the fixed step
    Interpolate, // between the poses of its last two steps, a step behind the physics
    Extrapolate, // ahead of its last pose by its velocity (a kinematic body: by its last step's move)
};

// How AddForce and AddRelativeTorque read their vector.
enum class ForceMode : std::uint8_t
{
    Force, // newtons (newton metres), applied over the next physics step
    Impulse, // newton seconds, applied at once
    VelocityChange, // metres (degrees) per second added at once, whatever the mass
};

/// Makes its object a rigid body of its world's physics: moved by gravity, forces and contacts (dynamic), or by its
/// transform and MovePosition (kinematic, pushing dynamic bodies out of its way but never pushed). Its shape is the
/// non-trigger colliders of its object and of the objects below it that have no nearer body. Enabled, it is in
/// the physics; disabled, its colliders stay behind as fixed ones. A dynamic body writes its pose to its
/// object's transform after each physics step; moving that transform in between places the body there.
/// Angular quantities are in degrees.
///
/// Interpolation smooths what is seen when the frame rate and the fixed step differ. After a frame's fixed steps
/// the transform of a body that interpolates shows the pose between the one its last step began at and the one it
/// ended at, by the fraction of a step the frame has gone past that step (Time::FixedStepFraction); one that
/// extrapolates shows it that far ahead along its velocity. So Update, LateUpdate and drawing read the shown pose
/// from the transform (a camera that follows the body follows what is seen); before the next frame's fixed steps
/// the physics pose is put back, so OnFixedUpdate and the steps read and go on from the real one, and
/// Position() and Rotation() read it at any time. Moving the transform in between (a teleport), or MovePosition
/// on a dynamic body, places the body: it is shown where it was put, with no blend from where it was. Sent by
/// MovePosition, a kinematic body blends over the step that takes it there. A body at rest is not touched.
class PhysicsBody final : public Component
{
    ENGINE_TYPE(PhysicsBody)

public:
    static void DeclareFields(FieldTable<PhysicsBody>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    // Setters take effect at once; values out of range are refused with a warning.
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool useGravity);
    void SetMass(float kilograms);
    // Drag slows the body by the fraction drag x time each second (1 / (1 + drag x dt) per step).
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetMaxAngularSpeed(float degreesPerSecond);
    // How fast contacts may push the body out of something it has sunk into. Approximated: the physics pushes out
    // by position, and caps that push per contact at the smaller limit of the two bodies.
    void SetMaxDepenetrationSpeed(float metresPerSecond);
    void SetCollisionDetection(CollisionDetection mode);
    void SetInterpolation(BodyInterpolation mode);

    void SetVelocity(const Vector3& metresPerSecond);
    void SetAngularVelocity(const Vector3& degreesPerSecond);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // The torque about the body's own axes.
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Kinematic: where the body gets to in the next physics step (its transform follows then). Dynamic: places it
    // there at once.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    [[nodiscard]] bool IsKinematic() const { return m_Kinematic; }
    [[nodiscard]] bool UseGravity() const { return m_UseGravity; }
    [[nodiscard]] float Mass() const { return m_Mass; }
    [[nodiscard]] float Drag() const { return m_Drag; }
    [[nodiscard]] float AngularDrag() const { return m_AngularDrag; }
    [[nodiscard]] float MaxAngularSpeed() const { return m_MaxAngularSpeed; }
    [[nodiscard]] float MaxDepenetrationSpeed() const { return m_MaxDepenetrationSpeed; }
    [[nodiscard]] CollisionDetection GetCollisionDetection() const { return m_CollisionDetection; }
    [[nodiscard]] BodyInterpolation Interpolation() const { return m_Interpolation; }
    // Zero while the body is not in the physics.
    [[nodiscard]] Vector3 Velocity() const;
    [[nodiscard]] Vector3 AngularVelocity() const;
    // The body's pose as the physics holds it: after the last step, or where it was last placed or moved.
    [[nodiscard]] Vector3 Position() const;
    [[nodiscard]] Quaternion Rotation() const;

private:
    friend class PhysicsWorld;

    [[nodiscard]] PhysicsWorld* World() const;

    bool m_Kinematic = false;
    bool m_UseGravity = true;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_MaxAngularSpeed = 401.07f; // 7 radians per second
    float m_MaxDepenetrationSpeed = 10.0f;
    CollisionDetection m_CollisionDetection = CollisionDetection::Discrete;
    BodyInterpolation m_Interpolation = BodyInterpolation::None;

    void* m_Record = nullptr; // the physics world's record of it while it is in the world
};

template <>
struct EnumNames<CollisionDetection>
{
    static constexpr EnumName<CollisionDetection> entries[] = {
        {CollisionDetection::Discrete, "Discrete"},
        {CollisionDetection::Continuous, "Continuous"},
    };
};

template <>
struct EnumNames<BodyInterpolation>
{
    static constexpr EnumName<BodyInterpolation> entries[] = {
        {BodyInterpolation::None, "None"},
        {BodyInterpolation::Interpolate, "Interpolate"},
        {BodyInterpolation::Extrapolate, "Extrapolate"},
    };
};

} // namespace engine
