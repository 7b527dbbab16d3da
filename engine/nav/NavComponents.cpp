/*
 * Declares the fields and limits of the navigation components, registers those components, and
 * connects a level's mesh to the navigation system. Enabling a LevelNavMesh puts its mesh in use
 * and disabling it takes the mesh out again; without a scene, a system or a mesh, both do nothing.
 */
#include "engine/nav/LevelNavMesh.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAreaMarker.h"
#include "engine/nav/NavBakeSettings.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavPath.h"
#include "engine/nav/NavigationSystem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/NavMeshData.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

void NavBakeSettings::DeclareFields(FieldTable<NavBakeSettings>& fields)
{
    fields.Add("agentRadius", &NavBakeSettings::agentRadius).Range(0.01f, 100.0f);
    fields.Add("agentHeight", &NavBakeSettings::agentHeight).Range(0.01f, 100.0f);
    fields.Add("agentClimb", &NavBakeSettings::agentClimb).Range(0.0f, 100.0f);
    fields.Add("agentMaxSlope", &NavBakeSettings::agentMaxSlope).Range(0.0f, 90.0f);
    fields.Add("cellSize", &NavBakeSettings::cellSize).Range(0.01f, 10.0f);
    fields.Add("cellHeight", &NavBakeSettings::cellHeight).Range(0.01f, 10.0f);
    // With the default cellSize of 0.15, 128 cells make a tile 19.2 metres wide.
    fields.Add("tileCells", &NavBakeSettings::tileCells).Range(16, 1024);
}

void LevelNavMesh::DeclareFields(FieldTable<LevelNavMesh>& fields)
{
    fields.Add("mesh", &LevelNavMesh::mesh);
    fields.Add("bake", &LevelNavMesh::bake);
}

NavigationSystem* LevelNavMesh::System() const
{
    Scene* scene = GetScene();
    return scene != nullptr ? scene->GetWorld().System<NavigationSystem>() : nullptr;
}

void LevelNavMesh::OnEnabled()
{
    NavigationSystem* system = System();
    // The result can be dropped: SetMesh logs the reason itself when it refuses a mesh.
    if (system != nullptr && mesh)
        (void)system->SetMesh(mesh);
}

void LevelNavMesh::OnDisabled()
{
    NavigationSystem* system = System();
    // ClearMesh compares the mesh with the one in use, so a level disabled after another has taken
    // over leaves the newer mesh alone.
    if (system != nullptr && mesh)
        system->ClearMesh(*mesh);
}

void NavAreaMarker::DeclareFields(FieldTable<NavAreaMarker>& fields)
{
    fields.Add("area", &NavAreaMarker::area).Range(0, MaxNavArea);
}

void RegisterNavComponents(ComponentRegistry& registry)
{
    registry.Register<NavAgent>();
    registry.Register<LevelNavMesh>();
    registry.Register<NavAreaMarker>();
}

} // namespace engine
