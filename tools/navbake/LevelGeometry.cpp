/*
 * Gathers the triangles that a navigation bake needs from a tree of game objects. Collect goes
 * down depth-first, handing the nearest marker and whether a body is above to the children, and
 * appends to one LevelGeometry that all roots share.
 */
#include "tools/navbake/LevelGeometry.h"

#include "engine/nav/LevelNavMesh.h"
#include "engine/nav/NavAreaMarker.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

#include <vector>

namespace navbake
{

namespace
{

// Looks past disabled components, so an enabled one behind them still counts; null when there is
// none.
template <typename T>
[[nodiscard]] T* EnabledOn(const engine::GameObject& object)
{
    std::vector<T*> found;
    object.GetComponents<T>(found);
    for (T* component : found)
    {
        if (component->Enabled())
            return component;
    }
    return nullptr;
}

// The area a collider bakes as, from its nearest marker (see NavAreaMarker).
[[nodiscard]] std::uint8_t AreaOf(const engine::Collider& collider, const engine::NavAreaMarker* marker)
{
    // On the obstacle layer the marker's area is used as it is; on other layers any area but 0
    // makes the ground not walkable.
    if (collider.Owner().Layer() == engine::NavAreaMarker::ObstacleLayer)
        return marker != nullptr ? static_cast<std::uint8_t>(marker->area) : 0;
    if (marker == nullptr || marker->area == 0)
        return 0;
    return NotWalkableArea;
}

void Collect(const engine::GameObject& object, const engine::NavAreaMarker* marker, bool underBody,
             LevelGeometry& level)
{
    // An inactive object ends the walk here, and its children are left out with it.
    if (!object.ActiveSelf())
        return;
    if (const auto* own = EnabledOn<engine::NavAreaMarker>(object))
        marker = own;
    underBody = underBody || EnabledOn<engine::PhysicsBody>(object) != nullptr;
    // The first enabled LevelNavMesh in walk order gives the settings; later ones are ignored.
    if (!level.hasLevelNavMesh)
    {
        if (const auto* mesh = EnabledOn<engine::LevelNavMesh>(object))
        {
            level.settings = mesh->bake;
            level.hasLevelNavMesh = true;
        }
    }
    if (!underBody)
    {
        std::vector<engine::Collider*> colliders;
        object.GetComponents<engine::Collider>(colliders);
        for (const engine::Collider* collider : colliders)
        {
            if (!collider->Enabled() || collider->trigger)
                continue;
            const std::size_t before = level.geometry.indices.size();
            collider->AppendWorldTriangles(level.geometry.vertices, level.geometry.indices);
            // Counting what the collider appended keeps exactly one area per triangle, as the bake
            // requires.
            const std::size_t added = (level.geometry.indices.size() - before) / 3;
            level.geometry.areas.insert(level.geometry.areas.end(), added, AreaOf(*collider, marker));
            ++level.colliderCount;
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Collect(object.Child(i), marker, underBody, level);
}

} // namespace

LevelGeometry CollectLevelGeometry(std::span<engine::GameObject* const> roots)
{
    LevelGeometry level;
    for (const engine::GameObject* root : roots)
        Collect(*root, nullptr, false, level);
    return level;
}

} // namespace navbake
