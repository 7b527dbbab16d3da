#pragma once

#include <cstdint>
#include <vector>

namespace engine
{

/// One key of an AnimationCurve: the curve passes through value at time, leaving the key before it with slope
/// inTangent and the key after it with slope outTangent (value units per time unit).
struct Keyframe
{
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    [[nodiscard]] bool operator==(const Keyframe&) const = default;
};

/// What a curve gives for a time outside its keys.
enum class CurveWrapMode : std::uint8_t
{
    Clamp, // the value of the nearest end key
    Loop, // the keys repeat, the span from the first key to the last being one period
};

/// A value over time through keyframes, cubic Hermite between neighbouring keys: authored eases for tweens and
/// fades. A plain value type; copies are independent. An empty curve is 0 everywhere, a one-key curve is that
/// key's value everywhere.
class AnimationCurve final
{
public:
    AnimationCurve() = default;
    // The keys in time order (a stable sort, so keys authored at one time keep their order); where several share a
    // time, the last of them stays.
    explicit AnimationCurve(std::vector<Keyframe> keys, CurveWrapMode preWrap = CurveWrapMode::Clamp,
                            CurveWrapMode postWrap = CurveWrapMode::Clamp);

    // A NaN time reads as the first key's time.
    [[nodiscard]] float Evaluate(float time) const;

    [[nodiscard]] const std::vector<Keyframe>& Keys() const { return m_Keys; }
    [[nodiscard]] CurveWrapMode PreWrapMode() const { return m_PreWrap; }
    [[nodiscard]] CurveWrapMode PostWrapMode() const { return m_PostWrap; }

    [[nodiscard]] bool operator==(const AnimationCurve&) const = default;

private:
    // The time inside the keys' span that time stands for under the wrap modes.
    [[nodiscard]] float Wrap(float time) const;

    std::vector<Keyframe> m_Keys; // by time, no two at the same time
    CurveWrapMode m_PreWrap = CurveWrapMode::Clamp;
    CurveWrapMode m_PostWrap = CurveWrapMode::Clamp;
};

} // namespace engine
