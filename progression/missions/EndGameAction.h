#pragma once

#include "core/server/ServerAction.h"
#include "progression/rewards/DatabaseReward.h"
#include "progression/rewards/GameReward.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zentu
{

class GameRewardParsing;

// The reply to "endgame": the rewards the server granted, in the order it granted them.
struct EndGameResult : DatabaseResultObject
{
    ENGINE_NAMED(EndGameResult)

    std::vector<DatabaseReward> rewards;

    static void DeclareFields(engine::FieldTable<EndGameResult>& fields)
    {
        fields.AddBase<DatabaseResultObject>();
        fields.Add("rewards", &EndGameResult::rewards);
    }
};

// "endgame": closes the mission on the server, which grants its rewards at once. The reply fills the very reward
// list the action was handed (the mission manager's rewards of the last mission) with the game's rewards; they are
// claimed on the device later, by the after-mission screen. Published on the hub once applied: the mission's end
// waits for it.
class EndGameAction final : public ServerAction<EndGameResult>
{
    ENGINE_TYPE(EndGameAction)

public:
    using EndGameResult = zentu::EndGameResult;

    // Posts "missionId", "isWin" and "isHard". The parser outlives the action; rewards is never null.
    EndGameAction(const GameRewardParsing& rewardParsing, std::shared_ptr<GameRewardList> rewards,
                  std::string missionId, bool isWin, bool isHard);

    [[nodiscard]] std::string_view id() const override { return "endgame"; }
    // Replaces the list's rewards with the reply's, so a reply applied again does not add them twice.
    void OnSuccess() override;

    [[nodiscard]] const std::shared_ptr<GameRewardList>& rewards() const { return m_Rewards; }

private:
    const GameRewardParsing* m_RewardParsing;
    std::shared_ptr<GameRewardList> m_Rewards;
};

} // namespace zentu
