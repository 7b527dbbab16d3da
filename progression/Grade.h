#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// The grade of an item card, and so of the item level bought with it. There is no grade 0.
enum class Grade : std::int32_t
{
    Iron = 1,
    Bronze = 2,
    Silver = 3,
    Gold = 4,
    Platinum = 5,
};

// How many grades there are: an item at its maximum level shows this much grade progress.
inline constexpr std::int32_t GradeCount = 5;

} // namespace zentu

template <>
struct engine::EnumNames<zentu::Grade>
{
    static constexpr engine::EnumName<zentu::Grade> entries[] = {
        {zentu::Grade::Iron, "Iron"}, {zentu::Grade::Bronze, "Bronze"},     {zentu::Grade::Silver, "Silver"},
        {zentu::Grade::Gold, "Gold"}, {zentu::Grade::Platinum, "Platinum"},
    };
};
