#pragma once

#include <cstdint>

namespace zentu
{

// What a hero's items read of their hero: the stored bought index of each item slot, unclamped (an item clamps it
// to its own level table). The hero outlives its items.
class IHeroSlots
{
public:
    virtual ~IHeroSlots() = default;

    [[nodiscard]] virtual std::int32_t weaponBoughtIndex() const = 0;
    [[nodiscard]] virtual std::int32_t armorBoughtIndex() const = 0;
    [[nodiscard]] virtual std::int32_t abilityBoughtIndex() const = 0;
};

} // namespace zentu
