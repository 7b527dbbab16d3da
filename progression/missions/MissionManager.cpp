/*
 * Builds the missions from the table, keeps the chosen mission, heroes and difficulty, and takes a
 * mission from its start to its claimed rewards. A start spends energy, makes a fresh reward list
 * and posts the creation, after which the scenes switch. An end stores the stars of a win and
 * posts the result, and its completion marks the rewards as arrived; a claim then works once. The
 * current mission, the difficulty and the reward list are shared by these steps, so a start has to
 * come before an end, and the end's reply before a claim.
 */
#include "progression/missions/MissionManager.h"

#include "core/EventAggregator.h"
#include "core/MissionLoadingStarted.h"
#include "core/SceneLoader.h"
#include "core/Scenes.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/server/ServerModule.h"
#include "core/server/ServerRequest.h"
#include "progression/DatabasePlayerData.h"
#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/MissionsConfig.h"
#include "progression/PlayerManager.h"
#include "progression/RewardSets.h"
#include "progression/missions/CreateGameAction.h"
#include "progression/missions/EndGameAction.h"
#include "progression/missions/MissionManagerData.h"
#include "progression/rewards/GameRewardParsing.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/serial/EnumNames.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

namespace zentu
{

namespace
{

constexpr const char* Tag = "#MissionManager# ";

// Has to give the same text as the key a Mission builds for itself, "1-2" for world 1 and district
// 2, or lookups by number find nothing.
std::string DistrictKey(std::int32_t worldNumber, std::int32_t districtNumber)
{
    return std::to_string(worldNumber) + "-" + std::to_string(districtNumber);
}

// For the log: no reply gives "none", and an id the enum has no name for gives its number.
template <typename TResult>
std::string ResultName(const std::shared_ptr<TResult>& result)
{
    if (result == nullptr)
        return "none";
    const std::optional<std::string_view> name = engine::EnumToName(result->id);
    return name ? std::string(*name) : std::to_string(static_cast<std::int32_t>(result->id));
}

} // namespace

// The empty data object lets data() be dereferenced before Init has run.
MissionManager::MissionManager()
    : m_Data(std::make_unique<MissionManagerData>())
{
}

MissionManager::~MissionManager() = default;

void MissionManager::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &MissionManager::Construct);
}

void MissionManager::Construct(SceneLoader& sceneLoader, ServerModule& serverModule, GameRewardParsing& rewardParsing,
                               EnergyManager& energyManager, ConfigurationsModule& configurationsModule,
                               HeroManager& heroManager, PlayerManager& playerManager)
{
    m_SceneLoader = &sceneLoader;
    m_ServerModule = &serverModule;
    m_RewardParsing = &rewardParsing;
    m_EnergyManager = &energyManager;
    m_HeroManager = &heroManager;
    m_PlayerManager = &playerManager;
    m_DataLoaded = m_EventAggregator->GetEvent<IGetDataServerAction>().Subscribe(
        [this](const IGetDataServerAction&) { OnDataChange(); });
    m_MissionsConfig = configurationsModule.GetConfig<MissionsConfig>("MissionsConfig");
    m_RewardSets = configurationsModule.GetConfig<RewardSets>("RewardSets");
}

engine::Task<void> MissionManager::Init()
{
    // Replaced before it is handed to the player manager: a reference taken to the former object
    // would be left dangling.
    m_Data = std::make_unique<MissionManagerData>();
    UpdateConfigurations();
    if (m_PlayerManager != nullptr)
        m_PlayerManager->AddDataObject(*m_Data, [](const std::shared_ptr<DatabasePlayerData>& playerData) {
            return RecordRef(playerData->missions);
        });
    return GameManager::Init();
}

void MissionManager::OnDataChange()
{
    ENGINE_LOG(Tag, "Data loaded");
    UpdateConfigurations();
}

