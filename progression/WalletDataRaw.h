#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>

namespace zentu
{

// The player's two balances as the server sends them (the player data's member "wallet").
struct WalletDataRaw
{
    ENGINE_NAMED(WalletDataRaw)

    std::int32_t soft = 0;
    std::int32_t hard = 0;

    static void DeclareFields(engine::FieldTable<WalletDataRaw>& fields)
    {
        fields.Add("soft", &WalletDataRaw::soft);
        fields.Add("hard", &WalletDataRaw::hard);
    }
};

} // namespace zentu
