#pragma once

#include "core/GameManager.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <memory>

namespace engine
{
class Injector;
}

namespace zentu
{

class ConfigurationsModule;
class EnergyData;
class PlayerManager;

// The manager of the player's energy, a scene manager of the core scene for the whole run. It makes the EnergyData,
// has the account manager fill it from the player data's "energy", and announces every change of the computed
// energy once, on the first frame that sees it.
class EnergyManager final : public GameManager
{
    ENGINE_TYPE(EnergyManager)

public:
    EnergyManager();
    ~EnergyManager() override;

    void InjectDependencies(engine::Injector& injector) override;
    [[nodiscard]] engine::Task<void> Init() override;
    void DoUpdate() override;

    // Null before Init.
    [[nodiscard]] EnergyData* data() const { return m_Data.get(); }

private:
    void Construct(PlayerManager& playerManager, ConfigurationsModule& configurationsModule);

    std::unique_ptr<EnergyData> m_Data;
    PlayerManager* m_PlayerManager = nullptr; // a manager of the same scene
    ConfigurationsModule* m_ConfigurationsModule = nullptr; // lives for the whole run
    std::int32_t m_EnergyNumber = 0; // the energy last announced
};

} // namespace zentu
