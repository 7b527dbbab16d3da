/*
 * Numbers the ability kinds and gives each a text name for the engine. The two lists have to stay
 * in step: a new kind needs a line in both.
 */
#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// The leader's special abilities; an ability item carries its definition's kind unchanged.
enum class AbilityType : std::int32_t
{
    // The written-out values keep a kind's number when lines are moved or inserted. None is also
    // what a new AbilityDefinition starts with.
    None = 0,
    RocketLauncher = 1,
    TripleRockets = 2,
    Grenade = 3,
    TripleGrenade = 4,
    Mines = 5,
    Airstrike = 6,
    BigBoom = 7,
    Berserker = 8,
    DroneBuddy = 9,
    Akimbo = 10,
};

} // namespace zentu

// Stands outside zentu because a specialization of an engine template can't be declared inside an
// unrelated namespace.
template <>
struct engine::EnumNames<zentu::AbilityType>
{
    static constexpr engine::EnumName<zentu::AbilityType> entries[] = {
        {zentu::AbilityType::None, "None"},
        {zentu::AbilityType::RocketLauncher, "RocketLauncher"},
        {zentu::AbilityType::TripleRockets, "TripleRockets"},
        {zentu::AbilityType::Grenade, "Grenade"},
        {zentu::AbilityType::TripleGrenade, "TripleGrenade"},
        {zentu::AbilityType::Mines, "Mines"},
        {zentu::AbilityType::Airstrike, "Airstrike"},
        {zentu::AbilityType::BigBoom, "BigBoom"},
        {zentu::AbilityType::Berserker, "Berserker"},
        {zentu::AbilityType::DroneBuddy, "DroneBuddy"},
        {zentu::AbilityType::Akimbo, "Akimbo"},
    };
};
