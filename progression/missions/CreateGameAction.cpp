/*
 * Posts a mission start and, on success, loads the reply's energy record and clock into the two
 * objects given at construction. The load takes the place of what the device had worked out
 * itself, such as energy it spent before the request.
 */
#include "progression/missions/CreateGameAction.h"

#include "progression/EnergyData.h"
#include "progression/ServerTime.h"

#include "engine/base/Log.h"
#include "engine/serial/EnumNames.h"
#include "engine/serial/Records.h"

#include <utility>

namespace zentu
{

CreateGameAction::CreateGameAction(std::string missionId, EnergyData& energy, ServerTime& serverTime, bool isHard)
    : m_Energy(&energy)
    , m_ServerTime(&serverTime)
{
    AddField("missionId", std::move(missionId));
    AddField("isHard", FieldText(isHard));
}

void CreateGameAction::OnSuccess()
{
    // Read without a check, so OnSuccess needs the reply to be in place already.
    const CreateGameResult& result = *serverResult;
    ENGINE_LOG("#Plenk# DatabaseResult = ", engine::EnumToName(result.id).value_or(""),
               ", energyCost = ", result.energyCost, ", playerenergy",
               result.energy ? engine::WriteRecord(*result.energy) : std::string("null"),
               ", time = ", result.time ? result.time->time : 0);
    // Both records are replaced whole, as the server keeps them; a reply without one leaves it (logged).
    m_Energy->Load(result.energy);
    m_ServerTime->Load(result.time);
}

} // namespace zentu
