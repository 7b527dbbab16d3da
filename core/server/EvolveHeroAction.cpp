/*
 * Turns a hero's evolution into three named text fields, with both amounts passed through
 * FieldText; success changes nothing here and is only logged.
 */
#include "core/server/EvolveHeroAction.h"

#include "engine/base/Log.h"

#include <utility>

namespace zentu
{

EvolveHeroAction::EvolveHeroAction(std::string heroId, std::int64_t cardsUsed, std::int64_t softCurrencySpent)
{
    AddField("heroId", std::move(heroId));
    AddField("cardsUsed", FieldText(cardsUsed));
    AddField("currencySpent", FieldText(softCurrencySpent));
}

void EvolveHeroAction::OnSuccess()
{
    ENGINE_LOG("Evolve Hero success");
}

} // namespace zentu
