#pragma once

#include "core/DataAccessObject.h"
#include "progression/SettingsRawData.h"

namespace zentu
{

class PersistenceModule;

// The player's settings, owned by the settings manager: loaded from the device at start and saved at once after
// every change. The sound buttons toggle the volume, the mission's sounds read it.
class SettingsData final : public DataAccessObject<SettingsData, SettingsRawData>
{
    ENGINE_NAMED(SettingsData)

public:
    // The module outlives the object.
    explicit SettingsData(PersistenceModule& persistenceModule);
    ~SettingsData() override;

    [[nodiscard]] float sfxVolume() const { return m_RawData->soundEffectsVolume; }
    // Stores the volume clamped to 0..1 and saves the settings. A value that is no number is refused (logged).
    void SetSfxVolume(float volume);

private:
    PersistenceModule* m_PersistenceModule;
};

} // namespace zentu
