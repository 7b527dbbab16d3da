#pragma once

#include "progression/ItemManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>
#include <string_view>

namespace zentu
{

class ArmorDefinition;
class IArmorItem;
class IHeroSlots;

// Builds heroes' armors.
class ArmorManager final : public ItemManager
{
    ENGINE_TYPE(ArmorManager)

public:
    ArmorManager();
    ~ArmorManager() override;

    // A new armor of the hero, which outlives it; none (logged) when the look is missing.
    [[nodiscard]] std::unique_ptr<IArmorItem> GetArmor(std::string_view armorId, const IHeroSlots& hero) const;
    // "Definitions/Armors/" + the id without every "Config"; none when the content has no such look.
    [[nodiscard]] std::shared_ptr<const ArmorDefinition> GetDefinition(std::string_view id) const;
};

} // namespace zentu
