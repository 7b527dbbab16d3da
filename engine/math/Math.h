#pragma once

// The engine's math vocabulary: GLM types under engine names, and the free functions game code uses on them.
//
// Conventions every function here follows, and that new code must follow too:
// - World space is left-handed: +X right, +Y up, +Z forward. Distances are in world units.
// - Angles in this API are degrees. The one exception says so in its parameter name (maxRadiansDelta).
// - Rotations are GLM's quaternion math unchanged. A positive angle about an axis turns the other two axes as the
//   standard rotation matrices do, which in this world means:
//     about +Y (yaw):   +Z turns towards +X, so positive yaw looks right;
//     about +X (pitch): +Z turns towards -Y, so positive pitch looks down;
//     about +Z (roll):  +X turns towards +Y, so positive roll lifts the right side and tips the view's top left.
// - Euler angles are (pitch x, yaw y, roll z), applied roll first, then pitch, then yaw:
//     Euler(x, y, z) == AngleAxis(y, Up()) * AngleAxis(x, Right()) * AngleAxis(z, Forward()).
//   Yaw is therefore always about world up and pitch about the yawed right axis, as a first-person camera needs.
//   ToEuler gives each angle in [0, 360).
// - q * v rotates v by q; q1 * q2 applies q2 first, then q1.
// - SignedAngle about an axis has the same sign as a rotation about it: SignedAngle(Forward(), Right(), Up()) == +90.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>

namespace engine
{

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// Constants and axes

inline constexpr float Pi = 3.14159265f;
inline constexpr float Deg2Rad = 0.017453292f;
inline constexpr float Rad2Deg = 57.29578f;

[[nodiscard]] constexpr Vector3 Forward()
{
    return Vector3(0.0f, 0.0f, 1.0f);
}
[[nodiscard]] constexpr Vector3 Right()
{
    return Vector3(1.0f, 0.0f, 0.0f);
}
[[nodiscard]] constexpr Vector3 Up()
{
    return Vector3(0.0f, 1.0f, 0.0f);
}
[[nodiscard]] constexpr Quaternion Identity()
{
    return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

// Scalars

// min must not exceed max.
[[nodiscard]] constexpr float Clamp(float value, float min, float max)
{
    return value < min ? min : (value > max ? max : value);
}
[[nodiscard]] constexpr int Clamp(int value, int min, int max)
{
    return value < min ? min : (value > max ? max : value);
}
[[nodiscard]] constexpr float Clamp01(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}

[[nodiscard]] constexpr float LerpUnclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}
// t is clamped to [0, 1], so the result stays between a and b.
[[nodiscard]] constexpr float Lerp(float a, float b, float t)
{
    return LerpUnclamped(a, b, Clamp01(t));
}

// Where value lies between a and b, clamped to [0, 1]; 0 when a == b (no range to measure against).
[[nodiscard]] float InverseLerp(float a, float b, float value);

// Eases in and out of the ends: like Lerp, but with zero slope at t = 0 and t = 1. t is clamped to [0, 1].
[[nodiscard]] float SmoothStep(float from, float to, float t);

// Wraps t into [0, length]: t - floor(t / length) * length. Negative t wraps from the top (Repeat(-1, 3) == 2).
// length must be positive; 0 is returned otherwise.
[[nodiscard]] float Repeat(float t, float length);

// Bounces t back and forth over [0, length]: 0 at t = 0, length at t = length, 0 again at t = 2 * length.
[[nodiscard]] float PingPong(float t, float length);

// Shortest signed turn from current to target, degrees in (-180, 180]. Positive means increasing angle.
[[nodiscard]] float DeltaAngle(float current, float target);

// Steps current towards target by at most maxDelta without passing it. A negative maxDelta is treated as zero:
// these helpers never move away from the target.
[[nodiscard]] float MoveTowards(float current, float target, float maxDelta);

// As MoveTowards, for angles in degrees, going the short way round. Returns target exactly once it is within
// maxDelta; before that the result follows on from current unwrapped (350 stepping by 20 towards 30 gives 370),
// so wrap it with Repeat(angle, 360) where a range matters.
[[nodiscard]] float MoveTowardsAngle(float current, float target, float maxDelta);

/// Follows target with a critically damped spring: fast at first, easing in, and never passing the target.
/// velocity (units per second) is the spring's state: keep it per follower and pass it back every frame.
/// smoothTime (seconds, at least 0.0001) is roughly the time to close the gap; deltaTime (seconds, negative
/// counts as zero) is the frame step. maxSpeed (units per second) caps how fast the follower chases.
[[nodiscard]] float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                               float maxSpeed = std::numeric_limits<float>::infinity());

