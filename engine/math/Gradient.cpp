/*
 * Blends a colour from two independent lists of stops. The constructor cleans and sorts both lists
 * once, and Evaluate relies on that order to binary-search each list through Locate. The indices
 * and fraction it gets back drive a linear blend of the two neighbouring stops.
 */
#include "engine/math/Gradient.h"

#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine
{

namespace
{

// Where t falls among the stops: the last stop at or before it and the first after it (the same one at the ends),
// with the fraction between them.
struct Between
{
    std::size_t from = 0;
    std::size_t to = 0;
    float fraction = 0.0f;
};

// keys must be sorted by time and not empty: an empty list would still yield index 0.
template <typename Key>
[[nodiscard]] Between Locate(const std::vector<Key>& keys, float t)
{
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float at, const Key& key) { return at < key.time; });
    if (next == keys.begin())
        return {0, 0, 0.0f};
    const auto index = static_cast<std::size_t>(next - keys.begin());
    if (next == keys.end())
        return {index - 1, index - 1, 0.0f};
    const Key& a = keys[index - 1];
    const Key& b = keys[index];
    // The search ensures a.time <= t < b.time, so the divisor is never zero. Stops at 0.2 and 0.6
    // with t = 0.3 give 0.25.
    return {index - 1, index, (t - a.time) / (b.time - a.time)};
}

} // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys)
    : m_ColorKeys(std::move(colorKeys))
    , m_AlphaKeys(std::move(alphaKeys))
{
    // Clamp01 passes NaN through, and a NaN time would break the ordering the sort needs.
    for (GradientColorKey& key : m_ColorKeys)
        key.time = std::isnan(key.time) ? 0.0f : Clamp01(key.time);
    for (GradientAlphaKey& key : m_AlphaKeys)
        key.time = std::isnan(key.time) ? 0.0f : Clamp01(key.time);
    std::stable_sort(m_ColorKeys.begin(), m_ColorKeys.end(),
                     [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
    std::stable_sort(m_AlphaKeys.begin(), m_AlphaKeys.end(),
                     [](const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float time) const
{
    const float t = std::isnan(time) ? 0.0f : Clamp01(time);
    Color result = Color::White();
    if (!m_ColorKeys.empty())
    {
        const Between at = Locate(m_ColorKeys, t);
        const Color& a = m_ColorKeys[at.from].color;
        const Color& b = m_ColorKeys[at.to].color;
        result.r = LerpUnclamped(a.r, b.r, at.fraction);
        result.g = LerpUnclamped(a.g, b.g, at.fraction);
        result.b = LerpUnclamped(a.b, b.b, at.fraction);
    }
    if (!m_AlphaKeys.empty())
    {
        // Searched afresh, since opacity stops can differ from the colour stops in number and
        // times.
        const Between at = Locate(m_AlphaKeys, t);
        result.a = LerpUnclamped(m_AlphaKeys[at.from].alpha, m_AlphaKeys[at.to].alpha, at.fraction);
    }
    return result;
}

} // namespace engine
