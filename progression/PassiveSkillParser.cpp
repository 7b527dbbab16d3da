/*
 * Turns a level table id into a passive skill object; it knows a single id and answers null for
 * others.
 */
#include "progression/PassiveSkillParser.h"

#include "core/configurations/ConfigurationsModule.h"
#include "progression/ProtectorHeroPassiveSkill.h"
#include "progression/ProtectorLevelConfig.h"

namespace zentu
{

std::unique_ptr<IPassiveSkill> PassiveSkillParser::GetSkill(const IHeroLevel& hero, std::string_view id,
                                                            ConfigurationsModule& configurationsModule)
{
    if (id != "ProtectorLevelConfig")
        return nullptr;
    // The id checked above is also the name the table is asked for by.
    std::shared_ptr<ProtectorLevelConfig> config = configurationsModule.GetConfig<ProtectorLevelConfig>(id);
    if (!config)
        return nullptr;
    return std::make_unique<ProtectorHeroPassiveSkill>(std::move(config), hero);
}

} // namespace zentu
