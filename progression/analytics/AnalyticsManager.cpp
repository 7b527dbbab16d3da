/*
 * Carries events from the reporters to the outside services. A reporter fills its parameter map
 * and calls ReportEvent or ReportOnce; both end in ReportCustomEvent, which logs the event and
 * then tests the site mask for one destination after another. Construct must run before anything
 * is reported, because it stores the preferences and makes the reporters. A service that is not
 * bound stays the null object set in the header, so sends need no null checks. The loading-time
 * event skips this path and goes straight to engine analytics.
 */
#include "progression/analytics/AnalyticsManager.h"

#include "progression/analytics/CommonAnalytlytics.h"
#include "progression/analytics/MissionInfoAnalytics.h"
#include "progression/analytics/MissionPerformanceAnalytics.h"
#include "progression/analytics/ServerRequestsAnalytics.h"
#include "progression/analytics/SessionAnalytics.h"

#include "core/EventAggregator.h"
#include "core/PersistenceModule.h"
#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/platform/IPreferences.h"
#include "gui/diagnostics/counters/FPSModule.h"
#include "progression/EnergyManager.h"
#include "progression/PlayerManager.h"
#include "progression/Wallet.h"
#include "progression/missions/MissionManager.h"

#include <exception>
#include <string>
#include <type_traits>

namespace zentu
{

// The sites come from a virtual call, so a reporter can redirect its events by overriding
// useForSites. The default of 21 is 1 + 4 + 16, which here reaches engine analytics and the crash
// reports; 16 has no branch. The map is not cleared after the send.
void AnalyticsBase::ReportEvent()
{
    if (manager == nullptr)
    {
        ENGINE_LOG_ERROR("#ANALYTICS# The event ", eventName(), " has no analytics manager to go through");
        return;
    }
    manager->ReportCustomEvent(eventName(), &m_Parameters, useForSites());
}

bool AnalyticsBase::ReportOnce(const std::string& milestone, const engine::AnalyticsParameters* parameters)
{
    // The flag stays untouched here, so the milestone can still be sent once a manager is set.
    if (manager == nullptr)
        return false;
    engine::IPreferences& preferences = manager->Preferences();
    if (preferences.GetInt(milestone, 0) == 1)
        return false;
    // Sent before the flag is set: if the send throws, the flag stays unset and a later call tries
    // again. LightEvents is 10, or 2 + 8, so milestones go to attribution and the social network
    // only.
    manager->ReportCustomEvent(milestone, parameters, AnalyticSites::LightEvents);
    preferences.SetInt(milestone, 1);
    // A failed save does not change the result, since the event has gone out; a later run may then
    // send it again.
    if (!preferences.Save())
        ENGINE_LOG_ERROR("#ANALYTICS# The milestone ", milestone, " was sent, but its flag could not be saved");
    return true;
}

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &AnalyticsManager::Construct);
}

// The services passed as pointers may be null, while those passed as references are required.
void AnalyticsManager::Construct(FPSModule* fpsModule, PersistenceModule& persistence, Wallet& wallet,
                                 EnergyManager& energy, PlayerManager& playerManager, MissionManager& missionManager,
                                 engine::IPreferences& preferences,
                                 engine::IEngineAnalytics* engineAnalytics, engine::IAttribution* attribution,
                                 engine::ICrashReportEvents* crashReports, engine::ISocialSdk* social,
                                 engine::IClock* clock)
{
    // A null service leaves the member's default in place, the null object or, for the clock, the
    // system clock.
    if (engineAnalytics != nullptr)
        m_EngineAnalytics = engineAnalytics;
    if (attribution != nullptr)
        m_Attribution = attribution;
    if (crashReports != nullptr)
        m_CrashReports = crashReports;
    if (social != nullptr)
        m_Social = social;
    if (clock != nullptr)
        m_Clock = clock;
    m_Preferences = &preferences;

    // Each reporter subscribes as it is made, so this is also the order of their subscriptions.
    m_MissionAnalytics = std::make_unique<MissionPerformanceAnalytics>(*this, *m_EventAggregator, fpsModule,
                                                                       GetScene()->GetWorld().GetTime());
    // This reporter does not take the manager in its constructor, so the pointer is set right
    // after; without it, its reports would be dropped with an error.
    m_ServerRequestsAnalytics = std::make_unique<ServerRequestsAnalytics>(*m_EventAggregator);
    m_ServerRequestsAnalytics->manager = this;
    m_SessionAnalytics =
        std::make_unique<SessionAnalytics>(*this, persistence, wallet, energy, *m_EventAggregator, playerManager);
    // Must follow the session reporter, which it takes by reference. Members are destroyed in
    // reverse order of declaration, so this one is also gone before the session reporter is.
    m_MissionInfo = std::make_unique<MissionInfoAnalytics>(*this, *m_SessionAnalytics, *m_EventAggregator, wallet,
                                                           energy, missionManager, playerManager);
    m_Commons = std::make_unique<CommonAnalytlytics>(*this, playerManager, *m_EventAggregator);
}

