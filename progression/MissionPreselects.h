#pragma once

#include "core/GameManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>

namespace engine
{
class Injector;
}

namespace zentu
{

class HeroManager;
class MissionPreselectsData;
class PersistenceModule;

// The manager of the squads last used per mission, a scene manager of the core scene for the whole run: it makes
// the MissionPreselectsData and loads it from the device when it starts.
class MissionPreselects final : public GameManager
{
    ENGINE_TYPE(MissionPreselects)

public:
    MissionPreselects();
    ~MissionPreselects() override;

    void InjectDependencies(engine::Injector& injector) override;
    // Makes data and loads it; finishes at once.
    [[nodiscard]] engine::Task<void> Init() override;

    // Null before Init.
    [[nodiscard]] MissionPreselectsData* data() const { return m_Data.get(); }

private:
    void Construct(PersistenceModule& persistenceModule, HeroManager& heroManager);

    std::unique_ptr<MissionPreselectsData> m_Data;
    PersistenceModule* m_PersistenceModule = nullptr; // lives for the whole run
    HeroManager* m_HeroManager = nullptr; // a manager of the same scene
};

} // namespace zentu
