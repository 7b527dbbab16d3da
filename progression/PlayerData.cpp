/*
 * Marks the player record as loaded after the base handling has run.
 */
#include "progression/PlayerData.h"

namespace zentu
{

void PlayerData::OnLoaded()
{
    DataAccessObject::OnLoaded();
    m_Loaded = true;
}

} // namespace zentu
