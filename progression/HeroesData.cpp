/*
 * Reads and changes the heroes' records inside the player data, creating a record the first time
 * its hero is asked for. The data must therefore be in place before these methods are called.
 * Experience changes also raise an event whose flag tells whether the level was set too.
 */
#include "progression/HeroesData.h"

#include "progression/Hero.h"
#include "progression/HeroManager.h"

#include "engine/base/Log.h"

#include <string>

namespace zentu
{

HeroesData::HeroesData(HeroManager& heroManager)
    : m_HeroManager(&heroManager)
{
}

HeroesData::~HeroesData() = default;

HeroDataRaw& HeroesData::GetHeroData(std::string_view heroId)
{
    auto found = m_RawData->heroes.find(std::string(heroId));
    if (found == m_RawData->heroes.end())
        found = m_RawData->heroes.emplace(std::string(heroId), HeroDataRaw::CreateNewData()).first;
    // Adding other records to a std::map does not move this one, so the reference stays good until
    // the record itself is removed or the map replaced.
    return found->second;
}

std::int32_t HeroesData::IncreaseSlotIndex(std::string_view heroId, const IItem& item)
{
    return GetHeroData(heroId).IncreaseSlotIndex(item);
}

void HeroesData::AddXpAndLevelToHero(std::string_view heroId, std::int32_t newLevel, std::int32_t newExperience)
{
    HeroDataRaw& data = GetHeroData(heroId);
    data.SetLevel(newLevel);
    data.experience = newExperience;
    // Raised after both values are written, so a listener does not meet the new level with the old
    // experience.
    m_HeroExperienceChanged.Invoke(true);
}

void HeroesData::AddXpToHero(std::string_view heroId, std::int32_t newExperience)
{
    GetHeroData(heroId).experience = newExperience;
    m_HeroExperienceChanged.Invoke(false);
}

void HeroesData::OnLoaded()
{
    DataAccessObject::OnLoaded();
    for (Hero* hero : m_HeroManager->roster())
    {
        // Only a power of 0 or below, such as the -1 of a new record, goes on to the resource
        // loading.
        if (hero->power() > 0)
            continue;
        hero->LoadResources();
        ENGINE_LOG("#Hero# Set for hero ", hero->heroId(), " power ", hero->power(), " to server cache");
    }
}

} // namespace zentu
