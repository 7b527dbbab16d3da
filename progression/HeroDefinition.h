#pragma once

#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <string>
#include <string_view>

namespace zentu
{

// The look of a hero, "Definitions/Heroes/<hero id>": its name key (the quote and description keys follow from
// it) and its three card and portrait pictures. A hero row without one is left out of the roster.
class HeroDefinition final : public engine::Asset
{
    ENGINE_TYPE(HeroDefinition)

public:
    static constexpr std::string_view Folder = "Definitions/Heroes/";

    std::string localizationId;
    std::string heroSmallCardSpriteName;
    std::string heroBigCardSpriteName;
    std::string heroBigLookSpriteName;

    static void DeclareFields(engine::FieldTable<HeroDefinition>& fields);

    [[nodiscard]] std::string quoteId() const { return localizationId + "-quote"; }
    [[nodiscard]] std::string descriptionId() const { return localizationId + "-description"; }
};

} // namespace zentu
