/*
 * Builds the heroes from the configuration tables, owns them, and answers queries by id, class and
 * power. Collaborators are injected first, because building hands them to every hero; Init then
 * registers the heroes' records with the player manager. The queries return plain pointers into
 * the owned roster, which a rebuild replaces. Reading a hero's power can have side effects, so the
 * ranking queries read it once per hero and compare the stored numbers.
 */
#include "progression/HeroManager.h"

#include "core/LocalizationModule.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/server/ServerModule.h"
#include "progression/AbilityManager.h"
#include "progression/ArmorManager.h"
#include "progression/CardInventory.h"
#include "progression/DatabasePlayerData.h"
#include "progression/Hero.h"
#include "progression/HeroDefinition.h"
#include "progression/HeroGui.h"
#include "progression/HeroTierConfig.h"
#include "progression/HeroesConfig.h"
#include "progression/HeroesData.h"
#include "progression/PlayerManager.h"
#include "progression/Wallet.h"
#include "progression/WeaponsManager.h"
#include "progression/detail/Definitions.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/di/Injector.h"

#include <algorithm>
#include <utility>

namespace zentu
{

// Both are defaulted here, where Hero and HeroesData are complete types: the unique_ptr members
// need that to destroy what they own, and the header only declares the two classes.
HeroManager::HeroManager() = default;
HeroManager::~HeroManager() = default;

void HeroManager::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &HeroManager::Construct);
}

void HeroManager::Construct(ConfigurationsModule& configurationsModule, PlayerManager& playerManager,
                            WeaponsManager& weaponsManager, ArmorManager& armorManager, AbilityManager& abilityManager,
                            CardInventory& cardInventory, LocalizationModule& localizationModule,
                            ServerModule& serverModule, Wallet& wallet, engine::Resources& resources)
{
    m_ConfigurationsModule = &configurationsModule;
    m_PlayerManager = &playerManager;
    m_WeaponsManager = &weaponsManager;
    m_ArmorManager = &armorManager;
    m_AbilityManager = &abilityManager;
    m_CardInventory = &cardInventory;
    m_LocalizationModule = &localizationModule;
    m_ServerModule = &serverModule;
    m_Wallet = &wallet;
    m_Resources = &resources;
    // Loaded before any hero is built, since UpdateConfigurations passes this pointer to each of
    // them. The shared pointer held here keeps the tables alive for the heroes.
    m_Looks = resources.Load<HeroGui>(HeroGui::Path);
    cardInventory.AddHeroManager(*this);
}

void HeroManager::OnCreated()
{
    UpdateConfigurations();
}

engine::Task<void> HeroManager::Init()
{
    m_Data = std::make_unique<HeroesData>(*this);
    // The function picks the heroes' records out of whichever player data it is handed, so the
    // registration is not tied to one instance.
    m_PlayerManager->AddDataObject(
        *m_Data, [](const std::shared_ptr<DatabasePlayerData>& playerData) { return RecordRef(playerData->heroes); });
    return GameManager::Init();
}

void HeroManager::UpdateConfigurations()
{
    // Construct sets all the collaborators together, so this one pointer stands for the whole
    // group. Leaving here keeps m_Built false, and the next GetHeroes tries again.
    if (m_ConfigurationsModule == nullptr)
    {
        ENGINE_LOG_ERROR("#HeroManager# was never given its collaborators; it has no heroes");
        return;
    }
    // Set before the tables are fetched: a missing table then counts as a finished build with an
    // empty roster, and GetHeroes does not repeat the attempt on every call.
    m_Built = true;
    m_HeroesConfig = m_ConfigurationsModule->GetConfig<HeroesConfig>("HeroesConfig");
    std::shared_ptr<HeroTierConfig> tiers = m_ConfigurationsModule->GetConfig<HeroTierConfig>("HeroTierConfig");
    // Destroys the previous heroes, so a Hero pointer obtained before a rebuild must not be used
    // after it. Clearing ahead of the null check also keeps old heroes from outliving their table.
    m_Heroes.clear();
    if (m_HeroesConfig == nullptr)
        return;
    const HeroServices services{*this,
                                *m_WeaponsManager,
                                *m_ArmorManager,
                                *m_AbilityManager,
                                *m_ConfigurationsModule,
                                *m_CardInventory,
                                *m_ServerModule,
                                *m_LocalizationModule,
                                *m_Wallet,
                                *m_EventAggregator,
                                m_Looks.get()};
    for (const HeroesConfigRow& row : m_HeroesConfig->rows)
    {
        std::shared_ptr<const HeroDefinition> definition =
            detail::LoadDefinition<HeroDefinition>(*m_Resources, HeroDefinition::Folder, row.heroId());
        // A skipped row takes no place in m_Heroes, so a position in the roster need not equal a
        // position in the table: if row 1 of rows 0 to 2 has no look, row 2 becomes hero 1.
        if (definition == nullptr)
            continue;
        // The tier table is one object shared by all heroes, while the definition is loaded per
        // row and moved into its hero.
        auto hero = std::make_unique<Hero>(row.heroId(), row, tiers, std::move(definition), services);
        hero->LoadResources();
        m_Heroes.push_back(std::move(hero));
    }
}

