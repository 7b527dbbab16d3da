/*
 * Creates the settings object and loads it during Init, after injection has supplied the
 * persistence module it needs.
 */
#include "progression/SettingsManager.h"

#include "core/PersistenceModule.h"
#include "progression/SettingsData.h"

#include "engine/di/Injector.h"

namespace zentu
{

SettingsManager::SettingsManager() = default;
SettingsManager::~SettingsManager() = default;

void SettingsManager::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &SettingsManager::Construct);
}

void SettingsManager::Construct(PersistenceModule& persistenceModule)
{
    m_PersistenceModule = &persistenceModule;
}

engine::Task<void> SettingsManager::Init()
{
    m_Data = std::make_unique<SettingsData>(*m_PersistenceModule);
    m_Data->Load(*m_PersistenceModule);
    // Init is no coroutine: the load above runs during the call itself, before the base class's
    // task is handed back.
    return GameManager::Init();
}

} // namespace zentu
