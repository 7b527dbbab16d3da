/*
 * Sets up the player's nanobots in two steps: injection stores the modules, then Init builds the
 * data object from them and registers it with the player manager, which fills it from the player's
 * record.
 */
#include "progression/NanobotManager.h"

#include "progression/DatabasePlayerData.h"
#include "progression/NanobotsData.h"
#include "progression/PlayerManager.h"

#include "engine/di/Injector.h"

namespace zentu
{

NanobotManager::NanobotManager() = default;
// Defined here because the unique_ptr member needs the complete NanobotsData type to destroy it.
NanobotManager::~NanobotManager() = default;

void NanobotManager::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &NanobotManager::Construct);
}

void NanobotManager::Construct(ConfigurationsModule& configurationsModule, PlayerManager& playerManager,
                               ServerModule& serverModule)
{
    m_ConfigurationsModule = &configurationsModule;
    m_PlayerManager = &playerManager;
    m_ServerModule = &serverModule;
}

engine::Task<void> NanobotManager::Init()
{
    m_Data = std::make_unique<NanobotsData>(*m_ConfigurationsModule, *m_ServerModule);
    m_PlayerManager->AddDataObject(
        *m_Data, [](const std::shared_ptr<DatabasePlayerData>& playerData) { return RecordRef(playerData->nanoBots); });
    return GameManager::Init();
}

} // namespace zentu
