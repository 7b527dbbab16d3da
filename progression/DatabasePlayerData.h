#pragma once

#include "progression/CardsDataRaw.h"
#include "progression/EnergyDataRaw.h"
#include "progression/HeroDataRaw.h"
#include "progression/NanoBotsDataRaw.h"
#include "progression/PlayerLevelDataRaw.h"
#include "progression/ServerTimeData.h"
#include "progression/WalletDataRaw.h"
#include "progression/missions/MissionManagerDataRaw.h"

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zentu
{

// The player's whole record, the "playerData" member of the "getplayerdata" reply. Each part a data object keeps
// is a shared record, so the object takes that very part of the reply; a part the reply lacks is none.
struct DatabasePlayerData
{
    ENGINE_NAMED(DatabasePlayerData)

    std::int32_t age = 0; // not read by the game
    std::string playerId;
    std::string playerName;
    std::shared_ptr<EnergyDataRaw> energy;
    std::shared_ptr<PlayerLevelDataRaw> player;
    std::shared_ptr<WalletDataRaw> wallet;
    std::shared_ptr<CardsDataRaw> cards;
    std::shared_ptr<NanoBotsDataRaw> nanoBots;
    std::shared_ptr<HeroesDataRaw> heroes;
    std::shared_ptr<MissionManagerDataRaw> missions;
    std::shared_ptr<ServerTimeData> time;

    static void DeclareFields(engine::FieldTable<DatabasePlayerData>& fields);
};

} // namespace zentu
