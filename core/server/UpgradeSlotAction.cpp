/*
 * Turns one slot upgrade into four fields, both numbers made text by FieldText, and only logs on
 * success; the reply's energyCost is left unread.
 */
#include "core/server/UpgradeSlotAction.h"

#include "engine/base/Log.h"

#include <utility>

namespace zentu
{

UpgradeSlotAction::UpgradeSlotAction(std::string heroId, std::string slotId, std::int64_t boughtIndex,
                                     std::int64_t paidSoft)
{
    AddField("heroId", std::move(heroId));
    AddField("slotId", std::move(slotId));
    AddField("boughtIndex", FieldText(boughtIndex));
    AddField("paidSoft", FieldText(paidSoft));
}

void UpgradeSlotAction::OnSuccess()
{
    ENGINE_LOG("#Plenk# On Success UpgradeSlotAction");
}

} // namespace zentu
