/*
 * Turns one nanobot use into three fields, the level-up flag made text like the numbers of other
 * actions, and logs its success.
 */
#include "core/server/UseNanoBotAction.h"

#include "engine/base/Log.h"

#include <utility>

namespace zentu
{

UseNanoBotAction::UseNanoBotAction(std::string nanoBotId, std::string heroId, bool clientLeveledUp)
{
    AddField("nanoBotId", std::move(nanoBotId));
    AddField("heroId", std::move(heroId));
    AddField("clientLeveledUp", FieldText(clientLeveledUp));
}

void UseNanoBotAction::OnSuccess()
{
    ENGINE_LOG("Use Nano Bot success");
}

} // namespace zentu
