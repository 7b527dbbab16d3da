#pragma once

#include "core/GameManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>

namespace engine
{
class Injector;
}

namespace zentu
{

class ConfigurationsModule;
class NanobotsData;
class PlayerManager;
class ServerModule;

// The manager of the player's nanobots, a scene manager of the core scene for the whole run. It makes the
// NanobotsData and has the account manager fill it from the player data's "nanoBots".
class NanobotManager final : public GameManager
{
    ENGINE_TYPE(NanobotManager)

public:
    NanobotManager();
    ~NanobotManager() override;

    void InjectDependencies(engine::Injector& injector) override;
    // Makes data and registers it with the account manager; finishes at once.
    [[nodiscard]] engine::Task<void> Init() override;

    // Null before Init.
    [[nodiscard]] NanobotsData* data() const { return m_Data.get(); }

private:
    void Construct(ConfigurationsModule& configurationsModule, PlayerManager& playerManager,
                   ServerModule& serverModule);

    std::unique_ptr<NanobotsData> m_Data;
    ConfigurationsModule* m_ConfigurationsModule = nullptr; // modules live for the whole run
    PlayerManager* m_PlayerManager = nullptr; // a manager of the same scene
    ServerModule* m_ServerModule = nullptr;
};

} // namespace zentu
