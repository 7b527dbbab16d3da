#pragma once

#include <cstdint>

namespace zentu
{

// What a hero's passive skill reads of its hero: the current level and the factors of the skill's value when the
// hero leads and when it follows. The hero outlives its skill.
class IHeroLevel
{
public:
    virtual ~IHeroLevel() = default;

    [[nodiscard]] virtual std::int32_t level() const = 0; // from 1
    [[nodiscard]] virtual float leaderPassiveSkillMultiplication() const = 0;
    [[nodiscard]] virtual float wingmanPassiveSkillMultiplication() const = 0;
};

} // namespace zentu
