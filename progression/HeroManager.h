#pragma once

#include "core/GameManager.h"
#include "progression/IHeroLookup.h"
#include "progression/WeaponType.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine
{
class Injector;
class Resources;
} // namespace engine

namespace zentu
{

class AbilityManager;
class ArmorManager;
class CardInventory;
class ConfigurationsModule;
class Hero;
class HeroGui;
class HeroesConfig;
class HeroesData;
class LocalizationModule;
class PlayerManager;
class ServerModule;
class Wallet;
class WeaponsManager;

// The roster, a scene manager of the core scene for the whole run: one hero per row of the shipped "HeroesConfig"
// that has a look, built when the manager is created, and the heroes' records (HeroesData), filled from the
// player data's "heroes". Answers the roster's queries: a hero by id, every hero strongest first, and the squad
// picked for a mission by class and power.
class HeroManager final : public GameManager, public IHeroLookup
{
    ENGINE_TYPE(HeroManager)

public:
    HeroManager();
    ~HeroManager() override;

    // Hands the manager to the card inventory, so hero cards find their heroes.
    void InjectDependencies(engine::Injector& injector) override;
    // Builds the roster.
    void OnCreated() override;
    // Makes data and registers it with the account manager; finishes at once.
    [[nodiscard]] engine::Task<void> Init() override;

    // Builds the roster again from the tables: every row with a look, in row order, each hero with its items.
    void UpdateConfigurations();
    // Experience for a hero, without the background animation; an unknown id changes nothing (logged).
    void AddHeroXP(std::string_view heroId, std::int32_t xp);

    // Logs "#HeroManager# There is no such hero with id " + the id when the roster has none.
    [[nodiscard]] Hero* GetHero(std::string_view heroId) const override;
    // Every hero, strongest first; heroes of equal power in roster order. Reading the powers may send the new power
    // of a hero to the server.
    [[nodiscard]] std::vector<Hero*> GetHeroes();
    // The leader of the class, then up to two wingmen of classes inside the mask; empty without a leader.
    [[nodiscard]] std::vector<Hero*> GetAutoFillHeroes(WeaponType leaderType, std::int32_t wingmanType);
    // The strongest unlocked hero of exactly that class; the earliest of equal ones. None when no hero qualifies.
    [[nodiscard]] Hero* GetLeader(WeaponType heroType);
    // The two strongest unlocked heroes other than the leader whose classes lie inside the mask, the weaker first;
    // among equal powers the earlier heroes, in roster order.
    [[nodiscard]] std::vector<Hero*> GetWingmen(std::string_view leaderId, std::int32_t wingmanType);
    // Greater than 0 when hero2 is the stronger: the order of GetHeroes.
    [[nodiscard]] static int SortHeroes(Hero& hero1, Hero& hero2);

    // The roster in the order of the table's rows.
    [[nodiscard]] std::vector<Hero*> roster() const;
    // Null before Init.
    [[nodiscard]] HeroesData* data() const { return m_Data.get(); }

private:
    void Construct(ConfigurationsModule& configurationsModule, PlayerManager& playerManager,
                   WeaponsManager& weaponsManager, ArmorManager& armorManager, AbilityManager& abilityManager,
                   CardInventory& cardInventory, LocalizationModule& localizationModule, ServerModule& serverModule,
                   Wallet& wallet, engine::Resources& resources);

    std::vector<std::unique_ptr<Hero>> m_Heroes;
    bool m_Built = false;
    std::unique_ptr<HeroesData> m_Data;
    ConfigurationsModule* m_ConfigurationsModule = nullptr; // modules live for the whole run
    PlayerManager* m_PlayerManager = nullptr; // managers of the same scene
    std::shared_ptr<HeroesConfig> m_HeroesConfig;
    WeaponsManager* m_WeaponsManager = nullptr;
    ArmorManager* m_ArmorManager = nullptr;
    AbilityManager* m_AbilityManager = nullptr;
    CardInventory* m_CardInventory = nullptr;
    LocalizationModule* m_LocalizationModule = nullptr;
    ServerModule* m_ServerModule = nullptr;
    Wallet* m_Wallet = nullptr;
    engine::Resources* m_Resources = nullptr;
    std::shared_ptr<const HeroGui> m_Looks; // none (logged) when the content has none
};

} // namespace zentu
