#pragma once

#include "engine/object/LayerMask.h"

namespace engine
{

// Layer 2 holds what casts should pass through; the default mask of a cast leaves it out.
inline constexpr int PassThroughCastsLayer = 2;
inline constexpr LayerMask DefaultCastLayers = ~(1u << PassThroughCastsLayer);

} // namespace engine
