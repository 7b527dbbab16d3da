/*
 * Builds the "mission_start" and "mission_end" events from the current mission, the squad, the
 * wallet and the energy. The game scene's initialisation makes a new battle id and the mission's
 * end reuses it, which is what ties the two events together. Both handlers begin with
 * UpdateParameters, which empties the shared map and writes the common ids, then add their own
 * values and send. After the end event, Milestone decides whether the mission also counts for a
 * one-time report.
 */
#include "progression/analytics/MissionInfoAnalytics.h"

#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/Hero.h"
#include "progression/PlayerData.h"
#include "progression/PlayerManager.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/analytics/AnalyticsManager.h"
#include "progression/analytics/SessionAnalytics.h"
#include "progression/missions/Mission.h"
#include "progression/missions/MissionManager.h"
#include "progression/missions/MissionType.h"

#include "core/EventAggregator.h"
#include "core/MissionEndEventData.h"
#include "core/SceneEvents.h"
#include "core/TypeExtensions.h"

#include "engine/base/Log.h"
#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

namespace
{

[[nodiscard]] std::string_view DifficultyName(Mission::Difficulty difficulty)
{
    // A difficulty other than Hard is reported as "Normal".
    return difficulty == Mission::Difficulty::Hard ? "Hard" : "Normal";
}

} // namespace

MissionInfoAnalytics::MissionInfoAnalytics(AnalyticsManager& owner, SessionAnalytics& session,
                                           EventAggregator& eventAggregator, Wallet& wallet, EnergyManager& energy,
                                           MissionManager& missionManager, PlayerManager& playerManager)
    : m_Session(&session)
    , m_Wallet(&wallet)
    , m_Energy(&energy)
    , m_MissionManager(&missionManager)
    , m_PlayerManager(&playerManager)
{
    manager = &owner;
    m_Subscriptions.push_back(eventAggregator.GetEvent<MissionEndEventData>().Subscribe(
        [this](const MissionEndEventData& data) { OnMissionEndEvent(data); }));
    m_Subscriptions.push_back(eventAggregator.GetEvent<SceneInitializedEvent>().Subscribe(
        [this](const SceneInitializedEvent& initialized) { OnSceneLoaded(initialized); }));
}

MissionInfoAnalytics::~MissionInfoAnalytics() = default;

void MissionInfoAnalytics::UpdateParameters()
{
    // The map is shared by both events, so without this the squad, team power and balances of
    // "mission_start" would go out again with "mission_end".
    m_Parameters.Clear();
    m_Parameters.Set("event_timestamp", TypeExtensions::ToTimestamp(manager->Clock().UtcNow()));
    m_Parameters.Set("session_id", m_Session->GetSessionId());
    m_Parameters.Set("player_id", m_PlayerManager->data().playerId());
    m_Parameters.Set("battle_id", m_RunId);
    if (const Mission* mission = m_MissionManager->currentMission.get())
    {
        // A mission type without a registered name is reported as "MovingForward".
        const std::string_view kind = engine::EnumToName(mission->missionType()).value_or("MovingForward");
        // For example, world 1, district 2, mission 3 on Hard with the type name "MovingForward"
        // gives "Hard-1-2-3-MovingForward".
        m_Parameters.Set("mission_id",
                         engine::Concat(DifficultyName(m_MissionManager->difficulty()), "-", mission->worldNumber(),
                                        "-", mission->districtNumber(), "-", mission->missionNumber(), "-", kind));
    }
}

void MissionInfoAnalytics::OnSceneLoaded(const SceneInitializedEvent& initialized)
{
    // The name must match in full; other scenes neither change the battle id nor send anything.
    if (initialized.sceneName != GameScene)
        return;
    // The id has to be renewed before UpdateParameters, which copies it into "battle_id"; the
    // other way round the start would carry the previous battle's id.
    m_RunId = m_Session->NewId();
    UpdateParameters();
    m_Parameters.Set("days_since_install", m_Session->GetDaysSinceInstall());
    const EnergyData* energy = m_Energy->data();
    // Energy or wallet data that is not there is reported as 0, so the key is present either way.
    m_Parameters.Set("energy_left", energy != nullptr ? energy->energyNumber() : std::int32_t{0});
    const WalletData* wallet = m_Wallet->data();
    m_Parameters.Set("soft_currency_balance", wallet != nullptr ? wallet->softCurrency() : std::int32_t{0});

    Hero* leader = m_MissionManager->missionLeader;
    // Without a leader no start is sent, but the new battle id stays and a later mission end will
    // use it.
    if (leader == nullptr)
        return;
    std::string squad = leader->heroId();
    std::int32_t teamPower = leader->power();
    // Empty wingman slots add neither a separator nor power: leader "a" with power 100, first
    // wingman empty and second "b" with 50 give the squad "a;b" and team power 150.
    for (Hero* wingman : {m_MissionManager->missionWingman1, m_MissionManager->missionWingman2})
    {
        if (wingman == nullptr)
            continue;
        squad += ";" + wingman->heroId();
        teamPower += wingman->power();
    }
    m_Parameters.Set("squad", squad);
    m_Parameters.Set("team_power", teamPower);
    eventName("mission_start");
    ReportEvent();
}

void MissionInfoAnalytics::OnMissionEndEvent(const MissionEndEventData& data)
{
    UpdateParameters();
    m_Parameters.Set("hp_left", data.hp);
    m_Parameters.Set("abilities_used", data.abilityes);
    m_Parameters.Set("autoplay_on_time", data.autoplayDuration);
    m_Parameters.Set("finished", data.win);
    m_Parameters.Set("mission_length", data.duration);
    eventName("mission_end");
    ReportEvent();

    if (const char* milestone = Milestone())
        ReportOnce(milestone, nullptr);
}

const char* MissionInfoAnalytics::Milestone() const
{
    // Only world 1, district 1 has milestones. Mission 1 gives a different one for each
    // difficulty; mission 3 gives one on normal and null on hard.
    const Mission* mission = m_MissionManager->currentMission.get();
    if (mission == nullptr || mission->worldNumber() != 1 || mission->districtNumber() != 1)
        return nullptr;
    const bool hard = m_MissionManager->difficulty() == Mission::Difficulty::Hard;
    if (mission->missionNumber() == 1)
        return hard ? FirstHardMissionMilestone : FirstMissionMilestone;
    if (mission->missionNumber() == 3 && !hard)
        return ThirdMissionMilestone;
    return nullptr;
}

} // namespace zentu
