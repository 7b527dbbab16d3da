/*
 * Scales a rect's size delta by one factor for both sides, the smaller of the two side ratios.
 */
#include "gui/layout/RectTransformEx.h"

#include "engine/object/RectTransform.h"

#include <algorithm>

namespace zentu
{

engine::Vector2 RectTransformEx::SizeDeltaToMatch(const engine::RectTransform& rect, float x, float y)
{
    const engine::Vector2 size = rect.SizeDelta();
    if (size.x == 0.0f || size.y == 0.0f)
        return {x, y};
    // A size of 200 by 100 matched to 300 by 300 takes min(1.5, 3) and becomes 300 by 150.
    const float scale = std::min(x / size.x, y / size.y);
    return size * scale;
}

engine::Vector2 RectTransformEx::SizeDeltaToRestrict(const engine::RectTransform& rect, float maxX, float maxY)
{
    const engine::Vector2 size = rect.SizeDelta();
    if (size.x == 0.0f || size.y == 0.0f)
        return {maxX, maxY};
    // The 1.0 stops any growth.
    const float scale = std::min({maxX / size.x, maxY / size.y, 1.0f});
    return size * scale;
}

} // namespace zentu
