#include "engine/ui/ScreenSpace.h"

#include "engine/math/Ray.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace engine
{

namespace
{

// Below this the rect's plane is taken as edge-on to the ray.
constexpr float MinimumFacing = 1e-6f;

} // namespace

std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                          const Camera* camera)
{
    // Overlay: straight into the screen along +z. The ray is met with the rect's plane (its own z = 0) in the rect's
    // own space, so one cached matrix does all the work.
    const Ray ray = camera != nullptr ? camera->ScreenPointToRay(Vector3(screenPoint, 0.0f))
                                      : Ray{Vector3(screenPoint, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
    const Matrix4 toLocal = rect.GetTransform().WorldToLocalMatrix();
    const Vector4 origin = toLocal * Vector4(ray.origin, 1.0f);
    const Vector4 direction = toLocal * Vector4(ray.direction, 0.0f);
    if (std::abs(direction.z) < MinimumFacing)
        return std::nullopt;
    // The same line, so the same distance along it: behind a camera it is negative.
    const float distance = -origin.z / direction.z;
    if (camera != nullptr && distance < 0.0f)
        return std::nullopt;
    return Vector2(origin.x + direction.x * distance, origin.y + direction.y * distance);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint, const Camera* camera)
{
    const auto local = ScreenPointToLocalPointInRectangle(rect, screenPoint, camera);
    return local && rect.GetRect().Contains(*local);
}

Vector2 WorldToScreenPoint(const Vector3& world, const Camera* camera)
{
    if (camera == nullptr)
        return Vector2(world.x, world.y);
    const Vector3 screen = camera->WorldToScreenPoint(world);
    return Vector2(screen.x, screen.y);
}

} // namespace engine
