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

class PersistenceModule;
class SettingsData;

// The manager of the player's settings, a scene manager of the core scene for the whole run: it makes the
// SettingsData and loads it from the device when it starts.
class SettingsManager final : public GameManager
{
    ENGINE_TYPE(SettingsManager)

public:
    SettingsManager();
    ~SettingsManager() override;

    void InjectDependencies(engine::Injector& injector) override;
    // Makes data and loads it; finishes at once.
    [[nodiscard]] engine::Task<void> Init() override;

    // Null before Init.
    [[nodiscard]] SettingsData* data() const { return m_Data.get(); }

private:
    void Construct(PersistenceModule& persistenceModule);

    std::unique_ptr<SettingsData> m_Data;
    PersistenceModule* m_PersistenceModule = nullptr; // lives for the whole run
};

} // namespace zentu
