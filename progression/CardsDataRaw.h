#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zentu
{

// The player's cards as the server sends them (the player data's member "cards"): the count of every card id owned.
// A record whose map is null has none; it gets an empty map when it is loaded.
struct CardsDataRaw
{
    ENGINE_NAMED(CardsDataRaw)

    std::optional<std::map<std::string, std::int32_t>> cards = std::map<std::string, std::int32_t>{};

    static void DeclareFields(engine::FieldTable<CardsDataRaw>& fields) { fields.Add("cards", &CardsDataRaw::cards); }
};

} // namespace zentu
