#pragma once

#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <string>
#include <string_view>

namespace zentu
{

// The look of an armor, "Definitions/Armors/<item id without Config>": its name key and its menu picture.
class ArmorDefinition final : public engine::Asset
{
    ENGINE_TYPE(ArmorDefinition)

public:
    static constexpr std::string_view Folder = "Definitions/Armors/";

    std::string localizationId;
    std::string armorSprite;

    static void DeclareFields(engine::FieldTable<ArmorDefinition>& fields);

    [[nodiscard]] std::string descriptionLocalizationId() const { return localizationId + "-description"; }
};

} // namespace zentu
