#pragma once

#include "core/configurations/ConfigurationBase.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>

namespace zentu
{

// One player level: row i belongs to level index i.
class PlayerLevelConfigRow final
{
public:
    // The row's level number; informational, the position decides.
    [[nodiscard]] std::int32_t playerLevel() const { return m_Playerlevel; }
    // Experience needed to reach this row's level from the one below; row 0's is not used.
    [[nodiscard]] std::int32_t levelXP() const { return m_Levelxp; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::int32_t m_Playerlevel = 0;
    std::int32_t m_Levelxp = 0;
};

// The table "PlayerLevelConfig", read by position.
class PlayerLevelConfig final : public ConfigurationBase<PlayerLevelConfigRow>
{
    ENGINE_TYPE(PlayerLevelConfig)
};

} // namespace zentu
