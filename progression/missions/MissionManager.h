#pragma once

#include "core/GameManager.h"
#include "progression/WeaponType.h"
#include "progression/missions/IMissionProgress.h"
#include "progression/missions/Mission.h"
#include "progression/rewards/GameReward.h"

#include "engine/async/Signal.h"
#include "engine/async/Subscription.h"
#include "engine/async/Task.h"
#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class Injector;
}

namespace zentu
{

class ConfigurationsModule;
class EndGameAction;
class EnergyManager;
class GameRewardParsing;
class Hero;
class HeroManager;
class MissionManagerData;
class MissionsConfig;
class PlayerManager;
class RewardSets;
class SceneLoader;
class ServerModule;

// The owner of the mission meta-game, a scene manager of the core scene for the whole run: the missions of the
// mission table with the player's stars, the chosen difficulty and squad, the mission being played and the rewards
// of the last one. It starts a mission with the server ("creategame") and switches to the game scene, ends it with
// the server ("endgame"), writing the stars of a win and queueing hard-mode notices, and switches back to the menu.
//
// A mission's start is told on the hub by MissionLoadingStarted, its end by the finished EndGameAction the server
// module publishes there; the finished CreateGameAction comes before the switch to the game scene.
class MissionManager final : public GameManager, public IMissionProgress
{
    ENGINE_TYPE(MissionManager)

public:
    MissionManager();
    ~MissionManager() override;

    // District numbers whose hard mode has just opened, oldest first; the mission screen takes them one by one.
    std::vector<std::int32_t> hardModeDistrictsOpened;
    // The squad of the current mission; a wingman may be null. Heroes live as long as the hero manager.
    Hero* missionLeader = nullptr;
    Hero* missionWingman1 = nullptr;
    Hero* missionWingman2 = nullptr;
    // The mission chosen to play, or being played; null until the first start. Kept alive across rebuilds of the
    // mission list, so a mission under way is still the one that started.
    std::shared_ptr<Mission> currentMission;
    // Whether the current mission had normal stars when it was last started.
    bool wasMissionFinishedAtMissionStart = false;
    // The success flag of the last "endgame".
    bool lastMissionWon = false;

    void InjectDependencies(engine::Injector& injector) override;
    // Builds the missions from the tables as they are and has the account manager fill the progress record.
    [[nodiscard]] engine::Task<void> Init() override;

    // Missions and district lists anew from the tables' current rows, then the next missions.
    void UpdateConfigurations();
    // The next mission to play in each difficulty (the last open one without stars) and the table's last one.
    void UpdateActualMission();
    // Stores the difficulty and raises DifficultyChanged, also when it did not change.
    void SetDifficulty(Mission::Difficulty newDifficulty);
    // Writing the difficulty directly raises nothing.
    void SetDifficultyQuietly(Mission::Difficulty newDifficulty) { m_Difficulty = newDifficulty; }
    // The squad the hero manager picks for the classes, its heroes' items built; a shorter pick leaves the rest of
    // the squad as it was, and no pick leaves it all.
    void SetAutoHeroes(WeaponType leaderType, std::int32_t wingmanType);
    // Starts the current mission with the current squad and difficulty: the loading overlay, the energy spent on
    // the device, "creategame", then once its reply is applied the switch from the menu to the game and the
    // mission's level. Returns at once; while the server cannot be reached everything after the request waits.
    void StartCurrentMission();
    void LoadMission(std::shared_ptr<Mission> mission, Hero* leader, Hero* wingman1, Hero* wingman2);
    void ReplayMission();
    // The first start's mission: the table's first, its squad picked by its classes, without the dialog's checks.
    void StartFirstMission();
    // Once per mission, at its end (success for a win only): a win's stars and hard-mode notice, then "endgame".
    // The task completes as soon as the request is handed over, before its reply.
    engine::Task<void> SendGameEndToServer(bool success);
    // From the mission back to the menu: the level scene and the game scene go, the menu scene comes. Returns at
    // once.
    void DestroysGameSceneAndLoadsMenuScene();
    // Raises UpdateMissionScreenHardLockGui when it has listeners.
    void UpdateMissionScreenHardLock();
    // Claims every reward of the last mission on the device, sorted for the screen first, once per "endgame": a
    // second call (another path of the after-mission screen) claims nothing. False, and nothing claimed, when the
    // rewards were claimed already or the "endgame" reply has not been applied yet.
    bool ClaimLastMissionRewards();

