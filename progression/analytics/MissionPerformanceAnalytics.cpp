/*
 * Times a mission from its loading start to the destruction of its scene and sends the result with
 * the frame rate figures. Three scene events drive it in order: loading started stores the start
 * time, initialised turns that into the load time and activates the FPS counter, and destroyed
 * works out the duration and reports. The times are kept in members between these events, so each
 * step relies on what the one before it stored.
 */
#include "progression/analytics/MissionPerformanceAnalytics.h"

#include "core/EventAggregator.h"
#include "core/SceneEvents.h"
#include "gui/diagnostics/counters/FPSModule.h"

#include "engine/time/Time.h"

#include <cstdint>

namespace zentu
{

namespace
{

// Game scenes are those whose name holds this.
constexpr std::string_view GameScene = "GameScene";

} // namespace

MissionPerformanceAnalytics::MissionPerformanceAnalytics(AnalyticsManager& owner, EventAggregator& eventAggregator,
                                                         FPSModule* fpsModule, const engine::Time& time)
    : m_Time(&time)
{
    manager = &owner;
    eventName("mission_performance");
    // A starting value, so that a scene initialised without a loading event before it is measured
    // from this object's construction and not from zero.
    m_StartMissionLoadingTime = RealSeconds();
    if (fpsModule != nullptr)
    {
        for (BaseCounter* counter : fpsModule->activeCounters())
        {
            // The module's counters are of mixed kinds; the cast picks out the first FPS counter
            // and passes over the rest.
            if (auto* fps = dynamic_cast<FPSCounter*>(counter))
            {
                // A handle and not a raw pointer, because the counter can go away before this
                // object does; every use asks Get() and checks for null.
                m_FPSCounter = engine::Handle<FPSCounter>(*fps);
                break;
            }
        }
    }
    // The keys are added once with placeholder values, and ReportMission overwrites all six before
    // each send.
    m_Parameters.Add("mission", std::string("Unknown"));
    m_Parameters.Add("mission_loading_time", 0.0f);
    m_Parameters.Add("mission_duration", 0.0f);
    m_Parameters.Add("fps_avg", std::int32_t{-1});
    m_Parameters.Add("fps_min", std::int32_t{-1});
    m_Parameters.Add("fps_max", std::int32_t{-1});

    m_Subscriptions.push_back(eventAggregator.GetEvent<SceneLoadingStartedEvent>().Subscribe(
        [this](const SceneLoadingStartedEvent& loading) { OnSceneLoadingStarted(loading); }));
    m_Subscriptions.push_back(eventAggregator.GetEvent<SceneInitializedEvent>().Subscribe(
        [this](const SceneInitializedEvent& initialized) { SceneLoaded(initialized.sceneName); }));
    m_Subscriptions.push_back(eventAggregator.GetEvent<SceneDestroyedEvent>().Subscribe(
        [this](const SceneDestroyedEvent& destroyed) { OnSceneDestroy(destroyed); }));
}

float MissionPerformanceAnalytics::RealSeconds() const
{
    return static_cast<float>(m_Time->RealtimeSinceStartup());
}

void MissionPerformanceAnalytics::OnSceneLoadingStarted(const SceneLoadingStartedEvent& loading)
{
    // The name only has to contain the text, so "zentuGameScene" matches. Loading another scene
    // leaves the start time alone.
    if (loading.sceneName.find(GameScene) != std::string::npos)
        m_StartMissionLoadingTime = RealSeconds();
}

void MissionPerformanceAnalytics::SceneLoaded(const std::string& sceneName)
{
    m_SceneName = sceneName;
    m_MissionLoadTime = RealSeconds() - m_StartMissionLoadingTime;
    if (FPSCounter* counter = m_FPSCounter.Get())
        counter->SetActive(true);
}

void MissionPerformanceAnalytics::OnSceneDestroy(const SceneDestroyedEvent& destroyed)
{
    if (destroyed.sceneName.find(GameScene) == std::string::npos)
        return;
    // What remains after loading is the mission's length: loading started at 100 s, a load time of
    // 4 s and destruction at 164 s give 164 - 100 - 4 = 60 s.
    ReportMission(RealSeconds() - m_StartMissionLoadingTime - m_MissionLoadTime);
}

void MissionPerformanceAnalytics::ReportMission(float duration)
{
    // Fetched once, so the three figures come from the same counter or are all -1.
    const FPSCounter* counter = m_FPSCounter.Get();
    m_Parameters.Set("mission", m_SceneName);
    m_Parameters.Set("mission_loading_time", m_MissionLoadTime);
    m_Parameters.Set("mission_duration", duration);
    m_Parameters.Set("fps_avg", std::int32_t{counter != nullptr ? counter->averageFPS() : -1});
    m_Parameters.Set("fps_min", std::int32_t{counter != nullptr ? counter->minimumFPS() : -1});
    m_Parameters.Set("fps_max", std::int32_t{counter != nullptr ? counter->maximumFPS() : -1});
    ReportEvent();
}

} // namespace zentu