// Every Mission is made anew, so a raw pointer from an earlier GetMission goes stale here unless a
// shared pointer still holds that mission, as currentMission does for the one being played.
void MissionManager::UpdateConfigurations()
{
    m_Missions.clear();
    m_DistrictMissions.clear();
    if (m_MissionsConfig != nullptr)
    {
        m_Missions.reserve(m_MissionsConfig->rows.size());
        for (const MissionsConfigRow& row : m_MissionsConfig->rows)
            m_Missions.push_back(
                std::make_shared<Mission>(row, m_RewardSets.get(), *this, m_RewardParsing, m_EnergyManager));
    }
    // The district lists have to be complete before UpdateActualMission, because unlockedHard
    // reads a district's first and last mission from them. Appending keeps them in table order.
    for (const std::shared_ptr<Mission>& mission : m_Missions)
        m_DistrictMissions[mission->districtKey()].push_back(mission);
    UpdateActualMission();
}

// A later match replaces an earlier one, so the last open mission without stars in table order
// wins. With ids 1 to 4 and normal stars on 1 and 2, mission 3 is open while 4 still waits for it,
// so 3 is the current one. With no match the pointer stays null.
void MissionManager::UpdateActualMission()
{
    m_CachedNormalCurrentMission = nullptr;
    m_CachedHardCurrentMission = nullptr;
    m_CacheEndMission = nullptr;
    for (const std::shared_ptr<Mission>& mission : m_Missions)
    {
        if (mission->unlockedNormal() && mission->normalStars() <= 0)
            m_CachedNormalCurrentMission = mission.get();
        if (mission->unlockedHard() && mission->hardStars() <= 0)
            m_CachedHardCurrentMission = mission.get();
        // After the loop this is the table's last mission, whatever its stars.
        m_CacheEndMission = mission.get();
    }
}

void MissionManager::SetDifficulty(Mission::Difficulty newDifficulty)
{
    // Stored before the listeners are called, so one that asks a mission for its factors gets
    // those of the new difficulty.
    m_Difficulty = newDifficulty;
    m_DifficultyChanged.Invoke(newDifficulty);
}

void MissionManager::SetAutoHeroes(WeaponType leaderType, std::int32_t wingmanType)
{
    if (m_HeroManager == nullptr)
        return;
    const std::vector<Hero*> heroes = m_HeroManager->GetAutoFillHeroes(leaderType, wingmanType);
    for (Hero* hero : heroes)
        hero->LoadResources();
    // The list is taken in slot order, leader first. A shorter list leaves the later slots as they
    // were: with two heroes, the second wingman does not change.
    if (heroes.size() > 0)
        missionLeader = heroes[0];
    if (heroes.size() > 1)
        missionWingman1 = heroes[1];
    if (heroes.size() > 2)
        missionWingman2 = heroes[2];
}

// The checks come before the first side effect, so a refused start publishes nothing, spends
// nothing and keeps the last rewards.
void MissionManager::StartCurrentMission()
{
    if (currentMission == nullptr)
    {
        ENGINE_LOG_ERROR(Tag, "A mission start was asked for with no mission chosen; nothing starts");
        return;
    }
    EnergyData* energy = m_EnergyManager != nullptr ? m_EnergyManager->data() : nullptr;
    if (energy == nullptr || m_ServerModule == nullptr || m_PlayerManager == nullptr)
    {
        ENGINE_LOG_ERROR(Tag, "Mission ", currentMission->missionId(),
                         " cannot start before the core scene has started; nothing starts");
        return;
    }
    m_EventAggregator->Publish(MissionLoadingStarted(currentMission->missionNumber()));
    // Noted now because a win stores stars before SendGameEndToServer asks whether it was the
    // first.
    wasMissionFinishedAtMissionStart = currentMission->normalStars() > 0;
    const bool isHard = m_Difficulty == Mission::Difficulty::Hard;
    // Spent on the device at once; the creation's reply later replaces the energy record with the
    // server's.
    energy->SpendEnergy(isHard ? currentMission->hardModeEnergyCost() : currentMission->energyCost());
    // A new list rather than a cleared one: an end request still under way holds the old list and
    // may yet fill it.
    m_LastMissionRewards = std::make_shared<GameRewardList>();
    m_LastMissionRewardsArrived = false;
    m_LastMissionRewardsClaimed = false;
    m_Starting = SendCreateGame(currentMission, isHard);
}

