/*
 * Fills the fields of the hero power action and logs its success.
 */
#include "core/server/CacheHeroPowerAction.h"

#include "engine/base/Log.h"

#include <utility>

namespace zentu
{

CacheHeroPowerAction::CacheHeroPowerAction(std::string heroId, std::int64_t power)
{
    // For ("h1", 250), power is added before heroId.
    AddField("power", FieldText(power));
    AddField("heroId", std::move(heroId));
}

void CacheHeroPowerAction::OnSuccess()
{
    ENGINE_LOG("Cache Hero Power success");
}

} // namespace zentu
