/*
 * Answers questions about one mission from fixed and live values. The constructor resolves the
 * row's words, factors and reward sets once, while difficulty, stars and neighbouring missions are
 * asked of the manager at each call. The unlock checks reach other missions by id or district key,
 * so the manager's mission and district lists have to be filled before they are asked.
 */
#include "progression/missions/Mission.h"

#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/RewardSets.h"
#include "progression/missions/IMissionProgress.h"
#include "progression/missions/MissionManagerData.h"
#include "progression/rewards/GameRewardParsing.h"

#include "engine/base/Log.h"
#include "engine/serial/EnumNames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zentu
{

namespace
{

// A factor from the table (which a server sheet may replace) that the aliens could not use reads as 1: hit points
// scaled by 0 or less make aliens nothing can kill, and a negative or endless damage factor heals or kills at once.
float CheckedFactor(float factor, bool isHitPoints, const MissionsConfigRow& row, const char* column)
{
    // The finite test is needed for infinity, which would pass both comparisons. Zero divides the
    // two kinds: a health of 0 becomes 1, a damage of 0 stays 0 and gives aliens that do no harm.
    const bool usable = std::isfinite(factor) && (isHitPoints ? factor > 0.0f : factor >= 0.0f);
    if (usable)
        return factor;
    ENGINE_LOG_WARNING("Mission ", row.missionId(), " has the unusable factor ", factor, " in \"", column,
                       "\"; it plays with 1");
    return 1.0f;
}

// A reward set id that the table lacks gives an empty preview too, so a mission can be made from
// any row.
GameRewardList PreviewOf(const RewardSets* rewardSets, const GameRewardParsing* rewardParsing,
                         const std::string& rewardSetId)
{
    if (rewardSets == nullptr || rewardParsing == nullptr)
        return {};
    const RewardSetsRow* row = rewardSets->GetRow(std::string_view(rewardSetId));
    return row != nullptr ? rewardParsing->CreatePreview(*row) : GameRewardList{};
}

} // namespace

// The row is moved into m_Row, which is declared first, and the other members read m_Row because
// the parameter is empty by then. The manager is stored but not called here, so it can make
// missions while its own lists are still being filled.
Mission::Mission(MissionsConfigRow row, const RewardSets* rewardSets, const IMissionProgress& manager,
                 const GameRewardParsing* rewardParsing, const EnergyManager* energyManager)
    : m_Row(std::move(row))
    , m_Manager(&manager)
    , m_EnergyManager(energyManager)
    , m_DistrictKey(std::to_string(m_Row.world()) + "-" + std::to_string(m_Row.district()))
    , m_LeaderType(LeaderClassOf(m_Row.heroType()))
    , m_MissionType(MissionTypeOf(m_Row.missionType()))
    , m_Enemy1Type(ElementOf(m_Row.enemy1Type()))
    , m_Enemy2Type(ElementOf(m_Row.enemy2Type()))
    , m_Enemy3Type(ElementOf(m_Row.enemy3Type()))
    , m_Health(CheckedFactor(m_Row.health(), true, m_Row, "health"))
    , m_HealthHard(CheckedFactor(m_Row.healthHard(), true, m_Row, "healthHard"))
    , m_Damage(CheckedFactor(m_Row.damage(), false, m_Row, "damage"))
    , m_DamageHard(CheckedFactor(m_Row.damageHard(), false, m_Row, "damageHard"))
    , m_NormalRewards(PreviewOf(rewardSets, rewardParsing, m_Row.rewardSet()))
    , m_HardRewards(PreviewOf(rewardSets, rewardParsing, m_Row.hardmodeRewardSet()))
{
}

// An energy manager without data counts as a multiplier of 1. The product is taken in 64 bits and
// then clamped: a cost of 2000000000 times 2 would overflow 32 bits and gives 2147483647 instead.
std::int32_t Mission::hardModeEnergyCost() const
{
    const EnergyData* energy = m_EnergyManager != nullptr ? m_EnergyManager->data() : nullptr;
    const std::int64_t multiplier = energy != nullptr ? energy->hardModeMultiplier() : 1;
    const std::int64_t cost = static_cast<std::int64_t>(energyCost()) * multiplier;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(cost, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

bool Mission::IsHard() const
{
    return m_Manager->difficulty() == Difficulty::Hard;
}

float Mission::enemiesHpCoefficient() const
{
    return IsHard() ? m_HealthHard : m_Health;
}

float Mission::enemiesDmgCoefficient() const
{
    return IsHard() ? m_DamageHard : m_Damage;
}

// The data object is fetched anew at each call and not kept, because the manager's Init replaces
// it.
std::int32_t Mission::normalStars() const
{
    return m_Manager->data().GetNormalStars(missionId());
}

std::int32_t Mission::hardStars() const
{
    return m_Manager->data().GetHardStars(missionId());
}

// Mission 3 opens with the first normal star on mission 2. Where the table has a gap, the mission
// after the gap stays locked, as no mission has the id one lower.
bool Mission::unlockedNormal() const
{
    if (missionId() < 2)
        return true;
    const Mission* previous = Previous();
    return previous != nullptr && previous->normalStars() > 0;
}

// In a district with ids 4 to 6, mission 4 opens once 6 has normal stars, and 5 once 4 has hard
// stars. In a district of one mission, first and last are the same, so its own normal stars open
// its hard mode.
bool Mission::unlockedHard() const
{
    const MissionList* district = m_Manager->GetDistrictMissions(m_DistrictKey);
    if (district != nullptr && !district->empty() && district->front()->missionId() == missionId())
        return district->back()->normalStars() > 0;
    const Mission* previous = Previous();
    return previous != nullptr && previous->hardStars() > 0;
}

const Mission* Mission::Previous() const
{
    // The lowest id has no mission before it (and one lower would overflow).
    if (missionId() == std::numeric_limits<std::int32_t>::min())
        return nullptr;
    return m_Manager->GetMission(missionId() - 1);
}

ElementType Mission::ElementOf(std::string_view text)
{
    return engine::EnumFromName<ElementType>(text).value_or(ElementType::Undefined);
}

// Spelled out by hand because the table's word can differ from the enum's name, as "Sniper" does
// from SniperRifle.
WeaponType Mission::LeaderClassOf(std::string_view text)
{
    if (text == "Sniper")
        return WeaponType::SniperRifle;
    if (text == "Shotgun")
        return WeaponType::Shotgun;
    if (text == "LMG")
        return WeaponType::LMG;
    return WeaponType::AssaultRifle;
}

MissionType Mission::MissionTypeOf(std::string_view text)
{
    return engine::EnumFromName<MissionType>(text).value_or(MissionType::MovingForward);
}

} // namespace zentu
