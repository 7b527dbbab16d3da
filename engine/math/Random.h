#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <random>

namespace engine
{

/// The source of randomness for game code. Systems take it by reference rather than reaching for a shared
/// generator, so a test hands them a seeded one (or a scripted fake) and gets the same outcome every run.
/// Every draw advances the generator.
class IRandom
{
public:
    virtual ~IRandom() = default;

    // [0, 1).
    [[nodiscard]] virtual float Value() = 0;
    // Between a and b, both ends included; a and b may come in either order.
    [[nodiscard]] virtual float Range(float a, float b) = 0;
    // From a (included) towards b (excluded), in either order; a when a == b.
    [[nodiscard]] virtual float RangeExclusive(float a, float b) = 0;
    // [minInclusive, maxExclusive); minInclusive when the range is empty (maxExclusive <= minInclusive).
    [[nodiscard]] virtual int RangeInt(int minInclusive, int maxExclusive) = 0;
    // Between a and b, both ends included; a and b may come in either order.
    [[nodiscard]] virtual int RangeIntInclusive(int a, int b) = 0;
    // An index into a container of count elements, [0, count); 0 when count <= 0.
    [[nodiscard]] virtual int Index(int count) = 0;
    // True with the given probability ([0, 1]; below 0 never, above 1 always).
    [[nodiscard]] virtual bool Chance(float probability) = 0;

    // Uniform over the volume of the unit ball (length <= 1).
    [[nodiscard]] virtual Vector3 InsideUnitSphere() = 0;
    // Uniform over the surface of the unit sphere (length 1): a random direction.
    [[nodiscard]] virtual Vector3 OnUnitSphere() = 0;
    // Uniform over the area of the unit disc (length <= 1).
    [[nodiscard]] virtual Vector2 InsideUnitCircle() = 0;
    // Uniform over all orientations (unit length).
    [[nodiscard]] virtual Quaternion UniformRotation() = 0;
};

/// A seeded generator: the draws depend on the seed alone, not on the platform or standard library. The engine is
/// std::mt19937_64, whose output the C++ standard fixes; the draws on top are built here from its bits with plain
/// IEEE arithmetic (no std distributions, whose results vary between libraries, and no transcendental functions).
/// Copying one forks the sequence: both copies go on to produce the same draws.
class Random final : public IRandom
{
public:
    explicit Random(std::uint64_t seed);

    // Restarts the sequence as if newly made with seed.
    void Reseed(std::uint64_t seed);
    // The seed the current sequence started from, for logging a run so it can be reproduced.
    [[nodiscard]] std::uint64_t Seed() const { return m_Seed; }

    [[nodiscard]] float Value() override;
    [[nodiscard]] float Range(float a, float b) override;
    [[nodiscard]] float RangeExclusive(float a, float b) override;
    [[nodiscard]] int RangeInt(int minInclusive, int maxExclusive) override;
    [[nodiscard]] int RangeIntInclusive(int a, int b) override;
    [[nodiscard]] int Index(int count) override;
    [[nodiscard]] bool Chance(float probability) override;

    [[nodiscard]] Vector3 InsideUnitSphere() override;
    [[nodiscard]] Vector3 OnUnitSphere() override;
    [[nodiscard]] Vector2 InsideUnitCircle() override;
    [[nodiscard]] Quaternion UniformRotation() override;

private:
    // 24 random bits: as many as a float in [0, 1) can hold evenly spaced.
    [[nodiscard]] std::uint32_t Bits24();
    // (-1, 1), symmetric about 0 and never 0 itself.
    [[nodiscard]] float SignedUnit();
    // [0, bound) without modulo bias; bound must be at least 1.
    [[nodiscard]] std::uint64_t Below(std::uint64_t bound);

    std::uint64_t m_Seed = 0;
    std::mt19937_64 m_Engine;
};

} // namespace engine
