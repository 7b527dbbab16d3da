#pragma once

#include "progression/AbilityType.h"

#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <string>
#include <string_view>

namespace zentu
{

// The look of an ability, "Definitions/Abilities/<item id without Config>": its name key, its menu and in-game
// pictures, its kind, and the kind of its level table ("AbilityBaseConfig" or "AbilityBuffBaseConfig").
class AbilityDefinition final : public engine::Asset
{
    ENGINE_TYPE(AbilityDefinition)

public:
    static constexpr std::string_view Folder = "Definitions/Abilities/";

    std::string localizationId;
    std::string abilitySprite;
    std::string gameSprite;
    AbilityType type = AbilityType::None;
    std::string configType;

    static void DeclareFields(engine::FieldTable<AbilityDefinition>& fields);

    [[nodiscard]] std::string descriptionLocalizationId() const { return localizationId + "-description"; }
};

} // namespace zentu
