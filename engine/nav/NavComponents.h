#pragma once

namespace engine
{

class ComponentRegistry;

// Lets content files name the navigation components: NavAgent, LevelNavMesh, NavAreaMarker.
void RegisterNavComponents(ComponentRegistry& registry);

} // namespace engine