// The mission comes by value so that the coroutine owns it during the wait. currentMission may
// change or the table be rebuilt meanwhile, and the level opened must still be that of the mission
// posted.
engine::Task<void> MissionManager::SendCreateGame(std::shared_ptr<Mission> mission, bool isHard)
{
    auto action = std::make_shared<CreateGameAction>(std::to_string(mission->missionId()), *m_EnergyManager->data(),
                                                     m_PlayerManager->serverTime(), isHard);
    // Held by the server client until it succeeds: the switch below waits as long as the player's retry does.
    co_await m_ServerModule->LoadRequest(std::make_shared<ServerRequest>(action, m_ServerModule->RealtimeNow()));
    ENGINE_LOG("Create Game finished with result ", ResultName(action->serverResult));
    m_SceneLoader->SwitchScenes({Scenes::menuScene}, {Scenes::gameScene, mission->levelName()});
}

void MissionManager::LoadMission(std::shared_ptr<Mission> mission, Hero* leader, Hero* wingman1, Hero* wingman2)
{
    currentMission = std::move(mission);
    missionLeader = leader;
    missionWingman1 = wingman1;
    missionWingman2 = wingman2;
    StartCurrentMission();
}

// Mission, heroes and difficulty stay as they are, and the whole start runs again, energy
// included.
void MissionManager::ReplayMission()
{
    StartCurrentMission();
}

void MissionManager::StartFirstMission()
{
    if (m_Missions.empty())
    {
        ENGINE_LOG_ERROR(Tag, "The mission table has no mission; the first mission cannot start");
        return;
    }
    // First in table order, not the one with the lowest id.
    currentMission = m_Missions.front();
    SetAutoHeroes(currentMission->leaderType(), currentMission->wingmanType());
    StartCurrentMission();
}

// The returned task is already complete: the caller does not wait for the reply, which
// AwaitEndGame follows on its own. Stars are stored on the device before the request goes out.
engine::Task<void> MissionManager::SendGameEndToServer(bool success)
{
    if (currentMission == nullptr || m_ServerModule == nullptr || m_RewardParsing == nullptr)
    {
        ENGINE_LOG_ERROR(Tag, "A mission end was reported with no mission under way; nothing is sent");
        return engine::CompletedTask();
    }
    if (success)
    {
        data().SetStars(currentMission->missionId(), 3, m_Difficulty);
        // The new stars can open further missions, so the cached current ones are worked out
        // again.
        UpdateActualMission();
        if (!wasMissionFinishedAtMissionStart)
        {
            // The first normal-mode win of a district's last mission opens its hard mode: the notice comes when the
            // world goes on in another district.
            const std::int32_t missionId = currentMission->missionId();
            // The id is tested before 1 is added, since signed overflow is undefined. If id 5 ends
            // district 1 and id 6 is in district 2 of the same world, the first win of 5 adds
            // district 1; if 6 is in another world, nothing is added.
            const Mission* next =
                missionId < std::numeric_limits<std::int32_t>::max() ? GetMission(missionId + 1) : nullptr;
            if (next != nullptr && next->worldNumber() == currentMission->worldNumber() &&
                next->districtNumber() != currentMission->districtNumber())
                hardModeDistrictsOpened.push_back(currentMission->districtNumber());
        }
    }
    lastMissionWon = success;
    auto action = std::make_shared<EndGameAction>(*m_RewardParsing, m_LastMissionRewards,
                                                  std::to_string(currentMission->missionId()), success,
                                                  m_Difficulty == Mission::Difficulty::Hard);
    engine::Task<void> request =
        m_ServerModule->SendRequest(std::make_shared<ServerRequest>(action, m_ServerModule->RealtimeNow()));
    // Finished waits are dropped at each new end, so the list does not grow with every mission
    // played.
    std::erase_if(m_Ending, [](const engine::Task<void>& task) { return task.IsCompleted(); });
    m_Ending.push_back(AwaitEndGame(std::move(request), action));
    return engine::CompletedTask();
}

