/*
 * Copies the columns of an item level table into typed rows, one row per level. DeserializeItem
 * reads the five columns the kinds share, and each kind's Deserialize calls it before reading its
 * own figures.
 */
#include "progression/ItemConfigs.h"

namespace zentu
{

// The level read here must count from 1 up to the number of rows, because Item compares it with
// the row count to find the maximum. In a table of 10 rows the last must say 10; with 9 there, the
// item would still be offered for upgrade.
void ItemConfigRow::DeserializeItem(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "itemLevel", m_Itemlevel);
    ReadColumn(columns, "cardId", m_Cardid);
    ReadColumn(columns, "cardCount", m_Cardcount);
    ReadColumn(columns, "softCost", m_Softcost);
    ReadColumn(columns, "power", m_Power);
}

void WeaponConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    DeserializeItem(columns);
    ReadColumn(columns, "shotDamage", m_Shotdamage);
    ReadColumn(columns, "magazineSize", m_Magazinesize);
    ReadColumn(columns, "reloadTime", m_Reloadtime);
    ReadColumn(columns, "cadence", m_Cadence);
    ReadColumn(columns, "accuracy", m_Accuracy);
    ReadColumn(columns, "critical", m_Critical);
}

void ArmorConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    DeserializeItem(columns);
    ReadColumn(columns, "armor", m_Armor);
}

void AbilityBaseConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    // The base has no Deserialize of its own, so each kind has to make this call; without it
    // level, card, prices and power would stay 0 or empty.
    DeserializeItem(columns);
    ReadColumn(columns, "rechargeTime", m_Rechargetime);
    ReadColumn(columns, "damage", m_Damage);
}

void AbilityBuffBaseConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    DeserializeItem(columns);
    ReadColumn(columns, "rechargeTime", m_Rechargetime);
    ReadColumn(columns, "damage", m_Damage);
    ReadColumn(columns, "duration", m_Duration);
}

} // namespace zentu
