/*
 * Copies one mission's columns from the missions table into a typed row: where it belongs, what it
 * asks of the squad, its enemies, rewards and strength.
 */
#include "progression/MissionsConfig.h"

namespace zentu
{

// Each text is a column name and must match the table's spelling exactly, whatever the field is
// called. The hard variants follow two patterns: a "hardmode" prefix for suggested power and
// reward set, a "Hard" suffix for damage and health.
void MissionsConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "missionId", m_Missionid);
    ReadColumn(columns, "world", m_World);
    ReadColumn(columns, "district", m_District);
    ReadColumn(columns, "mission", m_Mission);
    ReadColumn(columns, "sceneName", m_Scenename);
    ReadColumn(columns, "missionConfigName", m_Missionconfigname);
    ReadColumn(columns, "missionType", m_Missiontype);
    ReadColumn(columns, "heroType", m_Herotype);
    ReadColumn(columns, "wingmanType", m_Wingmantype);
    ReadColumn(columns, "timeLimit", m_Timelimit);
    ReadColumn(columns, "energyCost", m_Energycost);
    ReadColumn(columns, "suggestedPower", m_Suggestedpower);
    ReadColumn(columns, "hardmodeSuggestedPower", m_Hardmodesuggestedpower);
    // Enemies come as three fixed pairs of type and probability; a fourth would need its own
    // fields and two more reads here.
    ReadColumn(columns, "enemy1Type", m_Enemy1type);
    ReadColumn(columns, "enemy1Probability", m_Enemy1probability);
    ReadColumn(columns, "enemy2Type", m_Enemy2type);
    ReadColumn(columns, "enemy2Probability", m_Enemy2probability);
    ReadColumn(columns, "enemy3Type", m_Enemy3type);
    ReadColumn(columns, "enemy3Probability", m_Enemy3probability);
    ReadColumn(columns, "rewardSet", m_Rewardset);
    ReadColumn(columns, "hardmodeRewardSet", m_Hardmoderewardset);
    ReadColumn(columns, "damage", m_Damage);
    ReadColumn(columns, "damageHard", m_Damagehard);
    ReadColumn(columns, "health", m_Health);
    ReadColumn(columns, "healthHard", m_Healthhard);
}

} // namespace zentu