engine::Task<void> MissionManager::AwaitEndGame(engine::Task<void> request, std::shared_ptr<EndGameAction> action)
{
    co_await request;
    if (action->serverResult != nullptr)
        ENGINE_LOG("End Game finished with result ", ResultName(action->serverResult));
    // Compares the pointers, not the contents. If another mission has started meanwhile,
    // m_LastMissionRewards is a newer list, and this late reply must not mark it as arrived.
    if (action->rewards() == m_LastMissionRewards)
        m_LastMissionRewardsArrived = true;
}

void MissionManager::DestroysGameSceneAndLoadsMenuScene()
{
    // The level scene goes by the mission's name: the engine's active scene is the core scene, which must stay.
    std::vector<std::string> toUnload;
    if (currentMission != nullptr && !currentMission->levelName().empty())
        toUnload.push_back(currentMission->levelName());
    toUnload.emplace_back(Scenes::gameScene);
    m_SceneLoader->SwitchScenes(std::move(toUnload), {Scenes::menuScene});
}

void MissionManager::UpdateMissionScreenHardLock()
{
    if (m_UpdateMissionScreenHardLockGui.HasListeners())
        m_UpdateMissionScreenHardLockGui.Invoke();
}

// False before the rewards have arrived and after a first claim; an arrived list that is empty
// still gives true.
bool MissionManager::ClaimLastMissionRewards()
{
    if (!m_LastMissionRewardsArrived || m_LastMissionRewardsClaimed)
        return false;
    // Set before the loop, so a claim asked for while a reward is being claimed returns false and
    // pays nothing twice.
    m_LastMissionRewardsClaimed = true;
    GameRewardParsing::SortRewards(*m_LastMissionRewards);
    for (const std::shared_ptr<GameReward>& reward : *m_LastMissionRewards)
        reward->ClaimRewardLocaly();
    return true;
}

void MissionManager::SetDebugOn(bool value)
{
    m_DebugOn = value;
    m_DebugChanged.Invoke();
}

Mission* MissionManager::GetMission(std::int32_t missionId) const
{
    const auto found = std::find_if(m_Missions.begin(), m_Missions.end(),
                                    [missionId](const std::shared_ptr<Mission>& m) { return m->missionId() == missionId; });
    return found != m_Missions.end() ? found->get() : nullptr;
}

// The pointer leads into the map itself, so it holds only until UpdateConfigurations clears the
// lists.
const MissionList* MissionManager::GetDistrictMissions(std::string_view districtKey) const
{
    const auto found = m_DistrictMissions.find(districtKey);
    return found != m_DistrictMissions.end() ? &found->second : nullptr;
}

const MissionList* MissionManager::GetDistrictMissions(std::int32_t worldNumber, std::int32_t districtNumber) const
{
    return GetDistrictMissions(DistrictKey(worldNumber, districtNumber));
}

// Turns district numbers, which start at 1, into indexes from 0: with the keys "1-1", "1-3" and
// "11-2", world 1 gives 0 and 2. Both stay -1 when the world has no district.
void MissionManager::GetDistrictMinAndMaxIndex(std::int32_t worldNumber, std::int32_t& minIndex,
                                               std::int32_t& maxIndex) const
{
    minIndex = -1;
    maxIndex = -1;
    // The world before the first "-" must be the world's number exactly: world 1 is not world 11.
    const std::string world = std::to_string(worldNumber);
    for (const auto& [key, missions] : m_DistrictMissions)
    {
        const std::size_t dash = key.find('-');
        if (dash == std::string::npos || std::string_view(key).substr(0, dash) != world)
            continue;
        const std::string_view rest = std::string_view(key).substr(dash + 1);
        std::int32_t district = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), district);
        // The number has to fill the whole rest of the key, as from_chars alone would read "2x" as
        // 2. A district of 0 is passed over because its index would be -1, the mark for none.
        if (error != std::errc() || end != rest.data() + rest.size() || district < 1)
            continue;
        // A minimum of -1 means none found yet; passed to std::min it would win over every real
        // index.
        minIndex = minIndex < 0 ? district - 1 : std::min(minIndex, district - 1);
        maxIndex = std::max(maxIndex, district - 1);
    }
}

const MissionManagerData& MissionManager::data() const
{
    return *m_Data;
}

MissionManagerData& MissionManager::data()
{
    return *m_Data;
}

} // namespace zentu
