#pragma once

#include "engine/math/Color.h"

#include <vector>

namespace engine
{

/// A colour stop of a Gradient: red, green and blue of color at time (0..1); its alpha is not read.
struct GradientColorKey
{
    Color color;
    float time = 0.0f;

    [[nodiscard]] bool operator==(const GradientColorKey&) const = default;
};

/// An opacity stop of a Gradient at time (0..1).
struct GradientAlphaKey
{
    float alpha = 1.0f;
    float time = 0.0f;

    [[nodiscard]] bool operator==(const GradientAlphaKey&) const = default;
};

/// A colour over 0..1 (a trail's colour from head to tail), from colour stops and opacity stops kept apart, each
/// blended linearly between its neighbouring stops and held at the end stops. A plain value type. A gradient
/// without colour stops is white, without alpha stops opaque.
class Gradient final
{
public:
    Gradient() = default;
    // Times are clamped to 0..1 and the stops put in time order (a stable sort: stops authored at one time keep
    // their order, so a hard edge can be authored as two stops at one time).
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    // time is clamped to 0..1; NaN reads as 0.
    [[nodiscard]] Color Evaluate(float time) const;

    [[nodiscard]] const std::vector<GradientColorKey>& ColorKeys() const { return m_ColorKeys; }
    [[nodiscard]] const std::vector<GradientAlphaKey>& AlphaKeys() const { return m_AlphaKeys; }

    [[nodiscard]] bool operator==(const Gradient&) const = default;

private:
    std::vector<GradientColorKey> m_ColorKeys; // by time
    std::vector<GradientAlphaKey> m_AlphaKeys; // by time
};

} // namespace engine
