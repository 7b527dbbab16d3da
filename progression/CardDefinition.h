#pragma once

#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <string>
#include <string_view>

namespace zentu
{

// The look of an item's cards, "Definitions/Cards/<item id>": the card's name key and its picture, the same for
// every grade.
class CardDefinition final : public engine::Asset
{
    ENGINE_TYPE(CardDefinition)

public:
    static constexpr std::string_view Folder = "Definitions/Cards/";

    std::string cardNameId;
    std::string cardLookSpriteName;

    static void DeclareFields(engine::FieldTable<CardDefinition>& fields);
};

} // namespace zentu
