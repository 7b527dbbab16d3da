#pragma once

#include "engine/serial/FieldTable.h"

namespace zentu
{

// The player's settings, kept on the device only (under "SettingsRawData").
struct SettingsRawData
{
    ENGINE_NAMED(SettingsRawData)

    float soundEffectsVolume = 1.0f; // 0..1

    static void DeclareFields(engine::FieldTable<SettingsRawData>& fields)
    {
        fields.Add("soundEffectsVolume", &SettingsRawData::soundEffectsVolume);
    }
};

} // namespace zentu
