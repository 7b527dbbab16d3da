/*
 * Fills a tier row by pairing each column name with the member behind its getter. Tier, card
 * counts and cost are read into integers, the four multipliers into floats.
 */
#include "progression/HeroTierConfig.h"

namespace zentu
{

void HeroTierConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "tier", m_Tier);
    ReadColumn(columns, "tierCards", m_Tiercards);
    ReadColumn(columns, "unlockTierCards", m_Unlocktiercards);
    ReadColumn(columns, "softCurrencyCost", m_Softcurrencycost);
    ReadColumn(columns, "powerMultiplier", m_Powermultiplier);
    ReadColumn(columns, "hpMultiplier", m_Hpmultiplier);
    ReadColumn(columns, "damageMultiplier", m_Damagemultiplier);
    ReadColumn(columns, "abilityMultiplier", m_Abilitymultiplier);
}

} // namespace zentu
