/*
 * Draws whole numbers from an inclusive range and yes-or-no outcomes from a single seeded engine,
 * so the order of calls, as well as the seed, decides every result.
 */
#include "server/RandomSource.h"

namespace zentu::server
{

std::int64_t RandomSource::UniformInt(std::int64_t low, std::int64_t high)
{
    if (high <= low)
        return low;
    // Unsigned arithmetic keeps the span right across zero: -2 to 3 gives 6. The full 64-bit range
    // wraps to 0.
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
    if (span == 0)
        return static_cast<std::int64_t>(m_Engine());
    // Rejection keeps every value equally likely: draws from the incomplete last block are thrown away.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw = m_Engine();
    while (draw >= limit)
        draw = m_Engine();
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + draw % span);
}

bool RandomSource::Chance(double probability)
{
    if (!(probability > 0.0))
        return false;
    if (probability >= 1.0)
        return true;
    // The top 53 bits fill a double exactly, giving a value in [0, 1).
    const double unit = static_cast<double>(m_Engine() >> 11) * 0x1.0p-53;
    return unit < probability;
}

} // namespace zentu::server
