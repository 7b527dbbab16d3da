#pragma once

#include <memory>
#include <string_view>

namespace zentu
{

class ConfigurationsModule;
class IHeroLevel;
class IPassiveSkill;

// Builds a hero's passive skill from the level table id of its row.
class PassiveSkillParser final
{
public:
    PassiveSkillParser() = delete;

    // A protector skill over the table when id is exactly "ProtectorLevelConfig" and the table loads; none for any
    // other id (letter case counts) and for a missing table (logged by the module).
    [[nodiscard]] static std::unique_ptr<IPassiveSkill> GetSkill(const IHeroLevel& hero, std::string_view id,
                                                                 ConfigurationsModule& configurationsModule);
};

} // namespace zentu
