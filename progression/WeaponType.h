#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// The weapon kinds, also the hero classes. The values are bits: a mission's wingman classes are a mask of several.
enum class WeaponType : std::int32_t
{
    AssaultRifle = 1,
    LMG = 2,
    SniperRifle = 4,
    Shotgun = 8,
};

// Whether the class is inside the mask: every bit of the class is set in it (so 0 fits every mask, and a mask of 0
// admits no class but 0).
[[nodiscard]] constexpr bool IsInMask(WeaponType type, std::int32_t mask)
{
    const auto bits = static_cast<std::int32_t>(type);
    return (bits & mask) == bits;
}

} // namespace zentu

template <>
struct engine::EnumNames<zentu::WeaponType>
{
    static constexpr engine::EnumName<zentu::WeaponType> entries[] = {
        {zentu::WeaponType::AssaultRifle, "AssaultRifle"},
        {zentu::WeaponType::LMG, "LMG"},
        {zentu::WeaponType::SniperRifle, "SniperRifle"},
        {zentu::WeaponType::Shotgun, "Shotgun"},
    };
};
