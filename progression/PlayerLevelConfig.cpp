/*
 * Fills one player level row from its "playerLevel" and "levelXP" columns.
 */
#include "progression/PlayerLevelConfig.h"

namespace zentu
{

void PlayerLevelConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "playerLevel", m_Playerlevel);
    ReadColumn(columns, "levelXP", m_Levelxp);
}

} // namespace zentu
