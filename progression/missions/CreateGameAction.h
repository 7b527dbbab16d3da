#pragma once

#include "core/server/ServerAction.h"
#include "progression/EnergyDataRaw.h"
#include "progression/ServerTimeData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zentu
{

class EnergyData;
class ServerTime;

// The reply to "creategame": the account's whole energy record and the server's clock after the charge, and the
// charge itself, which only the log reads.
struct CreateGameResult : DatabaseResultObject
{
    ENGINE_NAMED(CreateGameResult)

    std::int32_t energyCost = 0;
    std::shared_ptr<EnergyDataRaw> energy;
    std::shared_ptr<ServerTimeData> time;

    static void DeclareFields(engine::FieldTable<CreateGameResult>& fields)
    {
        fields.AddBase<DatabaseResultObject>();
        fields.Add("energyCost", &CreateGameResult::energyCost);
        fields.Add("energy", &CreateGameResult::energy);
        fields.Add("time", &CreateGameResult::time);
    }
};

// "creategame": opens a mission on the server, which charges its energy. The reply's energy record and clock
// replace the device's whole.
class CreateGameAction final : public ServerAction<CreateGameResult>
{
    ENGINE_TYPE(CreateGameAction)

public:
    using CreateGameResult = zentu::CreateGameResult;

    // Posts "missionId" and "isHard". Both data objects outlive the action.
    CreateGameAction(std::string missionId, EnergyData& energy, ServerTime& serverTime, bool isHard);

    [[nodiscard]] std::string_view id() const override { return "creategame"; }
    void OnSuccess() override;

private:
    EnergyData* m_Energy;
    ServerTime* m_ServerTime;
};

} // namespace zentu
