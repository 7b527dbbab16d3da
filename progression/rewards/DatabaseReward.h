#pragma once

#include "progression/rewards/RewardType.h"

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <string>

namespace zentu
{

// One reward as the server lists it in the "endgame" reply. The kind is kept as the number sent, so a number the
// game has no kind for reaches the parser (which logs and skips it) instead of refusing the whole reply.
struct DatabaseReward
{
    ENGINE_NAMED(DatabaseReward)

    std::int32_t type = 0; // a RewardType number
    std::int32_t amount = 0;
    std::string param; // hero id, card id or nanobot id by kind; empty otherwise

    [[nodiscard]] RewardType rewardType() const { return static_cast<RewardType>(type); }

    static void DeclareFields(engine::FieldTable<DatabaseReward>& fields)
    {
        fields.Add("type", &DatabaseReward::type);
        fields.Add("amount", &DatabaseReward::amount);
        fields.Add("param", &DatabaseReward::param);
    }
};

} // namespace zentu
