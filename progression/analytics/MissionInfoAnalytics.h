#pragma once

#include "progression/analytics/AnalyticsBase.h"

#include "engine/async/Subscription.h"

#include <string>
#include <vector>

namespace zentu
{

class EnergyManager;
class EventAggregator;
class MissionEndEventData;
class MissionManager;
class PlayerManager;
class SceneInitializedEvent;
class SessionAnalytics;
class Wallet;

// Reports each mission's start ("mission_start", when the game scene is initialised with a leader in the squad)
// and end ("mission_end", from the mission runtime's end event), both under the battle id made at the game scene's
// initialisation, and the one-time milestones of the first ends of the first and third missions of world 1 in
// normal mode and the first in hard mode.
class MissionInfoAnalytics final : public AnalyticsBase
{
public:
    static constexpr const char* GameScene = "zentuGameScene";
    static constexpr const char* FirstMissionMilestone = "Finish_mission_1";
    static constexpr const char* FirstHardMissionMilestone = "Finish_mission_1_hard";
    static constexpr const char* ThirdMissionMilestone = "Finish_mission_3";

    MissionInfoAnalytics(AnalyticsManager& manager, SessionAnalytics& session, EventAggregator& eventAggregator,
                         Wallet& wallet, EnergyManager& energy, MissionManager& missionManager,
                         PlayerManager& playerManager);
    ~MissionInfoAnalytics() override;

    void OnMissionEndEvent(const MissionEndEventData& data);
    void OnSceneLoaded(const SceneInitializedEvent& initialized);

    // The battle id of the last game scene's initialisation; empty before the first.
    [[nodiscard]] const std::string& runId() const { return m_RunId; }

private:
    // The values every mission event starts with: the map cleared, then the time, session, player, battle and, when
    // a mission is chosen, mission ids.
    void UpdateParameters();
    // The milestone the current mission's end counts for, or null.
    [[nodiscard]] const char* Milestone() const;

    SessionAnalytics* m_Session;
    Wallet* m_Wallet;
    EnergyManager* m_Energy;
    MissionManager* m_MissionManager;
    PlayerManager* m_PlayerManager;
    std::string m_RunId;
    std::vector<engine::Subscription> m_Subscriptions;
};

} // namespace zentu
