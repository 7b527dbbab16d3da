#pragma once

#include "progression/IHeroSlots.h"
#include "tests/progression/ProgressionTestWorld.h"

#include <cstdint>

namespace tests
{

// What items read of a hero, set by the test.
struct FakeHeroSlots final : zentu::IHeroSlots
{
    std::int32_t weapon = 0;
    std::int32_t armor = 0;
    std::int32_t ability = 0;

    [[nodiscard]] std::int32_t weaponBoughtIndex() const override { return weapon; }
    [[nodiscard]] std::int32_t armorBoughtIndex() const override { return armor; }
    [[nodiscard]] std::int32_t abilityBoughtIndex() const override { return ability; }
};

// Items of every kind for the tests' content: the card table (the hero card "Vanguard" and item cards of the
// rifle, the light armor and two abilities), their level tables and looks, and the English names of the rifle:
// - AssaultRifleConfig, 5 rows: levels 1..5 bought with Iron, Iron, Bronze, Gold, Platinum rifle cards; card counts
//   0, 2, 3, 0, 5; soft 0, 100, 200, 350, 500; power 100..180 by 20; cadence 0.15, 0.16, 0.12, 0.12, 0.1; accuracy
//   0.725, 0.735, 0.8, 0.85, 0.9.
// - LightArmorConfig (armor 5, 7), RocketLauncherConfig (base: recharge 15, 14.5; damage 150, 175), BerserkerConfig
//   (buff: recharge 20, 19; damage 1.5, 1.6; duration 4, 4.25).
// - Looks: weapons AssaultRifle (type 1), SniperRifle (4), Shotgun (8) and MachineGun (3, no kind); armor
//   LightArmor; abilities RocketLauncher (base), Berserker (buff) and Grenade (no table kind).
void WriteItemContent(ProgressionContent& content);

} // namespace tests
