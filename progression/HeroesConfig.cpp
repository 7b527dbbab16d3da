/*
 * Fills a hero's row from its named columns and finds rows by hero id. Class, element and faction
 * stay plain strings here, so a word with no meaning to the hero model is not detected while the
 * row is read.
 */
#include "progression/HeroesConfig.h"

namespace zentu
{

void HeroesConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "heroId", m_Heroid);
    ReadColumn(columns, "classType", m_Classtype);
    ReadColumn(columns, "damageType", m_Damagetype);
    ReadColumn(columns, "factionType", m_Factiontype);
    ReadColumn(columns, "heroLevelConfig", m_Herolevelconfig);
    ReadColumn(columns, "weaponId", m_Weaponid);
    ReadColumn(columns, "armorId", m_Armorid);
    ReadColumn(columns, "abilityId", m_Abilityid);
    ReadColumn(columns, "unlocked", m_Unlocked);
    ReadColumn(columns, "startTier", m_Starttier);
    ReadColumn(columns, "maxTier", m_Maxtier);
    ReadColumn(columns, "armorUnlockTier", m_Armorunlocktier);
    ReadColumn(columns, "abilityUnlockTier", m_Abilityunlocktier);
    ReadColumn(columns, "maxHeroLevel", m_Maxherolevel);
    ReadColumn(columns, "leaderPassiveSkillMultiplication", m_Leaderpassiveskillmultiplication);
    ReadColumn(columns, "wingmanPassiveSkillMultiplication", m_Wingmanpassiveskillmultiplication);
}

const HeroesConfigRow* HeroesConfig::GetRow(std::string_view heroId) const
{
    // A plain scan with an exact, case-sensitive match. The returned pointer refers to an element
    // of rows, so it is valid only while the table lives and its rows are not changed.
    for (const HeroesConfigRow& row : rows)
    {
        if (row.heroId() == heroId)
            return &row;
    }
    return nullptr;
}

} // namespace zentu
