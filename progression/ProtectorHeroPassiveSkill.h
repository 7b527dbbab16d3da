#pragma once

#include "progression/IPassiveSkill.h"

#include <cstdint>
#include <memory>

namespace zentu
{

class IHeroLevel;
class ProtectorLevelConfig;

// The protector skill over the table "ProtectorLevelConfig": a hero at level L needs row L's experience to reach
// L + 1, and shows row L's armor increase scaled by its leader or wingman factor. Levels beyond the table read its
// last row. The table is read on every call, so a sheet that replaces its rows applies at once; a table without
// rows needs -1 (no level to rise to) and gives a value of 0.
class ProtectorHeroPassiveSkill final : public IPassiveSkill
{
public:
    // The hero outlives its skill.
    ProtectorHeroPassiveSkill(std::shared_ptr<ProtectorLevelConfig> config, const IHeroLevel& hero);
    ~ProtectorHeroPassiveSkill() override;

    // The levelXP of row level - 1, the row clamped to the table.
    [[nodiscard]] std::int32_t GetRequiredXPForLevel(std::int32_t level) const override;

    // The row of the hero's current level, clamped to the table.
    [[nodiscard]] std::int32_t index() const;
    // That row's increaseArmor, unscaled.
    [[nodiscard]] float m_CurrentValue() const;
    [[nodiscard]] float leaderCurrentValue() const;
    [[nodiscard]] float wingmanCurrentValue() const;

private:
    [[nodiscard]] std::int32_t ClampRow(std::int64_t row) const;

    std::shared_ptr<ProtectorLevelConfig> m_Config; // never null
    const IHeroLevel* m_Hero;
};

} // namespace zentu
