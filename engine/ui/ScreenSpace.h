#pragma once

#include "engine/math/Math.h"

#include <optional>

namespace engine
{

class Camera;
class RectTransform;

// Screen points are pixels with the origin at the bottom-left. camera is the camera of the rect's canvas (a canvas
// drawn by one), or null for an overlay canvas, whose world space is screen pixels.

// The point of the rect's own plane under the screen point, in the rect's own space (the pivot at the origin);
// none when the plane is edge-on to the view or, through a camera, behind it.
[[nodiscard]] std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                        const Vector2& screenPoint,
                                                                        const Camera* camera = nullptr);

// The screen point lies on the rect (its lower edges in, its upper edges out, as Rect::Contains has it).
[[nodiscard]] bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                                const Camera* camera = nullptr);

// Where a world point of the interface shows on the screen: through the camera, or as it stands for an overlay.
[[nodiscard]] Vector2 WorldToScreenPoint(const Vector3& world, const Camera* camera = nullptr);

} // namespace engine
