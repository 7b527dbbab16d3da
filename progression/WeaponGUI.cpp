/*
 * Finds an icon in two steps, from enum value to name and from name to map entry.
 */
#include "progression/WeaponGUI.h"

#include <optional>

namespace zentu
{

void WeaponGUI::DeclareFields(engine::FieldTable<WeaponGUI>& fields)
{
    fields.Add("weaponTypeIcons", &WeaponGUI::weaponTypeIcons);
}

std::string WeaponGUI::WeaponTypeIcon(WeaponType type) const
{
    // A value without a name, such as 0, skips straight to the AssaultRifle try.
    for (const WeaponType key : {type, WeaponType::AssaultRifle})
    {
        const std::optional<std::string_view> name = engine::EnumToName(key);
        if (!name)
            continue;
        if (const auto found = weaponTypeIcons.find(std::string(*name)); found != weaponTypeIcons.end())
            return found->second;
    }
    return {};
}

} // namespace zentu
