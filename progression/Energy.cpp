/*
 * Reads energy rows; each rebuild reindexes them and advances the counter that lets EnergyData
 * warn again.
 */
#include "progression/Energy.h"

namespace zentu
{

void EnergyRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "id", m_Id);
    ReadColumn(columns, "Value", m_Value);
}

void Energy::RebuildIndex()
{
    m_Index.Rebuild(rows);
    ++m_RebuildCount;
}

} // namespace zentu
