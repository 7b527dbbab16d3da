#pragma once

#include "core/configurations/ConfigurationBase.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// One hero of the roster: its class, element and faction words, its level table, its three item tables, whether it
// can be played, its tier range, the tiers that open its armor and ability, its highest level and the factors of its
// passive skill as leader and wingman. The words are read by the hero model, which names what they mean.
class HeroesConfigRow final
{
public:
    [[nodiscard]] const std::string& heroId() const { return m_Heroid; }
    [[nodiscard]] const std::string& classType() const { return m_Classtype; }
    [[nodiscard]] const std::string& damageType() const { return m_Damagetype; }
    [[nodiscard]] const std::string& factionType() const { return m_Factiontype; }
    [[nodiscard]] const std::string& heroLevelConfig() const { return m_Herolevelconfig; }
    [[nodiscard]] const std::string& weaponId() const { return m_Weaponid; }
    [[nodiscard]] const std::string& armorId() const { return m_Armorid; }
    [[nodiscard]] const std::string& abilityId() const { return m_Abilityid; }
    [[nodiscard]] bool unlocked() const { return m_Unlocked; }
    [[nodiscard]] std::int32_t startTier() const { return m_Starttier; }
    [[nodiscard]] std::int32_t maxTier() const { return m_Maxtier; }
    [[nodiscard]] std::int32_t armorUnlockTier() const { return m_Armorunlocktier; }
    [[nodiscard]] std::int32_t abilityUnlockTier() const { return m_Abilityunlocktier; }
    [[nodiscard]] std::int32_t maxHeroLevel() const { return m_Maxherolevel; }
    [[nodiscard]] float leaderPassiveSkillMultiplication() const { return m_Leaderpassiveskillmultiplication; }
    [[nodiscard]] float wingmanPassiveSkillMultiplication() const { return m_Wingmanpassiveskillmultiplication; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::string m_Heroid;
    std::string m_Classtype;
    std::string m_Damagetype;
    std::string m_Factiontype;
    std::string m_Herolevelconfig;
    std::string m_Weaponid;
    std::string m_Armorid;
    std::string m_Abilityid;
    bool m_Unlocked = false;
    std::int32_t m_Starttier = 0;
    std::int32_t m_Maxtier = 0;
    std::int32_t m_Armorunlocktier = 0;
    std::int32_t m_Abilityunlocktier = 0;
    std::int32_t m_Maxherolevel = 0;
    float m_Leaderpassiveskillmultiplication = 0.0f;
    float m_Wingmanpassiveskillmultiplication = 0.0f;
};

// The table "HeroesConfig": one row per hero, in roster order.
class HeroesConfig final : public ConfigurationBase<HeroesConfigRow>
{
    ENGINE_TYPE(HeroesConfig)

public:
    // The first row of that hero id; null when there is none.
    [[nodiscard]] const HeroesConfigRow* GetRow(std::string_view heroId) const;
};

} // namespace zentu
