/*
 * Reports a mission's end and turns the granted database rewards into game rewards inside a list
 * shared with the caller, who can compare the list pointer to tell which mission a reply belongs
 * to.
 */
#include "progression/missions/EndGameAction.h"

#include "progression/rewards/GameRewardParsing.h"

#include "engine/base/Log.h"
#include "engine/serial/EnumNames.h"
#include "engine/serial/Json.h"
#include "engine/serial/Records.h"

#include <stdexcept>
#include <utility>

namespace zentu
{

EndGameAction::EndGameAction(const GameRewardParsing& rewardParsing, std::shared_ptr<GameRewardList> rewards,
                             std::string missionId, bool isWin, bool isHard)
    : m_RewardParsing(&rewardParsing)
    , m_Rewards(std::move(rewards))
{
    // Refused here, before a field is added, since OnSuccess uses the list with no check of its
    // own.
    if (m_Rewards == nullptr)
        throw std::invalid_argument("EndGameAction: the reward list to fill is null");
    AddField("missionId", std::move(missionId));
    AddField("isWin", FieldText(isWin));
    AddField("isHard", FieldText(isHard));
}

void EndGameAction::OnSuccess()
{
    const EndGameResult& result = *serverResult;
    engine::Json rewards = engine::Json::array();
    for (const DatabaseReward& reward : result.rewards)
        rewards.push_back(engine::FieldsOf<DatabaseReward>().Write(reward));
    ENGINE_LOG("#Plenk# DatabaseResult = ", engine::EnumToName(result.id).value_or(""),
               ", rewards = ", engine::ToCompactText(rewards));
    // Emptied and refilled in place: a new list would leave the other holders with the old one.
    m_Rewards->clear();
    GameRewardList converted = m_RewardParsing->ConvertToGameRewards(result.rewards);
    m_Rewards->insert(m_Rewards->end(), converted.begin(), converted.end());
}

} // namespace zentu
