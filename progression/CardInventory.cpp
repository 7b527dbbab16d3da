/*
 * Wires the player's cards together: injection stores the collaborators, then Init builds the
 * CardsData from them and registers it with the player manager, with a selector that picks the
 * cards part of the player record. Injection must come before Init, which dereferences the stored
 * pointers.
 */
#include "progression/CardInventory.h"

#include "progression/CardsData.h"
#include "progression/DatabasePlayerData.h"
#include "progression/PlayerManager.h"

#include "engine/di/Injector.h"

namespace zentu
{

CardInventory::CardInventory() = default;
CardInventory::~CardInventory() = default;

void CardInventory::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &CardInventory::Construct);
}

void CardInventory::Construct(ConfigurationsModule& configurationsModule, PlayerManager& playerManager,
                              engine::Resources& resources)
{
    m_ConfigurationsModule = &configurationsModule;
    m_PlayerManager = &playerManager;
    m_Resources = &resources;
}

void CardInventory::AddHeroManager(const IHeroLookup& heroManager)
{
    m_HeroManager = &heroManager;
}

engine::Task<void> CardInventory::Init()
{
    // The lookup pointer is copied here, so a hero manager added after Init does not reach this
    // CardsData.
    m_Data = std::make_unique<CardsData>(*m_ConfigurationsModule, m_HeroManager, m_Resources);
    m_PlayerManager->AddDataObject(
        *m_Data, [](const std::shared_ptr<DatabasePlayerData>& playerData) { return RecordRef(playerData->cards); });
    return GameManager::Init();
}

} // namespace zentu
