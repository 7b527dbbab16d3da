#pragma once

#include "progression/ElementType.h"
#include "progression/MissionsConfig.h"
#include "progression/WeaponType.h"
#include "progression/missions/MissionType.h"
#include "progression/rewards/GameReward.h"

#include <cstdint>
#include <string>

namespace zentu
{

class EnergyManager;
class GameRewardParsing;
class IMissionProgress;
class RewardSets;

// One mission of the mission table joined with the player's progress: what the mission map, the mission dialog,
// the mission runtime and analytics ask of it. Its kind, leader class and reward previews are fixed when it is made;
// its stars and unlock state are read from the progress at every call, so they follow every change at once. Made by
// the mission manager, which outlives it, from its own copy of the row (a later download may replace the table's).
class Mission final
{
public:
    enum class Difficulty : std::int32_t
    {
        Normal = 0,
        Hard = 1,
    };

    // rewardSets, rewardParsing and energyManager may be null: the previews are then empty and the hard-mode cost
    // is the normal one. Every one given outlives the mission.
    Mission(MissionsConfigRow row, const RewardSets* rewardSets, const IMissionProgress& manager,
            const GameRewardParsing* rewardParsing, const EnergyManager* energyManager);

    [[nodiscard]] std::int32_t worldNumber() const { return m_Row.world(); }
    [[nodiscard]] std::int32_t districtNumber() const { return m_Row.district(); }
    [[nodiscard]] std::int32_t missionNumber() const { return m_Row.mission(); } // within the district, from 1
    [[nodiscard]] std::int32_t missionId() const { return m_Row.missionId(); }
    [[nodiscard]] const std::string& levelName() const { return m_Row.sceneName(); }
    [[nodiscard]] const std::string& missionConfigName() const { return m_Row.missionConfigName(); }
    [[nodiscard]] MissionType missionType() const { return m_MissionType; }
    [[nodiscard]] WeaponType leaderType() const { return m_LeaderType; }
    [[nodiscard]] std::int32_t wingmanType() const { return m_Row.wingmanType(); } // a mask of WeaponType bits
    [[nodiscard]] std::int32_t energyCost() const { return m_Row.energyCost(); }
    // The normal cost times the energy table's hard-mode factor.
    [[nodiscard]] std::int32_t hardModeEnergyCost() const;
    [[nodiscard]] std::int32_t timeLimit() const { return m_Row.timeLimit(); }
    [[nodiscard]] std::int32_t suggestedPower() const { return m_Row.suggestedPower(); }
    [[nodiscard]] std::int32_t hardModeSuggestedPower() const { return m_Row.hardmodeSuggestedPower(); }
    [[nodiscard]] ElementType enemy1Type() const { return m_Enemy1Type; }
    [[nodiscard]] ElementType enemy2Type() const { return m_Enemy2Type; }
    [[nodiscard]] ElementType enemy3Type() const { return m_Enemy3Type; }
    [[nodiscard]] float enemy1Probability() const { return m_Row.enemy1Probability(); }
    [[nodiscard]] float enemy2Probability() const { return m_Row.enemy2Probability(); }
    [[nodiscard]] float enemy3Probability() const { return m_Row.enemy3Probability(); }
    // The factors on alien hit points and damage for the manager's difficulty at the moment of the call.
    [[nodiscard]] float enemiesHpCoefficient() const;
    [[nodiscard]] float enemiesDmgCoefficient() const;
    // World and district as "1-2": the key of the manager's district lists.
    [[nodiscard]] const std::string& districtKey() const { return m_DistrictKey; }

    [[nodiscard]] std::int32_t normalStars() const;
    [[nodiscard]] std::int32_t hardStars() const;
    [[nodiscard]] bool finishedNormal() const { return normalStars() > 0; }
    [[nodiscard]] bool finishedHard() const { return hardStars() > 0; }
    // Open in normal mode: the first mission always, any other once the mission with the id one lower has normal
    // stars.
    [[nodiscard]] bool unlockedNormal() const;
    // Open in hard mode: a district's first mission once the district's last has normal stars, any other once the
    // mission with the id one lower has hard stars.
    [[nodiscard]] bool unlockedHard() const;

    [[nodiscard]] const GameRewardList& normalRewards() const { return m_NormalRewards; }
    [[nodiscard]] const GameRewardList& hardRewards() const { return m_HardRewards; }

    // The text maps of the table's words, matched exactly; any other text gives the stated default.
    [[nodiscard]] static ElementType ElementOf(std::string_view text); // Undefined
    [[nodiscard]] static WeaponType LeaderClassOf(std::string_view text); // AssaultRifle
    [[nodiscard]] static MissionType MissionTypeOf(std::string_view text); // MovingForward

private:
    [[nodiscard]] bool IsHard() const;
    // The mission with the id one lower; null when there is none.
    [[nodiscard]] const Mission* Previous() const;

    MissionsConfigRow m_Row;
    const IMissionProgress* m_Manager;
    const EnergyManager* m_EnergyManager;
    std::string m_DistrictKey;
    WeaponType m_LeaderType = WeaponType::AssaultRifle;
    MissionType m_MissionType = MissionType::MovingForward;
    ElementType m_Enemy1Type = ElementType::Undefined;
    ElementType m_Enemy2Type = ElementType::Undefined;
    ElementType m_Enemy3Type = ElementType::Undefined;
    // The row's factors, each checked once: one the aliens could not use reads as 1.
    float m_Health = 1.0f;
    float m_HealthHard = 1.0f;
    float m_Damage = 1.0f;
    float m_DamageHard = 1.0f;
    GameRewardList m_NormalRewards;
    GameRewardList m_HardRewards;
};

} // namespace zentu
