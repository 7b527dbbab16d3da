/*
 * Fills one nanobot row from its "id" and "amount" columns.
 */
#include "progression/Nanobots.h"

namespace zentu
{

void NanobotsRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "id", m_Id);
    ReadColumn(columns, "amount", m_Amount);
}

} // namespace zentu
