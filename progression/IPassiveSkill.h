#pragma once

#include <cstdint>

namespace zentu
{

// A hero's passive skill, which is also the hero's level table: the experience each level needs.
class IPassiveSkill
{
public:
    virtual ~IPassiveSkill() = default;

    // The experience needed to rise into that level (from the level below it).
    [[nodiscard]] virtual std::int32_t GetRequiredXPForLevel(std::int32_t level) const = 0;
};

} // namespace zentu