// Equality with a tolerance that scales with the values (a millionth of the larger), but never below 8 float epsilons
// so that values near zero still compare equal.
[[nodiscard]] bool Approximately(float a, float b);

// Rounds to the nearest integer, halves to the even one (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0), so that rounding
// many values has no upward drift. Values beyond the int range saturate; NaN gives 0.
[[nodiscard]] int RoundHalfToEven(float value);

// Rounds to decimals digits after the point, halves to even, reading value as the shortest decimal that names it
// (what it prints as): 2.25 -> 2.2 and 2.35 -> 2.4 with one decimal, although neither is exact in binary.
// Negative decimals round left of the point (1250 -> 1200 with -2). Infinities and NaN pass through.
[[nodiscard]] float RoundHalfToEven(float value, int decimals);

// Saturate beyond the int range; NaN gives 0.
[[nodiscard]] int CeilToInt(float value);
[[nodiscard]] int FloorToInt(float value);

// 1 for zero and positive values, -1 for negative ones; never 0, so it is safe as a multiplier.
[[nodiscard]] constexpr float Sign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

// Vectors

[[nodiscard]] inline float Dot(const Vector3& a, const Vector3& b)
{
    return glm::dot(a, b);
}
[[nodiscard]] inline float Dot(const Vector2& a, const Vector2& b)
{
    return glm::dot(a, b);
}
[[nodiscard]] inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return glm::cross(a, b);
}
[[nodiscard]] inline float SqrMagnitude(const Vector3& v)
{
    return glm::dot(v, v);
}
[[nodiscard]] inline float SqrMagnitude(const Vector2& v)
{
    return glm::dot(v, v);
}
[[nodiscard]] inline float Magnitude(const Vector3& v)
{
    return glm::length(v);
}
[[nodiscard]] inline float Magnitude(const Vector2& v)
{
    return glm::length(v);
}
[[nodiscard]] inline float Distance(const Vector3& a, const Vector3& b)
{
    return glm::length(b - a);
}
[[nodiscard]] inline float Distance(const Vector2& a, const Vector2& b)
{
    return glm::length(b - a);
}
// Component-wise product, e.g. to apply a non-uniform scale.
[[nodiscard]] inline Vector3 Scale(const Vector3& a, const Vector3& b)
{
    return a * b;
}

// Unit vector in the direction of v; a vector shorter than 1e-5 has no usable direction and gives zero, never NaN.
[[nodiscard]] Vector3 Normalize(const Vector3& v);
[[nodiscard]] Vector2 Normalize(const Vector2& v);

// t is clamped to [0, 1].
[[nodiscard]] Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
[[nodiscard]] Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
[[nodiscard]] Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);

// Moves current in a straight line towards target by at most maxDistanceDelta (world units), without passing it.
[[nodiscard]] Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

// Turns current's direction towards target's by at most maxRadiansDelta (radians) and moves its length towards
// target's by at most maxMagnitudeDelta. When either vector is too short to have a direction it only moves
// straight towards target by maxMagnitudeDelta. Opposite vectors turn about world up where they can.
[[nodiscard]] Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                    float maxMagnitudeDelta);

// The component of v along onNormal (which need not be unit length); zero when onNormal is zero.
[[nodiscard]] Vector3 Project(const Vector3& v, const Vector3& onNormal);
// v with its component along planeNormal removed: what is left lies in the plane.
[[nodiscard]] Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);

