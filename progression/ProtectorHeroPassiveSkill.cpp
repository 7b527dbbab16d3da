/*
 * Answers what a hero level costs and what the skill gives by looking up a row of the level table
 * on each call. Every lookup passes through ClampRow, and the two methods that read a row first
 * turn away an empty table.
 */
#include "progression/ProtectorHeroPassiveSkill.h"

#include "progression/IHeroLevel.h"
#include "progression/ProtectorLevelConfig.h"

#include "engine/base/Assert.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zentu
{

ProtectorHeroPassiveSkill::ProtectorHeroPassiveSkill(std::shared_ptr<ProtectorLevelConfig> config,
                                                     const IHeroLevel& hero)
    : m_Config(std::move(config))
    , m_Hero(&hero)
{
    ENGINE_ASSERT(m_Config != nullptr, "a protector skill is made over its level table");
}

ProtectorHeroPassiveSkill::~ProtectorHeroPassiveSkill() = default;

std::int32_t ProtectorHeroPassiveSkill::ClampRow(std::int64_t row) const
{
    const auto count = static_cast<std::int64_t>(
        std::min<std::size_t>(m_Config->rows.size(), std::numeric_limits<std::int32_t>::max()));
    // With 10 rows, row 12 becomes 9 and row -1 becomes 0. The inner max keeps the upper bound at
    // 0 for an empty table, since std::clamp needs low <= high; that 0 is then no valid row.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(count - 1, 0)));
}

std::int32_t ProtectorHeroPassiveSkill::GetRequiredXPForLevel(std::int32_t level) const
{
    // A table without rows has no level to rise to: -1, as at the top, rather than free levels.
    if (m_Config->rows.empty())
        return -1;
    // The level is the one to reach: level 5 reads row 4, the row index() gives for a hero at
    // level 4. Widening first keeps the subtraction from overflowing at the lowest level value.
    return m_Config->rows[static_cast<std::size_t>(ClampRow(static_cast<std::int64_t>(level) - 1))].levelXP();
}

std::int32_t ProtectorHeroPassiveSkill::index() const
{
    return ClampRow(m_Hero->level());
}

float ProtectorHeroPassiveSkill::m_CurrentValue() const
{
    if (m_Config->rows.empty())
        return 0.0f;
    return m_Config->rows[static_cast<std::size_t>(index())].increaseArmor();
}

float ProtectorHeroPassiveSkill::leaderCurrentValue() const
{
    return m_Hero->leaderPassiveSkillMultiplication() * m_CurrentValue();
}

float ProtectorHeroPassiveSkill::wingmanCurrentValue() const
{
    return m_Hero->wingmanPassiveSkillMultiplication() * m_CurrentValue();
}

} // namespace zentu
