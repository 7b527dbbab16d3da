/*
 * Reads and overwrites star counts in the raw record's optional map; both getters share one lookup
 * that adds nothing to it.
 */
#include "progression/missions/MissionManagerData.h"

namespace zentu
{

const MissionRaw* MissionManagerData::Find(std::int32_t missionId) const
{
    if (!m_RawData->missionData)
        return nullptr;
    // The returned pointer leads into the map's own entry, so it must not outlive that entry or
    // the record.
    const auto entry = m_RawData->missionData->find(missionId);
    return entry != m_RawData->missionData->end() ? &entry->second : nullptr;
}

std::int32_t MissionManagerData::GetNormalStars(std::int32_t missionId) const
{
    const MissionRaw* entry = Find(missionId);
    return entry != nullptr ? entry->normalStars : 0;
}

std::int32_t MissionManagerData::GetHardStars(std::int32_t missionId) const
{
    const MissionRaw* entry = Find(missionId);
    return entry != nullptr ? entry->hardStars : 0;
}

void MissionManagerData::SetStars(std::int32_t missionId, std::int32_t stars, Mission::Difficulty difficulty)
{
    if (!m_RawData->missionData)
        m_RawData->missionData.emplace();
    MissionRaw& entry = (*m_RawData->missionData)[missionId];
    // Overwrites without comparing: storing 1 over an earlier 3 leaves 1.
    if (difficulty == Mission::Difficulty::Hard)
        entry.hardStars = stars;
    else
        entry.normalStars = stars;
}

} // namespace zentu
