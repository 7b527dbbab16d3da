#pragma once

#include <cstdint>
#include <random>

namespace zentu::server
{

// The rewards' random source: a seeded 64-bit Mersenne Twister with our own draws, so a seed gives the same
// rewards whatever standard library the server is built with. Not thread-safe; the service guards it.
class RandomSource final
{
public:
    explicit RandomSource(std::uint64_t seed)
        : m_Engine(seed)
    {
    }

    void Seed(std::uint64_t seed) { m_Engine.seed(seed); }
    // Uniform in [low, high]; low when high < low.
    [[nodiscard]] std::int64_t UniformInt(std::int64_t low, std::int64_t high);
    // True with the given probability; never for p <= 0, always for p >= 1.
    [[nodiscard]] bool Chance(double probability);

private:
    std::mt19937_64 m_Engine;
};

} // namespace zentu::server
