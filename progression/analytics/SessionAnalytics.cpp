/*
 * Keeps the install time and the session, and reports both through one parameter map that lives on
 * between events. The first player data for an id fills in "player_id", records the install if
 * needed, makes a session id and sends "session_start". From then on Paused sends an end at each
 * pause and a start at each resume. Until "player_id" is in the map, UpdateParameters refuses and
 * Paused sends nothing.
 */
#include "progression/analytics/SessionAnalytics.h"

#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/PlayerData.h"
#include "progression/PlayerManager.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/analytics/AnalyticsManager.h"

#include "core/EventAggregator.h"
#include "core/PersistenceModule.h"
#include "core/TypeExtensions.h"
#include "core/server/IGetDataServerAction.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <random>

namespace zentu
{

namespace
{

[[nodiscard]] std::int32_t RandomIdNumber()
{
    // Ids tell sessions apart; they need not be unpredictable, only unlikely to repeat between devices.
    static std::mt19937 generator{std::random_device{}()};
    // The upper bound keeps the number within the six digits FormatId pads to.
    return std::uniform_int_distribution<std::int32_t>(0, 999999)(generator);
}

} // namespace

SessionAnalytics::SessionAnalytics(AnalyticsManager& owner, PersistenceModule& persistence, Wallet& wallet,
                                   EnergyManager& energy, EventAggregator& eventAggregator,
                                   PlayerManager& playerManager)
    : m_Persistant(&persistence)
    , m_Wallet(&wallet)
    , m_Energy(&energy)
    , m_PlayerManager(&playerManager)
{
    manager = &owner;
    m_savedData = m_Persistant->Load<SessionAnalyticsData>();
    m_Parameters.Set("event_timestamp", std::int64_t{0});
    m_Subscription = eventAggregator.GetEvent<IGetDataServerAction>().Subscribe(
        [this](const IGetDataServerAction&) { OnGetPlayerDataEvent(); });
}

SessionAnalytics::~SessionAnalytics() = default;

SessionAnalytics::TimePoint SessionAnalytics::Now() const
{
    return std::chrono::floor<std::chrono::seconds>(manager->Clock().UtcNow());
}

// For example, 2024-03-05 01:02:03 UTC with 42 gives "20240305-03723-000042", as 1 * 3600 + 2 * 60
// + 3 = 3723.
std::string SessionAnalytics::FormatId(TimePoint utc, std::int32_t random)
{
    const auto day = std::chrono::floor<std::chrono::days>(utc);
    const std::chrono::year_month_day date{day};
    const auto secondOfDay = (utc - day).count();
    char text[64];
    std::snprintf(text, sizeof text, "%d%02u%02u-%05lld-%06d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(secondOfDay), static_cast<int>(random));
    return text;
}

std::int32_t SessionAnalytics::GetDaysSinceInstall() const
{
    // Full 24-hour spans are counted, not calendar dates: 86399 seconds after the install is still
    // day 0, and 172800 seconds is day 2.
    const std::int64_t seconds = TypeExtensions::ToTimestamp(Now()) - m_savedData.installTimestamp;
    return static_cast<std::int32_t>(seconds / (24 * 60 * 60));
}

void SessionAnalytics::OnGetPlayerDataEvent()
{
    const std::string playerId = m_PlayerManager->data().playerId();
    // Player data can arrive again during a run; the same player id must not start another
    // session.
    if (const auto* known = m_Parameters.Find("player_id");
        known != nullptr && std::get_if<std::string>(known) != nullptr && *std::get_if<std::string>(known) == playerId)
        return;
    manager->Attribution().SetIdentityLink({{"playerId", playerId}});
    m_Parameters.Set("player_id", playerId);
    // Must come before UpdateParameters, which works out the days since install: with the minimum
    // date still stored, that count would run to hundreds of thousands. The install event
    // therefore goes out before this session's id is made.
    CheckInstall();
    GenerateSessionId();
    m_SessionStart = Now();
    UpdateParameters();
    eventName("session_start");
    ReportEvent();
}

void SessionAnalytics::CheckInstall()
{
    // Any other stored value means the install was already recorded, so a second player id on the
    // device reports no new install.
    if (m_savedData.installTimestamp != SessionAnalyticsData::MinimumDate)
        return;
    const TimePoint now = Now();
    m_savedData.installTimestamp = TypeExtensions::ToTimestamp(now);
    m_Persistant->Save(m_savedData);
    m_Parameters.Set("event_timestamp", TypeExtensions::ToTimestamp(now));
    eventName("app_installed");
    ReportEvent();
}

std::string SessionAnalytics::NewId() const
{
    return FormatId(Now(), RandomIdNumber());
}

void SessionAnalytics::GenerateSessionId()
{
    m_SessionId = NewId();
    m_Parameters.Set("session_id", m_SessionId);
}

bool SessionAnalytics::UpdateParameters()
{
    if (!m_Parameters.Contains("player_id"))
        return false;
    m_Parameters.Set("event_timestamp", TypeExtensions::ToTimestamp(Now()));
    m_Parameters.Set("days_since_install", GetDaysSinceInstall());
    const EnergyData* energy = m_Energy->data();
    m_Parameters.Set("energy_left", energy != nullptr ? energy->energyNumber() : std::int32_t{0});
    const WalletData* wallet = m_Wallet->data();
    m_Parameters.Set("soft_currency_balance", wallet != nullptr ? wallet->softCurrency() : std::int32_t{0});
    // Only "session_end" carries a length; left in the map, it would go out with the next
    // "session_start" too.
    m_Parameters.Remove("session_length");
    return true;
}

void SessionAnalytics::Paused(bool paused)
{
    if (!UpdateParameters())
    {
        ENGINE_LOG_ERROR("#ANALYTICS# session analitics is on wrong state durign (un)pause");
        return;
    }
    const TimePoint now = Now();
    if (paused)
    {
        m_SuspendTime = now;
        // Counted from the session's start, which a short pause does not reset, so paused time is
        // included: start at 12:00, pause from 12:05 to 12:08 and pause again at 12:10 give 300,
        // then 600 seconds.
        m_Parameters.Set("session_length", static_cast<std::int32_t>((now - m_SessionStart).count()));
        eventName("session_end");
        ReportEvent();
        return;
    }
    // No pause seen since the player data: the session starts anew.
    if (!m_SuspendTime || *m_SuspendTime + SessionTimeout < now)
    {
        m_SessionStart = now;
        GenerateSessionId();
    }
    // Sent on a short pause's resume as well, then with the unchanged session id.
    eventName("session_start");
    ReportEvent();
}

} // namespace zentu
