#pragma once

#include "progression/analytics/AnalyticsBase.h"

#include "engine/async/Subscription.h"
#include "engine/base/TypeInfo.h"
#include "engine/serial/FieldTable.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace engine
{
class IRandom;
}

namespace zentu
{

class EnergyManager;
class EventAggregator;
class PersistenceModule;
class PlayerManager;
class Wallet;

// Reports the install ("app_installed", once per device) and the sessions ("session_start", "session_end"). A
// session begins at the first player data for a player id and at a resume after a pause of more than ten minutes.
class SessionAnalytics final : public AnalyticsBase
{
public:
    using TimePoint = std::chrono::sys_seconds;

    // The one stored analytics record, kept under its name.
    struct SessionAnalyticsData
    {
        ENGINE_NAMED(SessionAnalyticsData)

        // The minimum date, 0001-01-01T00:00:00Z in Unix seconds: no install time recorded yet.
        static constexpr std::int64_t MinimumDate = -62135596800;

        std::int64_t installTimestamp = MinimumDate; // UTC, Unix seconds

        static void DeclareFields(engine::FieldTable<SessionAnalyticsData>& fields)
        {
            fields.Add("installTimestamp", &SessionAnalyticsData::installTimestamp);
        }
    };
    // A pause longer than this ends the session at the resume.
    static constexpr std::chrono::minutes SessionTimeout{10};

    SessionAnalytics(AnalyticsManager& manager, PersistenceModule& persistence, Wallet& wallet, EnergyManager& energy,
                     EventAggregator& eventAggregator, PlayerManager& playerManager);
    ~SessionAnalytics() override;

    // true on a pause, false on a resume.
    void Paused(bool paused);
    [[nodiscard]] const std::string& GetSessionId() const { return m_SessionId; }
    // Whole days from the stored install time to now, truncated toward zero.
    [[nodiscard]] std::int32_t GetDaysSinceInstall() const;

    // "{year}{month:00}{day:00}-{second of the day:00000}-{random:000000}" of one UTC reading; also the battle id.
    [[nodiscard]] static std::string FormatId(TimePoint utc, std::int32_t random);
    // A new id of that format for now, with a new random number.
    [[nodiscard]] std::string NewId() const;

private:
    void OnGetPlayerDataEvent();
    void CheckInstall();
    void GenerateSessionId();
    bool UpdateParameters();
    [[nodiscard]] TimePoint Now() const;

    PersistenceModule* m_Persistant;
    Wallet* m_Wallet;
    EnergyManager* m_Energy;
    PlayerManager* m_PlayerManager;
    SessionAnalyticsData m_savedData;
    TimePoint m_SessionStart{};
    std::optional<TimePoint> m_SuspendTime; // none until the first pause after the player data
    std::string m_SessionId;
    engine::Subscription m_Subscription;
};

} // namespace zentu