    [[nodiscard]] Mission* GetMission(std::int32_t missionId) const override;
    [[nodiscard]] const MissionList* GetDistrictMissions(std::string_view districtKey) const override;
    [[nodiscard]] const MissionList* GetDistrictMissions(std::int32_t worldNumber, std::int32_t districtNumber) const;
    // The lowest and highest district number of the world, each less 1; both -1 when the world has no district.
    void GetDistrictMinAndMaxIndex(std::int32_t worldNumber, std::int32_t& minIndex, std::int32_t& maxIndex) const;
    [[nodiscard]] Mission::Difficulty difficulty() const override { return m_Difficulty; }
    // Valid from Init.
    [[nodiscard]] const MissionManagerData& data() const override;
    [[nodiscard]] MissionManagerData& data();
    [[nodiscard]] const MissionList& missions() const { return m_Missions; }
    // The rewards of the last finished mission: a new empty list at each "creategame", filled by the "endgame"
    // reply. Never null.
    [[nodiscard]] const std::shared_ptr<GameRewardList>& lastMissionRewards() const { return m_LastMissionRewards; }
    [[nodiscard]] Mission* cachedNormalCurrentMission() const { return m_CachedNormalCurrentMission; }
    [[nodiscard]] Mission* cachedHardCurrentMission() const { return m_CachedHardCurrentMission; }
    [[nodiscard]] Mission* cacheEndMission() const { return m_CacheEndMission; }
    // Always false: nothing in the game turns the debug mode on.
    [[nodiscard]] bool debugOn() const { return false; }
    void SetDebugOn(bool value);

    [[nodiscard]] engine::Signal<Mission::Difficulty>& DifficultyChanged() { return m_DifficultyChanged; }
    [[nodiscard]] engine::Signal<>& UpdateMissionScreenHardLockGui() { return m_UpdateMissionScreenHardLockGui; }
    [[nodiscard]] engine::Signal<>& DebugChanged() { return m_DebugChanged; }

private:
    void Construct(SceneLoader& sceneLoader, ServerModule& serverModule, GameRewardParsing& rewardParsing,
                   EnergyManager& energyManager, ConfigurationsModule& configurationsModule,
                   HeroManager& heroManager, PlayerManager& playerManager);

    void OnDataChange();
    engine::Task<void> SendCreateGame(std::shared_ptr<Mission> mission, bool isHard);
    engine::Task<void> AwaitEndGame(engine::Task<void> request, std::shared_ptr<EndGameAction> action);

    SceneLoader* m_SceneLoader = nullptr; // lives on the project object for the whole run
    ServerModule* m_ServerModule = nullptr; // modules live for the whole run
    GameRewardParsing* m_RewardParsing = nullptr; // managers of the same scene
    EnergyManager* m_EnergyManager = nullptr;
    HeroManager* m_HeroManager = nullptr;
    PlayerManager* m_PlayerManager = nullptr;
    std::shared_ptr<MissionsConfig> m_MissionsConfig; // none when the content has no table (logged)
    std::shared_ptr<RewardSets> m_RewardSets;

    std::unique_ptr<MissionManagerData> m_Data; // never null; Init makes a new one
    MissionList m_Missions;
    std::map<std::string, MissionList, std::less<>> m_DistrictMissions;
    Mission* m_CachedNormalCurrentMission = nullptr; // entries of m_Missions
    Mission* m_CachedHardCurrentMission = nullptr;
    Mission* m_CacheEndMission = nullptr;
    Mission::Difficulty m_Difficulty = Mission::Difficulty::Normal;
    std::shared_ptr<GameRewardList> m_LastMissionRewards = std::make_shared<GameRewardList>();
    bool m_LastMissionRewardsArrived = false; // the "endgame" reply filled the current list
    bool m_LastMissionRewardsClaimed = false;
    bool m_DebugOn = false;

    engine::Signal<Mission::Difficulty> m_DifficultyChanged{"A DifficultyChanged handler failed"};
    engine::Signal<> m_UpdateMissionScreenHardLockGui{"An UpdateMissionScreenHardLockGui handler failed"};
    engine::Signal<> m_DebugChanged{"A DebugChanged handler failed"};
    engine::Subscription m_DataLoaded;
    engine::Task<void> m_Starting; // the last start's request and scene switch; invalid before the first
    std::vector<engine::Task<void>> m_Ending; // each "endgame" until its reply
};

} // namespace zentu
