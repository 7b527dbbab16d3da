#pragma once

#include "progression/analytics/AnalyticsBase.h"

#include "gui/diagnostics/counters/FPSCounter.h"

#include "engine/async/Subscription.h"
#include "engine/object/Handle.h"

#include <string>
#include <vector>

namespace engine
{
class Time;
} // namespace engine

namespace zentu
{

class EventAggregator;
class FPSModule;
class SceneDestroyedEvent;
class SceneInitializedEvent;
class SceneLoadingStartedEvent;

// Reports each mission's loading time, its length and its frame rate as "mission_performance" when a game scene
// goes away. The frame rate is the first FPS counter the counters module runs, restarted at every scene
// initialisation; without one the three figures are -1.
class MissionPerformanceAnalytics final : public AnalyticsBase
{
public:
    // fpsModule may be null (no counters module in the scene): the figures are then -1.
    MissionPerformanceAnalytics(AnalyticsManager& manager, EventAggregator& eventAggregator, FPSModule* fpsModule,
                                const engine::Time& time);

    void OnSceneLoadingStarted(const SceneLoadingStartedEvent& loading);
    void SceneLoaded(const std::string& sceneName);
    void OnSceneDestroy(const SceneDestroyedEvent& destroyed);
    void ReportMission(float duration);

    // Null when the counters module runs no FPS counter (or it is gone).
    [[nodiscard]] FPSCounter* fpsCounter() const { return m_FPSCounter.Get(); }

private:
    [[nodiscard]] float RealSeconds() const;

    const engine::Time* m_Time;
    std::string m_SceneName;
    float m_StartMissionLoadingTime = 0.0f;
    float m_MissionLoadTime = 0.0f;
    engine::Handle<FPSCounter> m_FPSCounter;
    std::vector<engine::Subscription> m_Subscriptions;
};

} // namespace zentu
