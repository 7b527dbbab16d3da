#pragma once

#include "progression/ItemManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>
#include <string_view>

namespace zentu
{

class AbilityDefinition;
class IAbilityItem;
class IHeroSlots;

// Builds heroes' abilities; the look's configType says which kind of level table the ability has.
class AbilityManager final : public ItemManager
{
    ENGINE_TYPE(AbilityManager)

public:
    AbilityManager();
    ~AbilityManager() override;

    // A new ability of the hero, which outlives it; none (logged) when the look is missing or names no kind of
    // level table.
    [[nodiscard]] std::unique_ptr<IAbilityItem> GetAbility(std::string_view abilityId, const IHeroSlots& hero) const;
    // "Definitions/Abilities/" + the id without every "Config"; none when the content has no such look.
    [[nodiscard]] std::shared_ptr<const AbilityDefinition> GetDefinition(std::string_view id) const;
};

} // namespace zentu