// Unsigned angle between two directions, degrees in [0, 180]; 0 when either is shorter than 1e-5.
[[nodiscard]] float Angle(const Vector3& from, const Vector3& to);
// Angle(from, to) signed by which way round axis the turn goes: positive when dot(axis, cross(from, to)) >= 0.
[[nodiscard]] float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
// In the plane with +Y up: degrees in [0, 180], and signed in (-180, 180] with counter-clockwise positive.
[[nodiscard]] float Angle(const Vector2& from, const Vector2& to);
[[nodiscard]] float SignedAngle(const Vector2& from, const Vector2& to);

// Shortens v to at most maxLength (world units); shorter vectors are returned unchanged.
[[nodiscard]] Vector3 ClampMagnitude(const Vector3& v, float maxLength);
// Keeps v's length within [minLength, maxLength]; maxLength wins if they cross. A vector too short to have a
// direction stays as it is: there is no way to lengthen it.
[[nodiscard]] Vector3 ClampMagnitude(const Vector3& v, float minLength, float maxLength);

// Ground-plane helpers: movement and AI ranges work in the x-z plane and ignore height.
[[nodiscard]] inline Vector3 Planar(const Vector3& v)
{
    return Vector3(v.x, 0.0f, v.z);
}
[[nodiscard]] float PlanarMagnitude(const Vector3& v);
[[nodiscard]] float PlanarDistance(const Vector3& a, const Vector3& b);

[[nodiscard]] bool IsNaN(const Vector2& v);
[[nodiscard]] bool IsNaN(const Vector3& v);
[[nodiscard]] bool IsNaN(const Quaternion& q);

// Rotations

// Rotation of degrees about axis (any length); a zero axis gives Identity().
[[nodiscard]] Quaternion AngleAxis(float degrees, const Vector3& axis);

// Degrees, (pitch x, yaw y, roll z), composed as the conventions above describe.
[[nodiscard]] Quaternion Euler(float x, float y, float z);
[[nodiscard]] Quaternion Euler(const Vector3& degrees);

// The Euler angles of rotation, each degrees in [0, 360). Euler(ToEuler(q)) is always the same rotation as q;
// ToEuler(Euler(x, y, z)) gives back x, y and z (wrapped) for pitch in (-90, 90). Looking straight up or down,
// yaw and roll turn about the same axis, so the whole turn is reported as yaw and roll is 0.
[[nodiscard]] Vector3 ToEuler(const Quaternion& rotation);

// The rotation whose +Z points along forward and whose +Y is as close to up as that allows. A zero forward gives
// Identity(). A forward along up (or a zero up) leaves the roll undefined; then the result is the smallest turn
// from +Z to forward, which is how a pitched camera's top points when it looks straight up or down.
[[nodiscard]] Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up());

// The smallest rotation turning direction from onto direction to. Opposite directions give a half turn about an
// axis across from, about world up where possible (turning round rather than flipping over). A zero input gives
// Identity().
[[nodiscard]] Quaternion FromToRotation(const Vector3& from, const Vector3& to);

// Turns from towards to by at most maxDegreesDelta (negative counts as zero), without passing to.
[[nodiscard]] Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

// Constant-speed interpolation along the shorter arc. Slerp clamps t to [0, 1]; SlerpUnclamped extrapolates.
[[nodiscard]] Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
[[nodiscard]] Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Normalised linear blend along the shorter arc, t clamped to [0, 1]: cheaper than Slerp, same ends, uneven speed.
[[nodiscard]] Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);

// The opposite rotation (of q normalised); a zero quaternion gives Identity().
[[nodiscard]] Quaternion Inverse(const Quaternion& q);
// Unit length; a quaternion too short to normalise gives Identity().
[[nodiscard]] Quaternion Normalize(const Quaternion& q);

// The turn between two rotations, degrees in [0, 180]. q and -q are the same rotation and give 0.
[[nodiscard]] float Angle(const Quaternion& a, const Quaternion& b);

// Splits rotation into an angle in degrees, [0, 180], and a unit axis; turns past 180 come out as the shorter
// turn about the reversed axis. With no turn the axis is Up().
void ToAngleAxis(const Quaternion& rotation, float& degrees, Vector3& axis);

[[nodiscard]] inline Vector3 Rotate(const Quaternion& q, const Vector3& v)
{
    return q * v;
}

} // namespace engine
