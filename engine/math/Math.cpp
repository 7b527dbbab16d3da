#include "engine/math/Math.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace engine
{

namespace
{

// Below this length a vector's direction is mostly rounding noise.
constexpr float ZeroLength = 1e-5f;

// Quaternions closer than this (as a dot product) are blended linearly: sin(angle) is too small to divide by.
constexpr float SlerpLinearThreshold = 0.9995f;

[[nodiscard]] int SaturateToInt(float integral)
{
    if (std::isnan(integral))
        return 0;
    if (integral >= 2147483648.0f)
        return INT_MAX;
    if (integral <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(integral);
}

// Degrees into [0, 360). Repeat may hand back 360 itself when a tiny negative angle rounds up.
[[nodiscard]] float WrapDegrees(float degrees)
{
    const float wrapped = Repeat(degrees, 360.0f);
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// Some unit vector at right angles to the unit vector direction, lying in the horizontal plane where possible.
[[nodiscard]] Vector3 AnyPerpendicular(const Vector3& direction)
{
    const Vector3 level = Normalize(Cross(Up(), direction));
    return level != Vector3(0.0f) ? level : Normalize(Cross(Right(), direction));
}

[[nodiscard]] float Dot(const Quaternion& a, const Quaternion& b)
{
    return glm::dot(a, b);
}

} // namespace

// Scalars

float InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float SmoothStep(float from, float to, float t)
{
    const float clamped = Clamp01(t);
    return LerpUnclamped(from, to, clamped * clamped * (3.0f - 2.0f * clamped));
}

float Repeat(float t, float length)
{
    if (!(length > 0.0f))
        return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length)
{
    const float wrapped = Repeat(t, length * 2.0f);
    return length - std::fabs(wrapped - length);
}

float DeltaAngle(float current, float target)
{
    const float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

float MoveTowards(float current, float target, float maxDelta)
{
    const float step = std::max(maxDelta, 0.0f);
    if (std::fabs(target - current) <= step)
        return target;
    return current + Sign(target - current) * step;
}

float MoveTowardsAngle(float current, float target, float maxDelta)
{
    const float delta = DeltaAngle(current, target);
    if (std::fabs(delta) <= std::max(maxDelta, 0.0f))
        return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed)
{
    // A critically damped spring about the target, x'' = -2w x' - w^2 x, solved exactly over the step:
    // x(t) = (x0 + (v0 + w x0) t) e^(-wt). w = 2 / smoothTime makes smoothTime about the time it takes to settle.
    const float clampedSmoothTime = std::max(smoothTime, 0.0001f);
    const float step = std::max(deltaTime, 0.0f);
    const float omega = 2.0f / clampedSmoothTime;
    const float x = omega * step;
    // e^(-x), accurate to a fraction of a percent over the x that frame steps give, and cheaper than std::exp.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // A far target is pulled in to maxSpeed * smoothTime away, which caps the chase at about maxSpeed.
    const float maxOffset = std::max(maxSpeed, 0.0f) * clampedSmoothTime;
    const float offset = Clamp(current - target, -maxOffset, maxOffset);
    const float pull = (velocity + omega * offset) * step;
    velocity = (velocity - omega * pull) * decay;
    float result = (current - offset) + (offset + pull) * decay;

    // The exact spring never crosses its rest point from rest, but carried-over velocity and a large step can;
    // stop dead on the target instead, as followers (cameras, weapon sway) expect.
    const float before = target - current;
    const float after = target - result;
    if (before == 0.0f || (before > 0.0f && after <= 0.0f) || (before < 0.0f && after >= 0.0f))
    {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

bool Approximately(float a, float b)
{
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

int RoundHalfToEven(float value)
{
    const float lower = std::floor(value);
    // Exact: value and floor(value) differ only in bits below the units place.
    const float fraction = value - lower;
    const bool lowerIsOdd = std::fmod(lower, 2.0f) != 0.0f;
    const bool roundUp = fraction > 0.5f || (fraction == 0.5f && lowerIsOdd);
    return SaturateToInt(roundUp ? lower + 1.0f : lower);
}

float RoundHalfToEven(float value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0f)
        return value;

    // Scaling by a power of ten in binary would round the halves themselves (0.35f is 0.34999999...), so the
    // rounding is done on the digits of the shortest decimal that reads back as value: "d.ddde±x".
    std::array<char, 32> text{};
    const std::to_chars_result written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    if (written.ec != std::errc{})
        return value;
    const std::string_view scientific(text.data(), static_cast<std::size_t>(written.ptr - text.data()));
    const bool negative = scientific.front() == '-';
    const std::size_t exponentMark = scientific.find('e');

    std::string digits;
    for (const char character : scientific.substr(negative ? 1 : 0, exponentMark - (negative ? 1 : 0)))
    {
        if (character != '.')
            digits.push_back(character);
    }
    const char* exponentText = scientific.data() + exponentMark + 1;
    if (*exponentText == '+')
        ++exponentText;
    int exponent = 0;
    std::from_chars(exponentText, scientific.data() + scientific.size(), exponent);

    // Digit i is worth 10^(exponent - i); keep those worth at least 10^-decimals.
    const std::int64_t keep = static_cast<std::int64_t>(exponent) + decimals + 1;
    if (keep >= static_cast<std::int64_t>(digits.size()))
        return value;
    if (keep < 0)
        return 0.0f;

    const std::size_t kept = static_cast<std::size_t>(keep);
    const char next = digits[kept];
    const bool moreAfterNext = digits.find_first_not_of('0', kept + 1) != std::string::npos;
    const bool lastKeptIsOdd = kept > 0 && (digits[kept - 1] - '0') % 2 == 1;
    std::string rounded = digits.substr(0, kept);
    if (next > '5' || (next == '5' && (moreAfterNext || lastKeptIsOdd)))
    {
        std::size_t position = rounded.size();
        while (position > 0 && rounded[position - 1] == '9')
            rounded[--position] = '0';
        if (position == 0)
            rounded.insert(rounded.begin(), '1');
        else
            ++rounded[position - 1];
    }
    if (rounded.empty())
        return 0.0f;

    // rounded is an integer whose last digit is worth 10^(exponent - keep + 1).
    const std::string result = (negative ? "-" : "") + rounded + "e" + std::to_string(exponent - keep + 1);
    float parsed = value;
    const std::from_chars_result read = std::from_chars(result.data(), result.data() + result.size(), parsed);
    return read.ec == std::errc{} ? parsed : value;
}

int CeilToInt(float value)
{
    return SaturateToInt(std::ceil(value));
}

int FloorToInt(float value)
{
    return SaturateToInt(std::floor(value));
}

// Vectors

Vector3 Normalize(const Vector3& v)
{
    const float magnitude = Magnitude(v);
    return magnitude < ZeroLength ? Vector3(0.0f) : v / magnitude;
}

Vector2 Normalize(const Vector2& v)
{
    const float magnitude = Magnitude(v);
    return magnitude < ZeroLength ? Vector2(0.0f) : v / magnitude;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return LerpUnclamped(a, b, Clamp01(t));
}

Vector2 Lerp(const Vector2& a, const Vector2& b, float t)
{
    return a + (b - a) * Clamp01(t);
}

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * t;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
{
    const Vector3 offset = target - current;
    const float distance = Magnitude(offset);
    const float step = std::max(maxDistanceDelta, 0.0f);
    if (distance <= step || distance == 0.0f)
        return target;
    return current + offset * (step / distance);
}

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    if (currentLength < ZeroLength || targetLength < ZeroLength)
        return MoveTowards(current, target, maxMagnitudeDelta);

    const Vector3 currentDirection = current / currentLength;
    const Vector3 targetDirection = target / targetLength;
    const float length = MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
    const float cosine = Dot(currentDirection, targetDirection);
    const float radians = std::atan2(Magnitude(Cross(currentDirection, targetDirection)), cosine);
    const float step = std::max(maxRadiansDelta, 0.0f);
    if (radians <= step)
        return targetDirection * length;

    // Turn within the plane of the two directions; opposite ones span no plane, so pick a way to turn.
    Vector3 across = Normalize(targetDirection - currentDirection * cosine);
    if (across == Vector3(0.0f))
        across = AnyPerpendicular(currentDirection);
    return (currentDirection * std::cos(step) + across * std::sin(step)) * length;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal)
{
    const float normalSqr = SqrMagnitude(onNormal);
    if (normalSqr < ZeroLength * ZeroLength)
        return Vector3(0.0f);
    return onNormal * (Dot(v, onNormal) / normalSqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal)
{
    return v - Project(v, planeNormal);
}

float Angle(const Vector3& from, const Vector3& to)
{
    if (Magnitude(from) < ZeroLength || Magnitude(to) < ZeroLength)
        return 0.0f;
    // atan2 keeps small and near-180 angles precise where acos of the dot product would not.
    return std::atan2(Magnitude(Cross(from, to)), Dot(from, to)) * Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis)
{
    return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

float Angle(const Vector2& from, const Vector2& to)
{
    return std::fabs(SignedAngle(from, to));
}

float SignedAngle(const Vector2& from, const Vector2& to)
{
    if (Magnitude(from) < ZeroLength || Magnitude(to) < ZeroLength)
        return 0.0f;
    const float cross = from.x * to.y - from.y * to.x;
    return std::atan2(cross, Dot(from, to)) * Rad2Deg;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength)
{
    const float limit = std::max(maxLength, 0.0f);
    const float length = Magnitude(v);
    return length > limit ? v * (limit / length) : v;
}

Vector3 ClampMagnitude(const Vector3& v, float minLength, float maxLength)
{
    const float length = Magnitude(v);
    if (length < ZeroLength)
        return v;
    const float clamped = std::min(std::max(length, minLength), std::max(maxLength, 0.0f));
    return clamped == length ? v : v * (clamped / length);
}

float PlanarMagnitude(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

float PlanarDistance(const Vector3& a, const Vector3& b)
{
    return PlanarMagnitude(b - a);
}

bool IsNaN(const Vector2& v)
{
    return std::isnan(v.x) || std::isnan(v.y);
}

bool IsNaN(const Vector3& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

bool IsNaN(const Quaternion& q)
{
    return std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z);
}

// Rotations

Quaternion AngleAxis(float degrees, const Vector3& axis)
{
    const Vector3 unitAxis = Normalize(axis);
    if (unitAxis == Vector3(0.0f))
        return Identity();
    return glm::angleAxis(degrees * Deg2Rad, unitAxis);
}

Quaternion Euler(float x, float y, float z)
{
    return AngleAxis(y, Up()) * AngleAxis(x, Right()) * AngleAxis(z, Forward());
}

Quaternion Euler(const Vector3& degrees)
{
    return Euler(degrees.x, degrees.y, degrees.z);
}

Vector3 ToEuler(const Quaternion& rotation)
{
    const Quaternion q = Normalize(rotation);
    const Vector3 forward = q * Forward();
    const Vector3 right = q * Right();

    // Yaw and pitch aim the forward axis: R = Yaw * Pitch * Roll sends +Z to (sin y cos x, -sin x, cos y cos x).
    const float level = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    const float pitch = std::atan2(-forward.y, level);
    // Looking straight up or down, forward has no heading. Read yaw off the right axis instead, as if roll were 0.
    const float yaw = level > ZeroLength ? std::atan2(forward.x, forward.z) : std::atan2(-right.z, right.x);

    // Roll is whatever turn is left about +Z once yaw and pitch are undone. Taking it from the remainder rather
    // than from its own formula keeps the three consistent, so they rebuild q even where yaw is ill-conditioned.
    const Quaternion undoYawPitch = glm::angleAxis(-pitch, Right()) * glm::angleAxis(-yaw, Up());
    const Vector3 rolledRight = undoYawPitch * right;
    const float roll = std::atan2(rolledRight.y, rolledRight.x);

    return Vector3(WrapDegrees(pitch * Rad2Deg), WrapDegrees(yaw * Rad2Deg), WrapDegrees(roll * Rad2Deg));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up)
{
    const Vector3 newForward = Normalize(forward);
    if (newForward == Vector3(0.0f))
        return Identity();
    // cross(up, forward) is right in this left-handed world, as cross(Up(), Forward()) == Right().
    const Vector3 newRight = Normalize(Cross(up, newForward));
    if (newRight == Vector3(0.0f))
        return FromToRotation(Forward(), newForward);
    const Vector3 newUp = Cross(newForward, newRight);
    return Normalize(glm::quat_cast(glm::mat3(newRight, newUp, newForward)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to)
{
    const Vector3 start = Normalize(from);
    const Vector3 end = Normalize(to);
    if (start == Vector3(0.0f) || end == Vector3(0.0f))
        return Identity();
    const float cosine = Dot(start, end);
    if (cosine < -0.999999f)
    {
        // Any axis across start gives the half turn; prefer one along world up, i.e. turning round.
        Vector3 axis = Normalize(ProjectOnPlane(Up(), start));
        if (axis == Vector3(0.0f))
            axis = Normalize(ProjectOnPlane(Right(), start));
        return Quaternion(0.0f, axis.x, axis.y, axis.z);
    }
    // (1 + cos a, sin a * axis) is the half-angle quaternion scaled by 2 cos(a/2); normalising removes the scale.
    const Vector3 axis = Cross(start, end);
    return Normalize(Quaternion(1.0f + cosine, axis.x, axis.y, axis.z));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta)
{
    const float degrees = Angle(from, to);
    const float step = std::max(maxDegreesDelta, 0.0f);
    if (degrees <= step)
        return Normalize(to);
    return SlerpUnclamped(from, to, step / degrees);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    const Quaternion start = Normalize(a);
    Quaternion end = Normalize(b);
    float cosine = Dot(start, end);
    // q and -q are the same rotation; blending towards the nearer one takes the shorter way round.
    if (cosine < 0.0f)
    {
        end = -end;
        cosine = -cosine;
    }
    if (cosine > SlerpLinearThreshold)
        return Normalize(start + (end - start) * t);
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    const float startWeight = std::sin((1.0f - t) * angle) / sine;
    const float endWeight = std::sin(t * angle) / sine;
    return Normalize(start * startWeight + end * endWeight);
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t)
{
    const Quaternion start = Normalize(a);
    Quaternion end = Normalize(b);
    if (Dot(start, end) < 0.0f)
        end = -end;
    return Normalize(start + (end - start) * Clamp01(t));
}

Quaternion Inverse(const Quaternion& q)
{
    return glm::conjugate(Normalize(q));
}

Quaternion Normalize(const Quaternion& q)
{
    const float length = std::sqrt(Dot(q, q));
    if (!(length >= ZeroLength))
        return Identity();
    return q * (1.0f / length);
}

float Angle(const Quaternion& a, const Quaternion& b)
{
    const Quaternion difference = glm::conjugate(Normalize(a)) * Normalize(b);
    const float sine =
        std::sqrt(difference.x * difference.x + difference.y * difference.y + difference.z * difference.z);
    return 2.0f * std::atan2(sine, std::fabs(difference.w)) * Rad2Deg;
}

void ToAngleAxis(const Quaternion& rotation, float& degrees, Vector3& axis)
{
    Quaternion q = Normalize(rotation);
    if (q.w < 0.0f)
        q = -q;
    const Vector3 vector(q.x, q.y, q.z);
    const float sine = Magnitude(vector);
    if (sine < 1e-7f)
    {
        degrees = 0.0f;
        axis = Up();
        return;
    }
    degrees = 2.0f * std::atan2(sine, q.w) * Rad2Deg;
    axis = vector / sine;
}

} // namespace engine
