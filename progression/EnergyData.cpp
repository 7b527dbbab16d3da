#include "progression/EnergyData.h"

#include "core/configurations/ConfigurationsModule.h"
#include "progression/Energy.h"
#include "progression/ServerTime.h"

#include "engine/base/Log.h"
#include "engine/serial/CompositeFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentu
{

namespace
{

constexpr std::string_view EnergyTableId = "Energy";
// Server times are held to this many seconds either side of 1970 (tens of millions of years), so that no sum of
// times and refill periods can overflow, whatever a record holds.
constexpr std::int64_t MaxSeconds = 1'000'000'000'000'000;

std::int64_t HeldSeconds(std::int64_t seconds)
{
    return std::clamp(seconds, -MaxSeconds, MaxSeconds);
}

} // namespace

EnergyData::EnergyData(ConfigurationsModule& configurationsModule, const ServerTime& serverTime)
    : m_Config(configurationsModule.GetConfig<Energy>(EnergyTableId))
    , m_ServerTime(&serverTime)
{
}

EnergyData::~EnergyData() = default;

EnergyData::Rules EnergyData::ReadRules() const
{
    Rules rules;
    const EnergyRow* max = m_Config ? m_Config->GetRow("Max") : nullptr;
    const EnergyRow* refill = m_Config ? m_Config->GetRow("RefillTime") : nullptr;
    const EnergyRow* coefficient = m_Config ? m_Config->GetRow("HardMissionEnergyCoef") : nullptr;
    if (max != nullptr)
        rules.max = max->Value();
    if (refill != nullptr && refill->Value() > 0)
        rules.refillSeconds = refill->Value();
    if (coefficient != nullptr)
        rules.hardModeMultiplier = coefficient->Value();

    // Read every frame: one warning per table replacement is enough.
    if (!m_Config)
    {
        if (!m_WarnedMissingTable)
            ENGINE_LOG_ERROR("#Energy# There is no \"Energy\" table: the stock holds 0 and nothing regenerates");
        m_WarnedMissingTable = true;
    }
    else if (m_WarnedRebuild != m_Config->RebuildCount() &&
             (max == nullptr || refill == nullptr || refill->Value() <= 0 || coefficient == nullptr))
    {
        m_WarnedRebuild = m_Config->RebuildCount();
        ENGINE_LOG_ERROR(
            "#Energy# The \"Energy\" table lacks ", max == nullptr ? "\"Max\" (the stock holds 0) " : "",
            refill == nullptr || refill->Value() <= 0 ? "a positive \"RefillTime\" (nothing regenerates) " : "",
            coefficient == nullptr ? "\"HardMissionEnergyCoef\" (hard missions cost the normal price)" : "");
    }
    return rules;
}

EnergyData::Reading EnergyData::Read() const
{
    const Rules rules = ReadRules();
    const EnergyDataRaw& record = *m_RawData;
    Reading reading;
    const std::int64_t next = HeldSeconds(record.next);
    if (rules.refillSeconds > 0)
    {
        const std::int64_t periodStart = next - rules.refillSeconds;
        reading.periods = (m_CurrentTimestamp() - periodStart) / rules.refillSeconds;
    }
    else if (record.next == -1)
    {
        // Nothing regenerates, but the server's word stands: -1 is a full stock.
        reading.periods = rules.max;
    }
    // In 64 bits: a full record's periods reach far past any stock, and the sum past the int range.
    const std::int64_t sum = static_cast<std::int64_t>(record.amount) + reading.periods;
    reading.energy = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, std::max(rules.max, 0)));
    if (reading.energy < rules.max && rules.refillSeconds > 0)
        reading.nextTimestamp = next - rules.refillSeconds + rules.refillSeconds * (reading.periods + 1);
    return reading;
}

std::int32_t EnergyData::energyNumber() const
{
    return Read().energy;
}

std::int32_t EnergyData::maxEnergyNumber() const
{
    return ReadRules().max;
}

