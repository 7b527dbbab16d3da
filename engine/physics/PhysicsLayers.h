#pragma once

#include <cstdint>

namespace engine
{

// Which of the 32 object layers a query looks at: bit n for layer n.
using LayerMask = std::uint32_t;

inline constexpr LayerMask AllLayers = 0xFFFFFFFFu;
// Layer 2 holds what casts should pass through; the default mask of a cast leaves it out.
inline constexpr int PassThroughCastsLayer = 2;
inline constexpr LayerMask DefaultCastLayers = ~(1u << PassThroughCastsLayer);

[[nodiscard]] constexpr LayerMask LayerBit(int layer)
{
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

} // namespace engine
