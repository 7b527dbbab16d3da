/*
 * Fills one reward set from its named columns, keeping the cards and bots cells as text.
 */
#include "progression/RewardSets.h"

namespace zentu
{

void RewardSetsRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "id", m_Id);
    ReadColumn(columns, "softMin", m_Softmin);
    ReadColumn(columns, "softMax", m_Softmax);
    ReadColumn(columns, "cards", m_Cards);
    ReadColumn(columns, "bots", m_Bots);
}

} // namespace zentu
