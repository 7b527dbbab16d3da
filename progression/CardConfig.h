#pragma once

#include "core/configurations/ConfigurationBase.h"

#include "engine/base/TypeInfo.h"

#include <string>

namespace zentu
{

// One card that exists: a hero card (its id is a hero's) or an item card (a grade word and an item id).
class CardConfigRow final
{
public:
    [[nodiscard]] const std::string& cardId() const { return m_Cardid; }
    [[nodiscard]] bool isHeroCard() const { return m_Isherocard; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::string m_Cardid;
    bool m_Isherocard = false;
};

// The table "CardConfig": every card of the game.
class CardConfig final : public ConfigurationBase<CardConfigRow>
{
    ENGINE_TYPE(CardConfig)
};

} // namespace zentu
