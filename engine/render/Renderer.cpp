#include "engine/render/Renderer.h"

#include "engine/object/Transform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include <array>

namespace engine
{

Bounds Renderer::WorldBounds() const
{
    const Matrix4 localToWorld = GetTransform().LocalToWorldMatrix();
    const Vector3 min = localBounds.Min();
    const Vector3 max = localBounds.Max();
    const std::array<Vector3, 8> corners{
        Vector3(min.x, min.y, min.z), Vector3(max.x, min.y, min.z), Vector3(min.x, max.y, min.z),
        Vector3(max.x, max.y, min.z), Vector3(min.x, min.y, max.z), Vector3(max.x, min.y, max.z),
        Vector3(min.x, max.y, max.z), Vector3(max.x, max.y, max.z),
    };

    const Vector3 first = Vector3(localToWorld * glm::vec4(corners[0], 1.0f));
    Bounds world = Bounds::FromMinMax(first, first);
    for (const Vector3& corner : corners)
        world.Encapsulate(Vector3(localToWorld * glm::vec4(corner, 1.0f)));
    return world;
}

void Renderer::FindAll(const SceneManager& scenes, std::vector<Renderer*>& out, bool includeInactive)
{
    scenes.ForEachLiveScene([&out, includeInactive](const Scene& scene) { scene.FindComponents(out, includeInactive); });
}

} // namespace engine
