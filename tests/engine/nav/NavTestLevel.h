#pragma once

#include "engine/content/NavMeshData.h"
#include "engine/nav/NavAreaMarker.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "tests/support/TestScene.h"
#include "tools/navbake/LevelGeometry.h"
#include "tools/navbake/NavBake.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tests
{

// A level built of boxes on a headless test scene (a runtime, with the navigation in its world's slot); Bake makes its
// navigation mesh with the bake tool, from the colliders as the level authors them, and puts it in play.
class NavTestLevel
{
public:
    static constexpr int ObstacleLayer = 8;
    static constexpr int WalkableObstacleArea = 3;

    NavTestLevel()
        : m_Nav(m_Scene.GetWorld().System<engine::NavigationSystem>())
    {
    }

    [[nodiscard]] engine::NavigationSystem& Nav() { return *m_Nav; }
    [[nodiscard]] TestScene& Scene() { return m_Scene; }

    // A box of level geometry whose centre is at position; with an area, a marker gives it that area.
    engine::Collider& Box(std::string name, const engine::Vector3& position, const engine::Vector3& size,
                          int layer = 0, int area = -1)
    {
        engine::GameObject& object = m_Scene.Spawn(std::move(name));
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        auto& collider = object.AddComponent<engine::Collider>();
        collider.size = size;
        if (area >= 0)
            object.AddComponent<engine::NavAreaMarker>().area = area;
        return collider;
    }

    // The ground: a square of side metres whose top is at height 0, centred on the origin.
    engine::Collider& Ground(float side = 20.0f) { return Box("Ground", {0.0f, -0.5f, 0.0f}, {side, 1.0f, side}); }

    std::shared_ptr<engine::NavMeshData> Bake(const engine::NavBakeSettings& settings = {})
    {
        const std::vector<engine::GameObject*> roots = m_Scene.GetScene().Roots();
        const navbake::LevelGeometry level = navbake::CollectLevelGeometry(roots);
        const navbake::BakeResult baked = navbake::BakeNavMesh(level.geometry, settings);
        EXPECT_TRUE(baked.mesh != nullptr) << baked.error;
        if (baked.mesh)
        {
            EXPECT_TRUE(m_Nav->SetMesh(baked.mesh));
        }
        return baked.mesh;
    }

private:
    TestScene m_Scene;
    engine::NavigationSystem* m_Nav;
};

} // namespace tests
