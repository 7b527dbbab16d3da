/*
 * Keeps the player's energy data and polls it for changes. Init builds it from the configurations
 * and the server time, then registers it with the player manager together with a function that
 * picks the energy part of the player data. From then on DoUpdate compares the computed energy
 * with the last announced one.
 */
#include "progression/EnergyManager.h"

#include "progression/DatabasePlayerData.h"
#include "progression/EnergyData.h"
#include "progression/PlayerManager.h"

#include "engine/di/Injector.h"

namespace zentu
{

EnergyManager::EnergyManager() = default;
EnergyManager::~EnergyManager() = default;

void EnergyManager::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &EnergyManager::Construct);
}

void EnergyManager::Construct(PlayerManager& playerManager, ConfigurationsModule& configurationsModule)
{
    m_PlayerManager = &playerManager;
    m_ConfigurationsModule = &configurationsModule;
}

engine::Task<void> EnergyManager::Init()
{
    m_Data = std::make_unique<EnergyData>(*m_ConfigurationsModule, m_PlayerManager->serverTime());
    m_PlayerManager->AddDataObject(
        *m_Data, [](const std::shared_ptr<DatabasePlayerData>& playerData) { return RecordRef(playerData->energy); });
    return GameManager::Init();
}

void EnergyManager::DoUpdate()
{
    GameManager::DoUpdate();
    // Updates that come before Init find no data to compare.
    if (m_Data == nullptr)
        return;
    const std::int32_t energy = m_Data->energyNumber();
    if (energy == m_EnergyNumber)
        return;
    m_EnergyNumber = energy;
    m_Data->FireEnergyChanged();
}

} // namespace zentu
