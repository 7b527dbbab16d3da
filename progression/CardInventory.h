#pragma once

#include "core/GameManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>

namespace engine
{
class Injector;
class Resources;
} // namespace engine

namespace zentu
{

class CardsData;
class ConfigurationsModule;
class IHeroLookup;
class PlayerManager;

// The manager of the player's cards, a scene manager of the core scene for the whole run. It makes the CardsData and
// has the account manager fill it from the player data's "cards". The hero manager hands itself over when it is
// constructed, so that hero cards find their heroes.
class CardInventory final : public GameManager
{
    ENGINE_TYPE(CardInventory)

public:
    CardInventory();
    ~CardInventory() override;

    void InjectDependencies(engine::Injector& injector) override;
    // The lookup outlives the inventory; the cards made from then on find their heroes through it.
    void AddHeroManager(const IHeroLookup& heroManager);
    // Makes data and registers it with the account manager; finishes at once.
    [[nodiscard]] engine::Task<void> Init() override;

    // Null before Init.
    [[nodiscard]] CardsData* data() const { return m_Data.get(); }

private:
    void Construct(ConfigurationsModule& configurationsModule, PlayerManager& playerManager,
                   engine::Resources& resources);

    ConfigurationsModule* m_ConfigurationsModule = nullptr; // lives for the whole run
    PlayerManager* m_PlayerManager = nullptr; // a manager of the same scene
    engine::Resources* m_Resources = nullptr;
    const IHeroLookup* m_HeroManager = nullptr; // none until the hero manager hands itself over
    std::unique_ptr<CardsData> m_Data;
};

} // namespace zentu
