/*
 * Makes a fresh WalletData and registers it so that the player data can fill it. Injection must
 * run before Init, which uses the account manager stored by Construct. The object stays owned
 * here; only a reference is handed over.
 */
#include "progression/Wallet.h"

#include "progression/DatabasePlayerData.h"
#include "progression/PlayerManager.h"
#include "progression/WalletData.h"

#include "engine/di/Injector.h"

namespace zentu
{

Wallet::Wallet() = default;
Wallet::~Wallet() = default;

void Wallet::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &Wallet::Construct);
}

void Wallet::Construct(PlayerManager& playerManager)
{
    m_PlayerManager = &playerManager;
}

engine::Task<void> Wallet::Init()
{
    m_Data = std::make_unique<WalletData>();
    m_PlayerManager->AddDataObject(
        *m_Data, [](const std::shared_ptr<DatabasePlayerData>& playerData) { return RecordRef(playerData->wallet); });
    return GameManager::Init();
}

} // namespace zentu
