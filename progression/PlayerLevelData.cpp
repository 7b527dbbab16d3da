/*
 * Moves the player through the levels as experience comes in. AddXp adds to the record and lets
 * CheckData climb, which spends each threshold passed and raises LevelUp; the progress signal
 * follows. Thresholds are read by row position, and -1 stands for a level without one.
 */
#include "progression/PlayerLevelData.h"

#include "core/configurations/ConfigurationsModule.h"
#include "progression/PlayerLevelConfig.h"

#include <limits>

namespace zentu
{

PlayerLevelData::PlayerLevelData(ConfigurationsModule& configurationsModule)
    : m_Config(configurationsModule.GetConfig<PlayerLevelConfig>("PlayerLevelConfig"))
{
}

PlayerLevelData::~PlayerLevelData() = default;

std::int32_t PlayerLevelData::RowCount() const
{
    if (!m_Config)
        return 0;
    return static_cast<std::int32_t>(
        std::min<std::size_t>(m_Config->rows.size(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t PlayerLevelData::GetMaxXPForLevel(std::int32_t levelNumber) const
{
    const std::int64_t position = static_cast<std::int64_t>(levelNumber) - 1;
    if (position < 0 || position >= RowCount())
        return -1;
    return m_Config->rows[static_cast<std::size_t>(position)].levelXP();
}

std::int64_t PlayerLevelData::maxExperience() const
{
    // The threshold of level index L is row L + 1's: its level number is L + 2.
    if (m_RawData->level > std::numeric_limits<std::int32_t>::max() - 2)
        return -1;
    return GetMaxXPForLevel(m_RawData->level + 2);
}

float PlayerLevelData::experienceProgress() const
{
    const std::int64_t threshold = maxExperience();
    if (threshold < 0)
        return 0.0f;
    // Nothing needed to leave the level: the bar is full.
    if (threshold == 0)
        return 1.0f;
    return static_cast<float>(m_RawData->levelXp) / static_cast<float>(threshold);
}

void PlayerLevelData::AddXp(std::int32_t amount)
{
    const std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    const std::int64_t experience = m_RawData->levelXp;
    // The comparison subtracts from the limit instead of adding first, since a signed sum past the
    // limit would be undefined; the experience then stays at the maximum.
    m_RawData->levelXp = amount > 0 && experience > limit - amount ? limit : experience + amount;
    // Runs before the signal so that handlers get the progress inside the new level.
    CheckData();
    m_ExperienceProgress.Invoke(experienceProgress());
}

void PlayerLevelData::CheckData()
{
    const std::int32_t stored = m_RawData->level;
    std::int32_t level = stored;
    std::int64_t experience = m_RawData->levelXp;
    const std::int32_t top = RowCount() - 1;
    // Example with three rows whose levelXP are 0, 100 and 120: level 0 with 250 passes 100, keeps
    // 150, passes 120 and ends at level 2 with 30; LevelUp gets 3. Exactly 100 would not pass.
    while (level < top)
    {
        // A record below index 0 (a damaged one) has no row to read its threshold from.
        const std::int32_t threshold = GetMaxXPForLevel(level + 2);
        if (threshold < 0 || experience <= threshold)
            break;
        experience -= threshold;
        ++level;
    }
    if (level <= stored)
        return;
    m_RawData->level = level;
    m_RawData->levelXp = experience;
    m_LevelUp.Invoke(level + 1);
}

} // namespace zentu
