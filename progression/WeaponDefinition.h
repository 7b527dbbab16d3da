#pragma once

#include "progression/WeaponType.h"

#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <string>
#include <string_view>

namespace zentu
{

// The look of a weapon, "Definitions/Weapons/<item id without Config>": its name key, its menu picture and its kind,
// which chooses the weapon item the weapons manager builds. Read-only once loaded.
class WeaponDefinition final : public engine::Asset
{
    ENGINE_TYPE(WeaponDefinition)

public:
    static constexpr std::string_view Folder = "Definitions/Weapons/";

    std::string localizationId;
    std::string weaponSprite;
    WeaponType weaponType{}; // 0 (no kind) until authored

    static void DeclareFields(engine::FieldTable<WeaponDefinition>& fields);

    [[nodiscard]] std::string descriptionLocalizationId() const { return localizationId + "-description"; }
};

} // namespace zentu