Hero* HeroManager::GetHero(std::string_view heroId) const
{
    // Linear search in roster order. The manager keeps ownership of the hero it returns.
    for (const std::unique_ptr<Hero>& hero : m_Heroes)
    {
        if (hero->heroId() == heroId)
            return hero.get();
    }
    ENGINE_LOG_ERROR("#HeroManager# There is no such hero with id ", heroId);
    return nullptr;
}

void HeroManager::AddHeroXP(std::string_view heroId, std::int32_t xp)
{
    if (Hero* hero = GetHero(heroId))
        hero->AddXp(xp, false);
}

std::vector<Hero*> HeroManager::roster() const
{
    std::vector<Hero*> heroes;
    heroes.reserve(m_Heroes.size());
    for (const std::unique_ptr<Hero>& hero : m_Heroes)
        heroes.push_back(hero.get());
    return heroes;
}

int HeroManager::SortHeroes(Hero& hero1, Hero& hero2)
{
    const std::int32_t power1 = hero1.power();
    const std::int32_t power2 = hero2.power();
    // With powers 300 and 500 the result is 1, which places hero2 first. Comparing instead of
    // subtracting avoids overflow when the powers lie far apart.
    return power2 < power1 ? -1 : power2 > power1 ? 1 : 0;
}

std::vector<Hero*> HeroManager::GetHeroes()
{
    // Covers a call made before OnCreated. The flag is tested rather than an empty roster, because
    // a completed build may have produced no heroes.
    if (!m_Built)
        UpdateConfigurations();
    // Each power is read once, before sorting: a read may store the power and send it, which a comparison must not.
    std::vector<std::pair<Hero*, std::int32_t>> powers;
    powers.reserve(m_Heroes.size());
    for (const std::unique_ptr<Hero>& hero : m_Heroes)
        powers.emplace_back(hero.get(), hero->power());
    // Stability keeps roster order among equals: powers 50, 80, 50 become 80, then the first 50,
    // then the second.
    std::stable_sort(powers.begin(), powers.end(),
                     [](const auto& left, const auto& right) { return left.second > right.second; });
    std::vector<Hero*> heroes;
    heroes.reserve(powers.size());
    for (const auto& [hero, power] : powers)
        heroes.push_back(hero);
    return heroes;
}

Hero* HeroManager::GetLeader(WeaponType heroType)
{
    Hero* leader = nullptr;
    std::int32_t leaderPower = 0;
    for (const std::unique_ptr<Hero>& hero : m_Heroes)
    {
        // Class and lock are checked before the power is read, so heroes that cannot lead do not
        // trigger the storing and sending a read may cause.
        if (hero->classType() != heroType || hero->isLockedHero())
            continue;
        const std::int32_t power = hero->power();
        // The null test accepts the first candidate whatever its power, even 0 or below. After
        // that only a strictly greater power takes the lead, so an earlier hero keeps it on a tie.
        if (leader == nullptr || power > leaderPower)
        {
            leader = hero.get();
            leaderPower = power;
        }
    }
    return leader;
}

std::vector<Hero*> HeroManager::GetWingmen(std::string_view leaderId, std::int32_t wingmanType)
{
    // At most two, the weaker at position 0: a stronger candidate replaces the weaker, then the two are put back
    // in order.
    std::vector<std::pair<Hero*, std::int32_t>> wingmen;
    for (const std::unique_ptr<Hero>& hero : m_Heroes)
    {
        // The leader is excluded by id because its own class may also lie inside the mask.
        if (hero->heroId() == leaderId || !IsInMask(hero->classType(), wingmanType) || hero->isLockedHero())
            continue;
        const std::int32_t power = hero->power();
        // Powers 30, 10, 20 in roster order give [30], then [30, 10] swapped to [10, 30]; 20 beats
        // the 10 at position 0, leaving [20, 30].
        if (wingmen.size() < 2)
            wingmen.emplace_back(hero.get(), power);
        else if (power > wingmen[0].second)
            wingmen[0] = {hero.get(), power};
        if (wingmen.size() == 2 && wingmen[1].second < wingmen[0].second)
            std::swap(wingmen[0], wingmen[1]);
    }
    std::vector<Hero*> heroes;
    for (const auto& [hero, power] : wingmen)
        heroes.push_back(hero);
    return heroes;
}

std::vector<Hero*> HeroManager::GetAutoFillHeroes(WeaponType leaderType, std::int32_t wingmanType)
{
    Hero* leader = GetLeader(leaderType);
    if (leader == nullptr)
        return {};
    std::vector<Hero*> squad{leader};
    // Wingmen keep the order of GetWingmen, weaker first: a leader of 500 with wingmen of 200 and
    // 300 gives 500, 200, 300. With fewer candidates the squad is simply shorter.
    for (Hero* wingman : GetWingmen(leader->heroId(), wingmanType))
        squad.push_back(wingman);
    return squad;
}

} // namespace zentu
