/*
 * Receives the modules that the weapon, armor and ability managers share and keeps their addresses
 * without owning them. The pointers are null until InjectDependencies has run, so looks can be
 * loaded only after it.
 */
#include "progression/ItemManager.h"

#include "core/LocalizationModule.h"
#include "core/configurations/ConfigurationsModule.h"
#include "progression/CardInventory.h"

#include "engine/di/Injector.h"

namespace zentu
{

void ItemManager::InjectDependencies(engine::Injector& injector)
{
    // The base takes its own dependencies first.
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &ItemManager::Construct);
}

void ItemManager::Construct(ConfigurationsModule& configurationsModule, LocalizationModule& localizationModule,
                            CardInventory& cardInventory, engine::Resources& resources)
{
    m_ConfigurationsModule = &configurationsModule;
    m_LocalizationModule = &localizationModule;
    m_CardInventory = &cardInventory;
    m_Resources = &resources;
}

} // namespace zentu
