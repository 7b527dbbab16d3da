#include "engine/math/AnimationCurve.h"

#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine
{

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, CurveWrapMode preWrap, CurveWrapMode postWrap)
    : m_Keys(std::move(keys))
    , m_PreWrap(preWrap)
    , m_PostWrap(postWrap)
{
    std::stable_sort(m_Keys.begin(), m_Keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // Two keys at one time would make a segment of zero length; the one authored last wins.
    std::vector<Keyframe> unique;
    unique.reserve(m_Keys.size());
    for (const Keyframe& key : m_Keys)
    {
        if (!unique.empty() && unique.back().time == key.time)
            unique.back() = key;
        else
            unique.push_back(key);
    }
    m_Keys = std::move(unique);
}

float AnimationCurve::Wrap(float time) const
{
    const float first = m_Keys.front().time;
    const float last = m_Keys.back().time;
    const float span = last - first;
    if (time < first)
        return m_PreWrap == CurveWrapMode::Loop ? first + Repeat(time - first, span) : first;
    if (time > last)
    {
        if (m_PostWrap != CurveWrapMode::Loop)
            return last;
        // Repeat gives [0, span]; the end of one period is the start of the next.
        const float into = Repeat(time - first, span);
        return into >= span ? first : first + into;
    }
    return time;
}

float AnimationCurve::Evaluate(float time) const
{
    if (m_Keys.empty())
        return 0.0f;
    if (m_Keys.size() == 1)
        return m_Keys.front().value;
    const float t = Wrap(std::isnan(time) ? m_Keys.front().time : time);

    // The first key after t; t lies in [previous, next].
    auto next =
        std::upper_bound(m_Keys.begin(), m_Keys.end(), t, [](float at, const Keyframe& key) { return at < key.time; });
    if (next == m_Keys.end())
        return m_Keys.back().value;
    if (next == m_Keys.begin())
        return m_Keys.front().value;
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;

    // Cubic Hermite on the unit interval, the tangents scaled from per time unit to per segment.
    const float span = b.time - a.time;
    const float s = (t - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

} // namespace engine
