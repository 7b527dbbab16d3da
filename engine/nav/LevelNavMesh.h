#pragma once

#include "engine/nav/NavBakeSettings.h"
#include "engine/object/Component.h"

#include <memory>

namespace engine
{

class NavMeshData;
class NavigationSystem;

/// The baked navigation mesh of a level, on an object of the level's scene: while it is enabled its mesh is the
/// one its world's agents walk and its queries answer on. The bake tool reads its settings to make the mesh.
class LevelNavMesh final : public Component
{
    ENGINE_TYPE(LevelNavMesh)

public:
    std::shared_ptr<NavMeshData> mesh; // the baked file ("Scenes/Levels/<level>Nav")
    NavBakeSettings bake;

    static void DeclareFields(FieldTable<LevelNavMesh>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    [[nodiscard]] NavigationSystem* System() const;
};

} // namespace engine
