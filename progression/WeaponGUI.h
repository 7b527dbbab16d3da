#pragma once

#include "progression/WeaponType.h"

#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <map>
#include <string>
#include <string_view>

namespace zentu
{

// The in-game weapon button pictures by weapon kind, "Definitions/Looks/WeaponGUI", keyed by the kind's name
// ("AssaultRifle"). Loaded once by the weapons manager for every weapon item.
class WeaponGUI final : public engine::Asset
{
    ENGINE_TYPE(WeaponGUI)

public:
    static constexpr std::string_view Path = "Definitions/Looks/WeaponGUI";

    std::map<std::string, std::string> weaponTypeIcons;

    static void DeclareFields(engine::FieldTable<WeaponGUI>& fields);

    // The icon of the kind, or the AssaultRifle entry for a kind the table has none for; empty when it has
    // neither.
    [[nodiscard]] std::string WeaponTypeIcon(WeaponType type) const;
};

} // namespace zentu
