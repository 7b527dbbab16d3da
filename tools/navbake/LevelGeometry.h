#pragma once

#include "engine/nav/NavBakeSettings.h"
#include "tools/navbake/NavBake.h"

#include <cstddef>
#include <span>

namespace engine
{
class GameObject;
}

namespace navbake
{

// What the bake takes from a level: the geometry of its static colliders and the settings of its LevelNavMesh.
struct LevelGeometry
{
    BakeGeometry geometry;
    engine::NavBakeSettings settings; // the defaults when the level has no LevelNavMesh
    std::size_t colliderCount = 0;
    bool hasLevelNavMesh = false;
};

// Walks the objects below the roots as authored (an object counts when it and its parents are set active, a
// component when it is enabled; nothing needs to have run). Static colliders are the solid ones with no enabled
// PhysicsBody above them; each bakes with the area its nearest NavAreaMarker gives by the rules written there.
[[nodiscard]] LevelGeometry CollectLevelGeometry(std::span<engine::GameObject* const> roots);

} // namespace navbake
