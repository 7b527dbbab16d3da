#pragma once

#include "core/DataAccessObject.h"
#include "progression/MissionPreselectsDataRaw.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zentu
{

class Hero;
class IHeroLookup;
class PersistenceModule;

// The squads last used per mission, owned by the mission presets manager: loaded from the device at start and
// saved at once after every change. The mission dialog reads a mission's squad when it opens and saves the squad
// when the player presses Play.
class MissionPreselectsData final : public DataAccessObject<MissionPreselectsData, MissionPreselectsDataRaw>
{
    ENGINE_NAMED(MissionPreselectsData)

public:
    // The hero lookup and the module outlive the object.
    MissionPreselectsData(const IHeroLookup& heroManager, PersistenceModule& persistenceModule);
    ~MissionPreselectsData() override;

    [[nodiscard]] bool HasPreselectForMission(std::int32_t missionId) const;
    // The heroes of the stored ids, in stored order (the leader first), without ids the roster no longer has
    // (logged by the hero manager); none when the mission has no squad stored.
    [[nodiscard]] std::optional<std::vector<Hero*>> GetPreselect(std::int32_t missionId) const;
    // Stores the ids of the heroes that are set (null ones are left out, so the squad closes up) as the mission's
    // squad, replacing any earlier one, and saves at once.
    void SavePreselect(std::int32_t missionId, const Hero* leader, const Hero* wingman1, const Hero* wingman2);

private:
    const IHeroLookup* m_HeroManager;
    PersistenceModule* m_PersistenceModule;
};

} // namespace zentu
