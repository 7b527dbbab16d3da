/*
 * Creates the record of last used squads and loads it from the device. Injection must come before
 * Init, which dereferences both stored pointers.
 */
#include "progression/MissionPreselects.h"

#include "core/PersistenceModule.h"
#include "progression/HeroManager.h"
#include "progression/MissionPreselectsData.h"

#include "engine/di/Injector.h"

namespace zentu
{

// Defined here, where MissionPreselectsData is a complete type, as the unique_ptr member needs in
// order to delete it.
MissionPreselects::MissionPreselects() = default;
MissionPreselects::~MissionPreselects() = default;

void MissionPreselects::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &MissionPreselects::Construct);
}

void MissionPreselects::Construct(PersistenceModule& persistenceModule, HeroManager& heroManager)
{
    m_PersistenceModule = &persistenceModule;
    m_HeroManager = &heroManager;
}

engine::Task<void> MissionPreselects::Init()
{
    m_Data = std::make_unique<MissionPreselectsData>(*m_HeroManager, *m_PersistenceModule);
    // Loaded before the base's task is returned.
    m_Data->Load(*m_PersistenceModule);
    return GameManager::Init();
}

} // namespace zentu