// The text is gathered first and logged in one call, so the lines of an event stay together. A
// null map prints the name alone, while an empty one also prints a count of 0.
void AnalyticsManager::PrintEvent(std::string_view eventName, const engine::AnalyticsParameters* parameters)
{
    std::string text = engine::Concat("#ANALYTICS# Analytics event report: ", eventName, "\n");
    if (parameters != nullptr)
    {
        text += engine::Concat("parameters count ", parameters->size(), "\n");
        for (const auto& [key, value] : *parameters)
            text += engine::Concat(key, " = ", engine::AnalyticsValueText(value), "\n");
    }
    ENGINE_LOG(text);
}

void AnalyticsManager::ReportCustomEvent(std::string_view eventName, const engine::AnalyticsParameters* parameters,
                                         AnalyticSites sites)
{
    // Logged before any send, so the event is in the log even when the sites are None or a
    // destination fails.
    PrintEvent(eventName, parameters);

    // A site is served when its bit is set in the mask: 21 contains 1 and passes here, while 10
    // does not.
    if (HasSite(sites, AnalyticSites::EngineAnalytics))
    {
        try
        {
            const engine::AnalyticsStatus status = m_EngineAnalytics->SendCustomEvent(eventName, parameters);
            if (status != engine::AnalyticsStatus::Ok)
                ENGINE_LOG_WARNING("#ANALYTICS# Error sending analytics event ", eventName, " with status ",
                                   engine::ToString(status));
        }
        catch (const std::exception&)
        {
            // An exception is logged as NotInitialized and goes no further, so the destinations
            // below still get their turn.
            ENGINE_LOG_WARNING("#ANALYTICS# Error sending analytics event ", eventName, " with status ",
                               engine::ToString(engine::AnalyticsStatus::NotInitialized));
        }
    }

    if (HasSite(sites, AnalyticSites::Kochava))
    {
        engine::AttributionEvent event{std::string(eventName)};
        if (parameters != nullptr)
        {
            for (const auto& [key, value] : *parameters)
            {
                // The attribution event has a setter for each kind of value, so every entry is
                // sorted by its stored type.
                std::visit(
                    [&event, &key](const auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        // Bool needs its own branch ahead of the last one, where it would be cast
                        // to a number, true becoming 1. Every other type left, integer or
                        // floating, is sent as a double.
                        if constexpr (std::is_same_v<T, std::string>)
                            event.SetText(key, v);
                        else if constexpr (std::is_same_v<T, bool>)
                            event.SetBool(key, v);
                        else
                            event.SetNumber(key, static_cast<double>(v));
                    },
                    value);
            }
        }
        m_Attribution->Send(event);
    }

    if (HasSite(sites, AnalyticSites::Answer))
        m_CrashReports->LogCustomEvent(eventName, parameters);

    // The social network is also asked whether it is initialized; if not, the event is skipped
    // without a log line of its own.
    if (HasSite(sites, AnalyticSites::Facebook) && m_Social->IsInitialized())
        m_Social->LogAppEvent(eventName, std::nullopt, parameters);
}

void AnalyticsManager::OnStart()
{
    // The time is narrowed to float before it is stored as a parameter value. The map is local, so
    // its address is good only during the call.
    const engine::AnalyticsParameters parameters{
        {"loading_time", static_cast<float>(GetScene()->GetWorld().GetTime().RealtimeSinceStartup())}};
    try
    {
        (void)m_EngineAnalytics->SendCustomEvent("game_loading_time", &parameters);
    }
    catch (const std::exception&)
    {
        // Its status is ignored, and so is a service that is not running.
    }
}

void AnalyticsManager::OnApplicationPaused(bool paused)
{
    // A pause can arrive before injection has made the session reporter; it is then ignored.
    if (m_SessionAnalytics)
        m_SessionAnalytics->Paused(paused);
}

} // namespace zentu
