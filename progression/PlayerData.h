#pragma once

#include "core/DataAccessObject.h"
#include "progression/DatabasePlayerData.h"

#include <string>

namespace zentu
{

// The player's whole record as the last download gave it, owned by the account manager.
class PlayerData final : public DataAccessObject<PlayerData, DatabasePlayerData>
{
    ENGINE_NAMED(PlayerData)

public:
    // False until the first load.
    [[nodiscard]] bool loaded() const { return m_Loaded; }
    [[nodiscard]] const std::string& playerId() const { return m_RawData->playerId; }

protected:
    void OnLoaded() override;

private:
    bool m_Loaded = false;
};

} // namespace zentu
