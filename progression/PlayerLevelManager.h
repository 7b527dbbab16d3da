#pragma once

#include "core/GameManager.h"

#include "engine/async/Subscription.h"
#include "engine/base/TypeInfo.h"

#include <memory>

namespace engine
{
class Injector;
}

namespace zentu
{

class ConfigurationsModule;
class PlayerLevelData;
class PlayerManager;

// The manager of the player's level, a scene manager of the core scene for the whole run. It makes the
// PlayerLevelData, has the account manager fill it from the player data's "player", and levels the player up at
// once when a download brings experience past the threshold.
class PlayerLevelManager final : public GameManager
{
    ENGINE_TYPE(PlayerLevelManager)

public:
    PlayerLevelManager();
    ~PlayerLevelManager() override;

    void InjectDependencies(engine::Injector& injector) override;
    [[nodiscard]] engine::Task<void> Init() override;

    // Null before Init.
    [[nodiscard]] PlayerLevelData* data() const { return m_Data.get(); }

private:
    void Construct(ConfigurationsModule& configurationsModule, PlayerManager& playerManager);
    void OnGetPlayerDataEvent();

    std::unique_ptr<PlayerLevelData> m_Data;
    ConfigurationsModule* m_ConfigurationsModule = nullptr; // lives for the whole run
    PlayerManager* m_PlayerManager = nullptr; // a manager of the same scene
    engine::Subscription m_PlayerDataLoaded;
};

} // namespace zentu
