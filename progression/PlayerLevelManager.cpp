/*
 * Creates the player's level data, has the player manager fill it, and checks it for due level-ups
 * when a player data action is announced. The subscription is made at injection, before Init
 * creates the data, so the handler tests for null.
 */
#include "progression/PlayerLevelManager.h"

#include "core/EventAggregator.h"
#include "core/server/IGetDataServerAction.h"
#include "progression/DatabasePlayerData.h"
#include "progression/PlayerLevelData.h"
#include "progression/PlayerManager.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"

namespace zentu
{

PlayerLevelManager::PlayerLevelManager() = default;
// The unique_ptr member needs the complete PlayerLevelData type here.
PlayerLevelManager::~PlayerLevelManager() = default;

void PlayerLevelManager::InjectDependencies(engine::Injector& injector)
{
    // The base goes first: Construct uses m_EventAggregator, an inherited member.
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &PlayerLevelManager::Construct);
}

void PlayerLevelManager::Construct(ConfigurationsModule& configurationsModule, PlayerManager& playerManager)
{
    m_ConfigurationsModule = &configurationsModule;
    m_PlayerManager = &playerManager;
    m_PlayerDataLoaded = m_EventAggregator->GetEvent<IGetDataServerAction>().Subscribe(
        [this](const IGetDataServerAction&) { OnGetPlayerDataEvent(); });
}

engine::Task<void> PlayerLevelManager::Init()
{
    m_Data = std::make_unique<PlayerLevelData>(*m_ConfigurationsModule);
    m_PlayerManager->AddDataObject(
        *m_Data, [](const std::shared_ptr<DatabasePlayerData>& playerData) { return RecordRef(playerData->player); });
    return GameManager::Init();
}

void PlayerLevelManager::OnGetPlayerDataEvent()
{
    ENGINE_LOG("#PlayerLevelManager# Data loaded");
    if (m_Data != nullptr)
        m_Data->CheckData();
}

} // namespace zentu
