/*
 * Keeps each mission's last squad as hero ids and turns them back into heroes through the roster
 * lookup. Saving replaces the mission's entry in memory and then writes the record out.
 */
#include "progression/MissionPreselectsData.h"

#include "core/PersistenceModule.h"
#include "progression/Hero.h"
#include "progression/IHeroLookup.h"

#include <string>

namespace zentu
{

MissionPreselectsData::MissionPreselectsData(const IHeroLookup& heroManager, PersistenceModule& persistenceModule)
    : m_HeroManager(&heroManager)
    , m_PersistenceModule(&persistenceModule)
{
}

MissionPreselectsData::~MissionPreselectsData() = default;

bool MissionPreselectsData::HasPreselectForMission(std::int32_t missionId) const
{
    // The map itself is optional and absent until a load or the first save fills it, so it is
    // tested before the key.
    return m_RawData->missionSelects && m_RawData->missionSelects->contains(missionId);
}

std::optional<std::vector<Hero*>> MissionPreselectsData::GetPreselect(std::int32_t missionId) const
{
    // Past this check both map and key exist, so at() below cannot throw. A stored squad whose ids
    // are all unknown gives an empty list, not nullopt.
    if (!HasPreselectForMission(missionId))
        return std::nullopt;
    std::vector<Hero*> heroes;
    for (const std::string& heroId : m_RawData->missionSelects->at(missionId))
    {
        if (Hero* hero = m_HeroManager->GetHero(heroId))
            heroes.push_back(hero);
    }
    return heroes;
}

void MissionPreselectsData::SavePreselect(std::int32_t missionId, const Hero* leader, const Hero* wingman1,
                                          const Hero* wingman2)
{
    if (!m_RawData->missionSelects)
        m_RawData->missionSelects.emplace();
    std::vector<std::string> squad;
    // Order matters, as the first id stored is read back as the leader. Leader A, no first wingman
    // and second wingman C store {A, C}, so C comes back in second place.
    for (const Hero* hero : {leader, wingman1, wingman2})
    {
        if (hero != nullptr)
            squad.push_back(hero->heroId());
    }
    (*m_RawData->missionSelects)[missionId] = std::move(squad);
    Save(*m_PersistenceModule);
}

} // namespace zentu
