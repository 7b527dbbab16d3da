#pragma once

#include "engine/async/Task.h"

#include <string_view>

namespace zentu
{

class MissionSetup;
class Scene;
class SpawnPoints;

// The game scene's pool of alien skins, as the pool registry reaches it: implemented by the enemies' skin pool
// component, which the registry's alienSkinPool refers to.
class IAlienSkinPool
{
public:
    // For messages about a reference that finds no such component.
    static constexpr std::string_view StaticTypeName = "IAlienSkinPool";

    virtual ~IAlienSkinPool() = default;

    // Pools the skin of every alien type the mission can spawn (the spawn points' groups and the setup's draws),
    // loading each skin first; the task fails when a skin fails to load. The arguments must outlive the task.
    [[nodiscard]] virtual engine::Task<void> FillAlienSkinPool(Scene& scene, const SpawnPoints& spawnPoints,
                                                               const MissionSetup& missionSetup) = 0;
};

} // namespace zentu
