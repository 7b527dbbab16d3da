#pragma once

#include "core/GameManager.h"
#include "progression/rewards/GameReward.h"

#include "engine/base/TypeInfo.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine
{
class Injector;
}

namespace zentu
{

class RewardSetsRow;
struct DatabaseReward;

// Turns the server's reward records into the game's rewards, and a reward set of the table "RewardSets" into the
// preview the mission dialog shows. A scene manager of the core scene for the whole run, with nothing to do per
// frame; the rewards it makes keep its managers.
class GameRewardParsing final : public GameManager
{
    ENGINE_TYPE(GameRewardParsing)

public:
    void InjectDependencies(engine::Injector& injector) override;

    // Every record in reply order; one of a kind the game does not have is logged as an error and left out.
    [[nodiscard]] GameRewardList ConvertToGameRewards(const std::vector<DatabaseReward>& rewards) const;
    // The reward of the record's kind (one line logged); none for Material and any number without a kind.
    [[nodiscard]] std::shared_ptr<GameReward> ConvertToGameReward(const DatabaseReward& reward) const;

    // Previews, each without an amount.
    [[nodiscard]] std::shared_ptr<GameReward> CreateSoftReward() const;
    [[nodiscard]] std::shared_ptr<GameReward> CreateNanobotReward(std::string_view nanobotId) const;
    [[nodiscard]] std::shared_ptr<GameReward> CreateCardReward(std::string_view cardId) const;
    // What the set may give: the soft currency's range when it has one, then every nanobot and every card whose
    // number is not 0 (at least one when the number is 1 or more, else maybe none), sorted. A cell that cannot be
    // read is logged and gives nothing.
    [[nodiscard]] GameRewardList CreatePreview(const RewardSetsRow& rewardSet) const;

    // Below 0 when a comes first on the screen: lower sort orders first (hero cards, item cards from the highest
    // grade down, nanobots, soft currency, the rest).
    [[nodiscard]] static int SortRewards(const GameReward& a, const GameReward& b);
    // Sorts in place by SortRewards; rewards of equal order keep theirs.
    static void SortRewards(GameRewardList& rewards);

private:
    // The reward of the record's kind, without a log line; none for a number without a kind.
    [[nodiscard]] std::shared_ptr<GameReward> Make(const DatabaseReward& reward) const;
    void Construct(Wallet& wallet, CardInventory& cardInventory, EnergyManager& energyManager,
                   HeroManager& heroManager, NanobotManager& nanobotManager, PlayerLevelManager& playerLevelManager);

    // The managers of the same scene.
    Wallet* m_Wallet = nullptr;
    CardInventory* m_CardInventory = nullptr;
    EnergyManager* m_EnergyManager = nullptr;
    HeroManager* m_HeroManager = nullptr;
    NanobotManager* m_NanobotManager = nullptr;
    PlayerLevelManager* m_PlayerLevelManager = nullptr;
};

} // namespace zentu
