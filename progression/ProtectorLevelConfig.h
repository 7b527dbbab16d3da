#pragma once

#include "core/configurations/ConfigurationBase.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>

namespace zentu
{

// One hero level: the experience that takes a hero out of it and the base value of the protector's passive skill.
class ProtectorLevelConfigRow final
{
public:
    [[nodiscard]] std::int32_t heroLevel() const { return m_Herolevel; }
    [[nodiscard]] std::int32_t levelXP() const { return m_Levelxp; }
    [[nodiscard]] float increaseArmor() const { return m_Increasearmor; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::int32_t m_Herolevel = 0;
    std::int32_t m_Levelxp = 0;
    float m_Increasearmor = 0.0f;
};

// The table "ProtectorLevelConfig", the level table a hero row names.
class ProtectorLevelConfig final : public ConfigurationBase<ProtectorLevelConfigRow>
{
    ENGINE_TYPE(ProtectorLevelConfig)
};

} // namespace zentu
