#pragma once

#include <cstdint>

namespace engine
{

// A set of the 32 object layers (GameObject::Layer): bit n for layer n. What a camera draws, what a cast looks at.
using LayerMask = std::uint32_t;

inline constexpr LayerMask AllLayers = 0xFFFFFFFFu;

// The mask of one layer; none for a layer outside 0..31.
[[nodiscard]] constexpr LayerMask LayerBit(int layer)
{
    return layer >= 0 && layer < 32 ? (LayerMask{1} << layer) : LayerMask{0};
}

[[nodiscard]] constexpr bool MaskHasLayer(LayerMask mask, int layer)
{
    return (mask & LayerBit(layer)) != 0;
}

} // namespace engine