std::int32_t EnergyData::refillSeconds() const
{
    return ReadRules().refillSeconds;
}

std::int32_t EnergyData::hardModeMultiplier() const
{
    return ReadRules().hardModeMultiplier;
}

std::int64_t EnergyData::m_CurrentTimestamp() const
{
    const double now = m_ServerTime->currentTimeStamp();
    if (!std::isfinite(now))
        return 0;
    return static_cast<std::int64_t>(
        std::trunc(std::clamp(now, -static_cast<double>(MaxSeconds), static_cast<double>(MaxSeconds))));
}

std::int64_t EnergyData::m_NextEnergyTimestamp() const
{
    return Read().nextTimestamp;
}

std::int64_t EnergyData::m_TimestampEnergy() const
{
    return Read().periods;
}

std::int32_t EnergyData::remainingTimeTillNextEnergy() const
{
    // Wraps as 32-bit arithmetic does (defined for unsigned, then taken back).
    const auto difference =
        static_cast<std::uint32_t>(m_NextEnergyTimestamp()) - static_cast<std::uint32_t>(m_CurrentTimestamp());
    return static_cast<std::int32_t>(difference);
}

void EnergyData::UpdateRawData()
{
    const Reading reading = Read();
    m_RawData->amount = reading.energy;
    // -1 would read as a full stock: without regeneration a stock below the maximum keeps a time of 0 instead.
    const bool full = reading.energy >= maxEnergyNumber();
    m_RawData->next = full ? -1 : (refillSeconds() > 0 ? reading.nextTimestamp : 0);
}

void EnergyData::AddEnergy(std::int32_t amount)
{
    const engine::FormatArg arguments[] = {static_cast<std::int64_t>(amount)};
    ENGINE_LOG(engine::TryFormatComposite("#Energy# Add energy {0}", arguments).text);
    const std::int32_t room = std::max(maxEnergyNumber() - energyNumber(), 0);
    const std::int32_t added = std::clamp(amount, 0, room);
    DebugLog();
    UpdateRawData();
    DebugLog();
    m_RawData->amount += added;
    DebugLog();
}

void EnergyData::SpendEnergy(std::int32_t cost)
{
    const engine::FormatArg arguments[] = {static_cast<std::int64_t>(cost)};
    ENGINE_LOG(engine::TryFormatComposite("#Energy# Spend energy {0}", arguments).text);
    DebugLog();
    UpdateRawData();
    DebugLog();
    const std::int64_t left = static_cast<std::int64_t>(m_RawData->amount) - cost;
    m_RawData->amount = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        left, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    // A full stock (next -1) reads full whatever it holds: once below the maximum it starts its refill now, or the
    // spend would not show until the server's next record.
    const Rules rules = ReadRules();
    if (m_RawData->next == -1 && m_RawData->amount < rules.max)
        m_RawData->next = rules.refillSeconds > 0 ? m_CurrentTimestamp() + rules.refillSeconds : 0;
    DebugLog();
}

void EnergyData::FireEnergyChanged()
{
    if (m_EnergyChanged.HasListeners())
        m_EnergyChanged.Invoke(energyNumber());
}

void EnergyData::DebugLog() const
{
    const Reading reading = Read();
    const std::int64_t now = m_CurrentTimestamp();
    const engine::FormatArg arguments[] = {static_cast<std::int64_t>(m_RawData->amount), m_RawData->next, now,
                                           reading.periods, static_cast<std::int64_t>(remainingTimeTillNextEnergy())};
    ENGINE_LOG(engine::TryFormatComposite("#Energy# Current amount: {0} next energy timestamp: {1} current timestamp: "
                                          "{2} timestamp energy: {3} remaining time till next energy: {4}",
                                          arguments)
                   .text);
}

void EnergyData::OnLoaded()
{
    DataAccessObject::OnLoaded();
    ENGINE_LOG("#Energy# Loaded");
    DebugLog();
}

} // namespace zentu
