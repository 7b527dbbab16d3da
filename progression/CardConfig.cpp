/*
 * Fills one card row from the table's named columns, cardId and isHeroCard.
 */
#include "progression/CardConfig.h"

namespace zentu
{

void CardConfigRow::Deserialize(const ConfigurationColumns& columns)
{
    ReadColumn(columns, "cardId", m_Cardid);
    ReadColumn(columns, "isHeroCard", m_Isherocard);
}

} // namespace zentu
