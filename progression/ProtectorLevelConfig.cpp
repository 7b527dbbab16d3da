/*
 * Fills one level row from the configuration's columns, asking for each by name, not position.
 */
#include "progression/ProtectorLevelConfig.h"

namespace zentu
{

void ProtectorLevelConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "heroLevel", m_Herolevel);
    ReadColumn(columns, "levelXP", m_Levelxp);
    ReadColumn(columns, "increaseArmor", m_Increasearmor);
}

} // namespace zentu
