#pragma once

#include "engine/math/Math.h"

namespace engine
{
class RectTransform;
}

namespace zentu
{

// Size fitting for rects whose size is their size delta (anchors joined): the proportions kept, the size scaled.
class RectTransformEx final
{
public:
    RectTransformEx() = delete;

    // The size delta scaled to fit x by y as closely as it can while keeping its proportions (it may grow). A
    // size delta with a zero side gives (x, y) unchanged, as no scale would fit it.
    [[nodiscard]] static engine::Vector2 SizeDeltaToMatch(const engine::RectTransform& rect, float x, float y);
    // The same, but only ever shrinking: a size delta already within maxX by maxY comes back as it is. A zero side
    // gives (maxX, maxY) unchanged.
    [[nodiscard]] static engine::Vector2 SizeDeltaToRestrict(const engine::RectTransform& rect, float maxX, float maxY);
};

} // namespace zentu
