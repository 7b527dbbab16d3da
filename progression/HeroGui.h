#pragma once

#include "progression/ElementType.h"
#include "progression/Faction.h"
#include "progression/WeaponType.h"

#include "engine/math/Color.h"
#include "engine/serial/Asset.h"
#include "engine/serial/EnumNames.h"
#include "engine/serial/FieldTable.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zentu
{

// The hero look tables, "Definitions/Looks/HeroGui": text keys, sprite names and colours by faction, class and
// element, the same for every screen that shows a hero. Each table is keyed by the enumerator's name ("Agents",
// "AssaultRifle", "Electric"); a key a table lacks has no entry, and its caller shows nothing for it. Loaded once by
// the hero manager for every hero and read-only from then on.
class HeroGui final : public engine::Asset
{
    ENGINE_TYPE(HeroGui)

public:
    static constexpr std::string_view Path = "Definitions/Looks/HeroGui";

    using Texts = std::map<std::string, std::string>;
    using Colors = std::map<std::string, engine::Color>;

    Texts factionNames; // text keys
    Texts factionIcons;
    Texts factionBackgrounds;
    Texts heroTypeNames; // text keys, by class
    Texts heroTypeIcons;
    Texts damageTypeNames; // text keys, by element
    Texts damageTypeIcons;
    Colors heroColors; // by element
    Texts heroSmallCardBackground;
    Texts heroBigCardBackground;

    static void DeclareFields(engine::FieldTable<HeroGui>& fields);

    // The entry of a table under the key's name; none when the table has no entry for it.
    template <engine::NamedEnum E>
    [[nodiscard]] static const std::string* Lookup(const Texts& table, E key)
    {
        const std::optional<std::string_view> name = engine::EnumToName(key);
        if (!name)
            return nullptr;
        const auto found = table.find(std::string(*name));
        return found != table.end() ? &found->second : nullptr;
    }
    // The element's colour as bytes; none when heroColors has no entry for it.
    [[nodiscard]] std::optional<engine::Color32> HeroColor(ElementType element) const;
};

} // namespace zentu
