#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>

namespace zentu
{

// The energy stock as the server keeps it (the player data's member "energy", and the "creategame" reply's).
struct EnergyDataRaw
{
    ENGINE_NAMED(EnergyDataRaw)

    std::int32_t amount = 0; // units counted, not yet with those regenerated since
    std::int64_t next = 0; // server time (Unix seconds) at which the next unit arrives; -1: the stock is full

    static void DeclareFields(engine::FieldTable<EnergyDataRaw>& fields)
    {
        fields.Add("amount", &EnergyDataRaw::amount);
        fields.Add("next", &EnergyDataRaw::next);
    }
};

} // namespace zentu
