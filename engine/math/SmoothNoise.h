#pragma once

#include "engine/math/Math.h"

#include <cstdint>

namespace engine
{

class IRandom;

/// A vector wandering smoothly through -1..1 on each axis, centred on zero: camera and weapon shake. Each axis
/// follows its own value noise (random values at whole steps of its phase, eased between them), and the phase
/// advances by speed per second, so speed is how many fresh values an axis passes through in a second. Seeded, so
/// the same seed and steps give the same wander.
class SmoothNoise final
{
public:
    explicit SmoothNoise(std::uint64_t seed);
    // Seeded from the generator (one draw).
    explicit SmoothNoise(IRandom& random);

    // Moves on by deltaSeconds at speed (negative counts as 0) and gives the new value; a speed that changes
    // between steps changes how fast it wanders, never where it is.
    Vector3 Step(float deltaSeconds, float speed);

    [[nodiscard]] const Vector3& Value() const { return m_Value; }

private:
    [[nodiscard]] float Sample(int axis, double phase) const;

    std::uint64_t m_Seed;
    double m_Phase = 0.0;
    Vector3 m_Value{0.0f};
};

} // namespace engine
