#pragma once

#include "core/GameManager.h"
#include "progression/analytics/AnalyticsBase.h"

#include "engine/base/TypeInfo.h"
#include "engine/services/AnalyticsDestinations.h"
#include "engine/time/Clock.h"

#include <memory>
#include <string_view>

namespace engine
{
class IPreferences;
class Injector;
} // namespace engine

namespace zentu
{

class CommonAnalytlytics;
class EnergyManager;
class FPSModule;
class MissionInfoAnalytics;
class MissionManager;
class MissionPerformanceAnalytics;
class PersistenceModule;
class PlayerManager;
class ServerRequestsAnalytics;
class SessionAnalytics;
class Wallet;

// Every analytics event of the game goes through here: the manager owns the reporters, which listen on the event
// hub and fill their events, and it writes each event to the log and then hands it to the outside destinations its
// sites select. Destinations that are not bound take nothing. Main thread only.
class AnalyticsManager final : public GameManager
{
    ENGINE_TYPE(AnalyticsManager)

public:
    using AnalyticSites = zentu::AnalyticSites;

    AnalyticsManager();
    ~AnalyticsManager() override;

    void InjectDependencies(engine::Injector& injector) override;

    // The one send: logs the event, then serves each destination the sites name, in the order engine analytics,
    // attribution, crash reports, social network. A failing destination is logged; the others are still served.
    void ReportCustomEvent(std::string_view eventName, const engine::AnalyticsParameters* parameters,
                           AnalyticSites sites);
    // Writes the event to the log as one information line.
    static void PrintEvent(std::string_view eventName, const engine::AnalyticsParameters* parameters);

    // UTC now, from the injected clock (the system's when none is bound).
    [[nodiscard]] engine::IClock& Clock() const { return *m_Clock; }
    [[nodiscard]] engine::IPreferences& Preferences() const { return *m_Preferences; }
    [[nodiscard]] engine::IAttribution& Attribution() const { return *m_Attribution; }

    // Null before the manager was injected.
    [[nodiscard]] MissionPerformanceAnalytics* missionAnalytics() const { return m_MissionAnalytics.get(); }
    [[nodiscard]] SessionAnalytics* sessionAnalytics() const { return m_SessionAnalytics.get(); }
    [[nodiscard]] MissionInfoAnalytics* missionInfo() const { return m_MissionInfo.get(); }
    [[nodiscard]] ServerRequestsAnalytics* serverRequestsAnalytics() const { return m_ServerRequestsAnalytics.get(); }
    [[nodiscard]] CommonAnalytlytics* commons() const { return m_Commons.get(); }

protected:
    // Sends "game_loading_time" straight to the engine's analytics service.
    void OnStart() override;
    void OnApplicationPaused(bool paused) override;

private:
    void Construct(FPSModule* fpsModule, PersistenceModule& persistence, Wallet& wallet, EnergyManager& energy,
                   PlayerManager& playerManager, MissionManager& missionManager, engine::IPreferences& preferences,
                   engine::IEngineAnalytics* engineAnalytics, engine::IAttribution* attribution,
                   engine::ICrashReportEvents* crashReports, engine::ISocialSdk* social, engine::IClock* clock);

    engine::NullAnalytics m_Null;
    engine::SystemClock m_SystemClock;
    engine::IEngineAnalytics* m_EngineAnalytics = &m_Null;
    engine::IAttribution* m_Attribution = &m_Null;
    engine::ICrashReportEvents* m_CrashReports = &m_Null;
    engine::ISocialSdk* m_Social = &m_Null;
    engine::IClock* m_Clock = &m_SystemClock;
    engine::IPreferences* m_Preferences = nullptr;

    std::unique_ptr<MissionPerformanceAnalytics> m_MissionAnalytics;
    std::unique_ptr<ServerRequestsAnalytics> m_ServerRequestsAnalytics;
    std::unique_ptr<SessionAnalytics> m_SessionAnalytics;
    std::unique_ptr<MissionInfoAnalytics> m_MissionInfo;
    std::unique_ptr<CommonAnalytlytics> m_Commons;
};

} // namespace zentu
