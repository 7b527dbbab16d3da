#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentu
{

// The player's nanobots as the server sends them (the player data's member "nanoBots"): the count of each nanobot
// id, in the order the server wrote them. A record without a map has none.
struct NanoBotsDataRaw
{
    ENGINE_NAMED(NanoBotsDataRaw)

    using Counts = std::vector<std::pair<std::string, std::int32_t>>;

    std::optional<Counts> nanoBots;

    static void DeclareFields(engine::FieldTable<NanoBotsDataRaw>& fields)
    {
        fields.Add("nanoBots", &NanoBotsDataRaw::nanoBots);
    }
};

} // namespace zentu
