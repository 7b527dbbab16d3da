/*
 * Changes the volume in the raw record and saves the whole object at once.
 */
#include "progression/SettingsData.h"

#include "core/PersistenceModule.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace zentu
{

SettingsData::SettingsData(PersistenceModule& persistenceModule)
    : m_PersistenceModule(&persistenceModule)
{
}

SettingsData::~SettingsData() = default;

void SettingsData::SetSfxVolume(float volume)
{
    // Checked before the clamp, because comparisons with NaN are false and std::clamp would pass
    // it through. Infinities are clamped normally.
    if (std::isnan(volume))
    {
        ENGINE_LOG_ERROR("#Settings# a sound effects volume that is no number is refused; it stays ",
                         m_RawData->soundEffectsVolume);
        return;
    }
    m_RawData->soundEffectsVolume = std::clamp(volume, 0.0f, 1.0f);
    Save(*m_PersistenceModule);
}

} // namespace zentu
