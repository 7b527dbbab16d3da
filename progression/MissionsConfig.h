#pragma once

#include "core/configurations/ConfigurationBase.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <string>

namespace zentu
{

// One mission, in play order: where it sits on the map, its level scene and map configuration, its kind and squad
// classes (as words the mission model reads), its costs and suggested powers, its alien elements with their
// chances, its reward sets and the factors on alien damage and hit points.
class MissionsConfigRow final
{
public:
    [[nodiscard]] std::int32_t missionId() const { return m_Missionid; }
    [[nodiscard]] std::int32_t world() const { return m_World; }
    [[nodiscard]] std::int32_t district() const { return m_District; }
    [[nodiscard]] std::int32_t mission() const { return m_Mission; }
    [[nodiscard]] const std::string& sceneName() const { return m_Scenename; }
    [[nodiscard]] const std::string& missionConfigName() const { return m_Missionconfigname; }
    [[nodiscard]] const std::string& missionType() const { return m_Missiontype; }
    [[nodiscard]] const std::string& heroType() const { return m_Herotype; }
    [[nodiscard]] std::int32_t wingmanType() const { return m_Wingmantype; } // mask of weapon kinds
    [[nodiscard]] std::int32_t timeLimit() const { return m_Timelimit; }
    [[nodiscard]] std::int32_t energyCost() const { return m_Energycost; }
    [[nodiscard]] std::int32_t suggestedPower() const { return m_Suggestedpower; }
    [[nodiscard]] std::int32_t hardmodeSuggestedPower() const { return m_Hardmodesuggestedpower; }
    [[nodiscard]] const std::string& enemy1Type() const { return m_Enemy1type; }
    [[nodiscard]] float enemy1Probability() const { return m_Enemy1probability; }
    [[nodiscard]] const std::string& enemy2Type() const { return m_Enemy2type; }
    [[nodiscard]] float enemy2Probability() const { return m_Enemy2probability; }
    [[nodiscard]] const std::string& enemy3Type() const { return m_Enemy3type; }
    [[nodiscard]] float enemy3Probability() const { return m_Enemy3probability; }
    [[nodiscard]] const std::string& rewardSet() const { return m_Rewardset; }
    [[nodiscard]] const std::string& hardmodeRewardSet() const { return m_Hardmoderewardset; }
    [[nodiscard]] float damage() const { return m_Damage; }
    [[nodiscard]] float damageHard() const { return m_Damagehard; }
    [[nodiscard]] float health() const { return m_Health; }
    [[nodiscard]] float healthHard() const { return m_Healthhard; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::int32_t m_Missionid = 0;
    std::int32_t m_World = 0;
    std::int32_t m_District = 0;
    std::int32_t m_Mission = 0;
    std::string m_Scenename;
    std::string m_Missionconfigname;
    std::string m_Missiontype;
    std::string m_Herotype;
    std::int32_t m_Wingmantype = 0;
    std::int32_t m_Timelimit = 0;
    std::int32_t m_Energycost = 0;
    std::int32_t m_Suggestedpower = 0;
    std::int32_t m_Hardmodesuggestedpower = 0;
    std::string m_Enemy1type;
    float m_Enemy1probability = 0.0f;
    std::string m_Enemy2type;
    float m_Enemy2probability = 0.0f;
    std::string m_Enemy3type;
    float m_Enemy3probability = 0.0f;
    std::string m_Rewardset;
    std::string m_Hardmoderewardset;
    float m_Damage = 0.0f;
    float m_Damagehard = 0.0f;
    float m_Health = 0.0f;
    float m_Healthhard = 0.0f;
};

// The table "MissionsConfig": every mission, in play order; it keeps no index.
class MissionsConfig final : public ConfigurationBase<MissionsConfigRow>
{
    ENGINE_TYPE(MissionsConfig)
};

} // namespace zentu
