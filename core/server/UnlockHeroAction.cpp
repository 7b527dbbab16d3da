/*
 * Turns a hero unlock into three text fields and logs its success.
 */
#include "core/server/UnlockHeroAction.h"

#include "engine/base/Log.h"

#include <utility>

namespace zentu
{

UnlockHeroAction::UnlockHeroAction(std::string heroId, std::int64_t cardsUsed, std::int64_t softCurrencySpent)
{
    AddField("heroId", std::move(heroId));
    AddField("cardsUsed", FieldText(cardsUsed));
    // The server's name for this field differs from the argument's: softCurrencySpent goes out as
    // "currencySpent".
    AddField("currencySpent", FieldText(softCurrencySpent));
}

void UnlockHeroAction::OnSuccess()
{
    ENGINE_LOG("Unlock Hero success");
}

} // namespace zentu
