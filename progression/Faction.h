#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// The faction a hero belongs to: only its looks depend on it.
enum class Faction : std::int32_t
{
    Agents = 0,
    Elites = 1,
    Misfits = 2,
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::Faction>
{
    static constexpr engine::EnumName<zentu::Faction> entries[] = {
        {zentu::Faction::Agents, "Agents"},
        {zentu::Faction::Elites, "Elites"},
        {zentu::Faction::Misfits, "Misfits"},
    };
};
