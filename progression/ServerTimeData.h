#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>

namespace zentu
{

// The server's clock when it answered (the player data's member "time", and the "creategame" reply's).
struct ServerTimeData
{
    ENGINE_NAMED(ServerTimeData)

    std::int64_t time = 0; // Unix seconds

    static void DeclareFields(engine::FieldTable<ServerTimeData>& fields) { fields.Add("time", &ServerTimeData::time); }
};

} // namespace zentu
