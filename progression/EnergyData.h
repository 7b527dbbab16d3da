#pragma once

#include "core/DataAccessObject.h"
#include "progression/EnergyDataRaw.h"

#include "engine/async/Signal.h"

#include <cstdint>
#include <memory>

namespace zentu
{

class ConfigurationsModule;
class Energy;
class ServerTime;

// The player's energy, owned by the energy manager. The record is what the server said (units counted and the time
// of the next unit); the current energy is computed from it, the server clock and the "Energy" table on every read,
// so it regenerates with the clock alone. Spending and granting fold the regenerated units into the record first.
//
// A table without "Max" reads a stock of 0, one without a positive "RefillTime" regenerates nothing and one without
// "HardMissionEnergyCoef" reads a factor of 1; each is logged once per replacement of the table's rows.
class EnergyData final : public DataAccessObject<EnergyData, EnergyDataRaw>
{
    ENGINE_NAMED(EnergyData)

public:
    // Both outlive the object; the table is taken now, and later replacements of its rows are seen through it.
    EnergyData(ConfigurationsModule& configurationsModule, const ServerTime& serverTime);
    ~EnergyData() override;

    // Adds up to the room left below the maximum; a negative amount adds nothing.
    void AddEnergy(std::int32_t amount);
    // Takes the cost whatever the energy (callers check CanEnterMission first); a negative amount reads as 0.
    void SpendEnergy(std::int32_t cost);
    // Folds the units regenerated so far into the record: it then reads the same energy as before.
    void UpdateRawData();
    // Raises EnergyChanged with the current energy.
    void FireEnergyChanged();
    void DebugLog() const;

    [[nodiscard]] std::int32_t energyNumber() const;
    [[nodiscard]] std::int32_t maxEnergyNumber() const;
    [[nodiscard]] std::int32_t refillSeconds() const;
    [[nodiscard]] std::int32_t hardModeMultiplier() const;
    [[nodiscard]] bool isFull() const { return energyNumber() >= maxEnergyNumber(); }
    [[nodiscard]] bool CanEnterMission(std::int32_t requiredEnergy) const { return energyNumber() >= requiredEnergy; }
    // The current server second (the clock cut toward zero).
    [[nodiscard]] std::int64_t m_CurrentTimestamp() const;
    // The server second at which the next unit arrives; -1 when the stock is full or nothing regenerates.
    [[nodiscard]] std::int64_t m_NextEnergyTimestamp() const;
    // Whole refill periods from the start of the record's period to now.
    [[nodiscard]] std::int64_t m_TimestampEnergy() const;
    // Seconds to the next unit, in 32-bit arithmetic as the record's readers always had it; nothing reads it.
    [[nodiscard]] std::int32_t remainingTimeTillNextEnergy() const;

    // The current energy, when it changed (raised by the energy manager's per-frame check).
    [[nodiscard]] engine::Signal<std::int32_t>& EnergyChanged() { return m_EnergyChanged; }

protected:
    void OnLoaded() override;

private:
    struct Rules
    {
        std::int32_t max = 0;
        std::int32_t refillSeconds = 0; // 0: nothing regenerates
        std::int32_t hardModeMultiplier = 1;
    };
    struct Reading
    {
        std::int32_t energy = 0;
        std::int64_t periods = 0; // m_TimestampEnergy
        std::int64_t nextTimestamp = -1;
    };

    [[nodiscard]] Rules ReadRules() const;
    [[nodiscard]] Reading Read() const;

    engine::Signal<std::int32_t> m_EnergyChanged{"An EnergyChanged handler failed"};
    std::shared_ptr<Energy> m_Config; // none when the content has no table
    const ServerTime* m_ServerTime;
    mutable std::uint64_t m_WarnedRebuild = 0; // the table's RebuildCount last warned about; 0: none yet
    mutable bool m_WarnedMissingTable = false;
};

} // namespace zentu
